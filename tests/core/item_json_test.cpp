/*
 * Checks the JSON form in which items are stored, both as text and as a parsed value. What is read
 * must be written back unchanged, with keys in a fixed order and those at their defaults left out,
 * apart from the five that every item has. Reading has two ways of dealing with bad input: values
 * out of range are dropped or put right, while a row of the wrong shape or with an unreadable date
 * is refused with a reason. The alert tests apply the same division to single texts and to lists.
 */
#include "support/items.h"

#include <gmock/gmock.h>

namespace tavix::core {
namespace {

using namespace test;
using testing::HasSubstr;

// Left without its closing brace, so that it is the common beginning of every plain noon item.
constexpr std::string_view blank =
    R"({"Title":"","Due":"2025-03-01T12:00:00","Status":"Pending","Repeat":"None","SnoozeUntil":null)";

/// The members that a noon item stored with these is written back with, after the five that every item has.
std::string normalised(std::string_view members)
{
    const auto text = json::to_text(item("2025-03-01T12:00", members));
    // The first `null` is that of `SnoozeUntil`, so the members passed in must not set a snooze.
    // `std::size` counts the terminating zero too, giving 5, which also steps over the comma after
    // `null`.
    const auto start = text.find("null") + std::size("null");
    // With nothing after the five, the fifth character stepped over is the closing brace, so
    // `start` equals the size and the result is empty. Otherwise the last character, that brace,
    // is cut off.
    return start < text.size() ? text.substr(start, text.size() - start - 1) : "";
}

TEST(ItemJson, WritesOnlyFiveKeysForAPlainReminder)
{
    // `}}` in the format stands for one literal brace, which closes the object that `blank` leaves
    // open.
    EXPECT_EQ(json::to_text(item("2025-03-01T12:00")), fmt::format("{}}}", blank));
}

TEST(ItemJson, EveryKeyReadsAndIsWrittenBackInOrder)
{
    // The keys stand in the order in which they are written. The label is the largest unsigned
    // 64-bit number, which would lose digits if it passed through a double.
    const std::string_view rows[] = {
        R"({"Title":"a","Due":"2025-03-01T09:00:00","Status":"Snoozed","Repeat":"Yearly",)"
        R"("SnoozeUntil":"2025-03-01T09:05:00","MonthDay":1,"Description":"b","Days":["Friday","Monday"],)"
        R"("Nth":{"N":-1,"Day":"Friday","Offset":2},"Interval":2,"Weekend":"Before",)"
        R"("Hours":{"From":"09:00:00","To":"17:30:00"},"EndDate":"2030-01-01","Times":3,"Alert":[15,"1d 09:00"],)"
        R"("Skip":["2026-03-01"],"Alerted":"2025-03-01T08:45:00","Fired":"2025-03-01T09:00:00","Persistent":true,)"
        R"("Again":{"Every":3,"Times":4},"Also":[{"N":2,"Day":"Day","Offset":0,"Month":5}],"Zone":"Asia/Calcutta",)"
        R"("Country":"IN","Label":18446744073709551615,"NextOnly":false,"NextFrom":"DoneDay","KeepMissed":true,)"
        R"("Checklist":"c","History":[["2024-03-01T09:00:00","2024-03-02T10:00:00"]],"Loud":true,"Invite":"d",)"
        R"("Share":"e","Id":"f","Updated":-5})",
        R"({"Title":"a","Due":"2025-03-01T00:00:00","Status":"Pending","Repeat":"None","SnoozeUntil":null,)"
        R"("Kind":"Event","End":"2025-03-02","AllDay":true,"Location":"b","Alert":-540,"Uid":"c"})",
    };
    for (const auto row : rows) {
        const auto read = must(json::from_text<Item>(row));
        // Comparing the text pins the order of the keys as well as their values.
        EXPECT_EQ(json::to_text(read), row);
        EXPECT_EQ(item_to_json(read), must(json::parse(row)));
        EXPECT_EQ(must(item_from_json(item_to_json(read))), read);
    }
}

TEST(ItemJson, ReadsTheArrayForm)
{
    // The values follow the order of the five keys in `blank`. An unknown word or a null falls
    // back to the default, but the number of values must be right.
    EXPECT_EQ(must(json::from_text<Item>(R"(["", "2025-03-01T12:00:00", "Nonsense", null, null])")),
              item("2025-03-01T12:00"));
    EXPECT_THAT(error_of(json::from_text<Item>(R"(["", "2025-03-01", null, null])")), HasSubstr("invalid length 4"));
}

TEST(ItemJson, RepairsWhatIsOutOfRange)
{
    // An end is checked by its day: 23:00 on the day before is dropped, while 08:00 on the day
    // itself stays, although the item is due at noon. An interval of 24 is too large for hours,
    // whereas 9999 is accepted for days. Duplicates go and the first of each stays. For an all-day
    // event "0d 09:00" becomes -540, nine hours after its midnight start.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("Kind":"event","Location":"x","End":"junk")", ""},
        {R"("Kind":"Event","End":"2025-02-28T23:00:00","NextFrom":"Done","KeepMissed":true)", R"("Kind":"Event")"},
        {R"("Kind":"Event","End":"2025-03-01T08:00:00")", R"("Kind":"Event","End":"2025-03-01T08:00:00")"},
        {R"("Repeat":"Hourly","Interval":24)", ""},
        {R"("Repeat":"Daily","Interval":9999)", R"("Interval":9999)"},
        {R"("MonthDay":32,"Times":0,"Label":0,"Days":[],"Zone":"europe/london","Other":{"a":[1]})", ""},
        {R"("Zone":"../../../etc/localtime")", ""},
        {R"("Days":["Monday","Friday","Monday"])", R"("Days":["Monday","Friday"])"},
        {R"("Nth":{"N":6,"Day":"Monday"},"Also":[{"N":2,"Day":"Day","Offset":1},[31,"Day"]])",
         R"("Also":[{"N":31,"Day":"Day","Offset":0}])"},
        {R"("Also":[[3,"Friday"],[1,"Day"],[3,"Friday"],[1,"Day"],[3,"Friday"]])",
         R"("Also":[{"N":3,"Day":"Friday","Offset":0},{"N":1,"Day":"Day","Offset":0}])"},
        {R"("Hours":{"From":"09:00:00","To":"09:00:00"})", ""},
        {R"("Hours":{"From":"09:00","To":"17:00:00"})", ""},
        {R"("Alert":[0,10,"1d 09:00","junk",10,40321])", R"("Alert":[10,"1d 09:00"])"},
        {R"("Alert":["0d 11:45",15])", R"("Alert":[15,"0d 11:45"])"},
        {R"("Kind":"Event","AllDay":true,"Alert":["30d 09:00","0d 09:00"])",
         R"("Kind":"Event","AllDay":true,"Alert":[-540,"30d 09:00"])"},
        {R"("History":[["junk","2025-01-01"],["2025-01-01","2025-01-02"]])",
         R"("History":[["2025-01-01T00:00:00","2025-01-02T00:00:00"]])"},
    };
    // Only what follows the five common members is compared, so a change to `Status` or `Repeat`
    // would not show here.
    for (const auto& [stored, kept] : cases)
        EXPECT_EQ(normalised(stored), kept) << stored;
}

TEST(ItemJson, RefusesARowThatCannotBeRead)
{
    // Keys are case-sensitive, so `due` does not count as `Due`. Several rows have no `Due`
    // either, yet report their own fault: a member of the wrong type is noticed before the missing
    // date.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"due":"2025-03-01"})", "a reminder has no Due"},
        {R"({"Due":"soon"})", "soon: input contains invalid characters"},
        {R"({"Due":"2025-03-01","Skip":["2025-02-30"]})", "2025-02-30: input is out of range"},
        {R"({"Due":"2025-03-01","Due":"2025-03-02"})", "duplicate field `Due`"},
        {R"({"Checklist":null})", "invalid type"},
        {R"({"Interval":2.0})", "invalid type"},
        {R"({"Alert":[15,null]})", "Alerts"},
        {R"({"Days":["Mon"]})", "unknown variant"},
        {R"({"Hours":{"From":"09:00:00"}})", "missing field `To`"},
        {R"({"History":[["2025-03-01"]]})", "invalid length 1"},
    };
    for (const auto& [row, reason] : cases)
        EXPECT_THAT(error_of(json::from_text<Item>(row)), HasSubstr(reason)) << row;
}

TEST(AlertJson, ReadsTheTextFormWithinItsLimits)
{
    // The largest values accepted are 365 days and 12 months. A leading plus and single digits in
    // the time are allowed.
    EXPECT_EQ(parse_alert_text("365d 23:59"), AlertOffset::days_before_at(365, {23, 59}));
    EXPECT_EQ(parse_alert_text("+2d 08:00"), AlertOffset::days_before_at(2, {8, 0}));
    EXPECT_EQ(parse_alert_text("12m 9:5"), AlertOffset::months_before_at(12, {9, 5}));
    // Just beyond those limits, or with a sign, letter, space or seconds out of place, the text is
    // refused as a whole, and the error quotes it unchanged.
    for (const auto* text : {"15", "366d 00:00", "0m 09:00", "13m 09:00", "-2d 08:00", "2D 08:00", "d 08:00",
                             "3é 08:00", " 1d 09:00", " 09:00", "1d  09:00", "1d 09:00:00"})
        EXPECT_EQ(error_of(parse_alert_text(text)), fmt::format("not an alert: {}", text));
}

TEST(AlertJson, AStoredListDropsBadTextsButNotBadKinds)
{
    // The hour is written back with two digits, whichever way it was read.
    EXPECT_EQ(json::to_text(must(json::from_text<AlertList>(R"([-5,"junk","2d 9:05"])"))), R"([-5,"2d 09:05"])");
    EXPECT_FALSE(json::from_text<AlertList>("[15.0]"));
    // Dropping bad texts is a property of `AlertList`; a plain vector of the same offsets fails on
    // the first one.
    EXPECT_THAT(error_of(json::from_text<std::vector<AlertOffset>>(R"(["junk"])")), HasSubstr("not an alert: junk"));
}

} // namespace
} // namespace tavix::core
