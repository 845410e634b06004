#include "base/civil_text.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tavix::test {
namespace {

using testing::HasSubstr;

TEST(Send, GivesTheComingOccurrenceInUtc)
{
    Rig rig("2026-03-02T12:00:00", "Asia/Bangkok");
    rig.add(R"({"Title":" a/b:\u0085c ","Kind":"Event","Due":"2026-01-06T09:00:00","End":"2026-01-06T10:30:00",
                "Repeat":"Weekly","Zone":"Europe/Berlin","Location":"Hall"})");
    const auto sent = must(rig.call("send", R"({"id":1})"));
    EXPECT_EQ(sent["google"], "20260303T080000Z/20260303T093000Z");
    EXPECT_EQ(sent["start"], "2026-03-03T08:00:00Z");
    EXPECT_EQ(sent["place"], "Hall");
    EXPECT_EQ(sent["file"], "a-b--c.ics");
    EXPECT_EQ(sent["expires"], to_unix_ms(zones::utc_instant(DateTime(2026, 4, 2, 9, 30, 0))));

    EXPECT_EQ(must(rig.call("send", R"({"id":1,"at":"2026-07-07T09:00:00"})"))["end"], "2026-07-07T08:30:00Z");
    EXPECT_THAT(error_of(rig.call("send", R"({"id":1,"at":"2026-13-07T09:00:00"})")), HasSubstr("isn't a time"));
    EXPECT_EQ(error_of(rig.call("send", R"({"id":9})")), "That reminder has been deleted.");
}

TEST(Send, GivesDatesForAnAllDayEventAndThePcsClockWithoutAZone)
{
    Rig rig("2026-03-02T12:00:00", "Asia/Bangkok");
    rig.add(R"({"Title":" ","Kind":"Event","AllDay":true,"Due":"2026-03-10","End":"2026-03-11"})");
    rig.add(R"({"Due":"2026-03-10T09:00:00"})");

    const auto all_day = must(rig.call("send", R"({"id":1})"));
    EXPECT_EQ(all_day["google"], "20260310/20260312");
    EXPECT_EQ(all_day["end"], "2026-03-12");
    EXPECT_EQ(all_day["file"], "Tavix.ics");

    const auto floating = must(rig.call("send", R"({"id":2})"));
    EXPECT_EQ(floating["start"], "2026-03-10T02:00:00Z");
    EXPECT_THAT(floating["ics"].text(), HasSubstr("DTSTART:20260310T090000\r\n"));
}

TEST(Send, ReadsATimeWithoutAZoneAsThePcsClockShowsIt)
{
    // On a PC in New York, 02:30 on 8 March is skipped: it is 03:30 once the clocks went on, as the
    // alerts have it; 01:30 on 1 November is shown twice and is its first showing.
    Rig rig("2026-03-02T12:00:00", "America/New_York");
    rig.add(R"({"Kind":"Event","Due":"2026-03-08T02:30:00","End":"2026-03-08T04:00:00"})");
    rig.add(R"({"Kind":"Event","Due":"2026-11-01T01:30:00","End":"2026-11-01T02:30:00"})");

    const auto skipped = must(rig.call("send", R"({"id":1})"));
    EXPECT_EQ(skipped["google"], "20260308T073000Z/20260308T080000Z");
    EXPECT_EQ(skipped["start"], "2026-03-08T07:30:00Z");
    EXPECT_EQ(must(rig.call("send", R"({"id":2})"))["google"], "20261101T053000Z/20261101T073000Z");
}

TEST(Send, GivesTheOccurrenceThatRunsInTheHourTheClockSkipped)
{
    // In New York on 8 March 2026, 02:30 to 02:45 runs from 03:30 to 03:45, so at 03:35 it is the one on.
    Rig rig("2026-03-08T03:35:00", "America/New_York");
    rig.add(R"({"Kind":"Event","Due":"2026-03-07T02:30:00","End":"2026-03-07T02:45:00","Repeat":"Daily"})");
    EXPECT_EQ(must(rig.call("send", R"({"id":1})"))["start"], "2026-03-08T07:30:00Z");
}

TEST(Send, GivesTheComingOccurrenceByTheMomentWhereTheClockShowsItsTimesTwice)
{
    // At 06:10 UTC, New York's second 01:10 on 1 November 2026, the time that ended at the first 01:15 (05:15 UTC) is
    // over: the next is 00:30 on 2 November, 05:30 UTC.
    Rig rig("2026-11-01T01:10:00", "America/New_York");
    rig.add(R"({"Kind":"Event","Due":"2026-10-31T00:30:00","End":"2026-10-31T01:15:00","Repeat":"Daily"})");
    rig.clock().set(zones::utc_instant(DateTime(2026, 11, 1, 6, 10, 0)));
    EXPECT_EQ(must(rig.call("send", R"({"id":1})"))["start"], "2026-11-02T05:30:00Z");
}

TEST(Send, NamesTheFileWithoutCuttingWhatShowsAsOneCharacter)
{
    // Sixty characters at most, here where the sixtieth begins one that goes on past it.
    const std::string start(58, 'a');
    std::string many_marks = "e";
    for (int mark = 1; mark < 60; ++mark)
        many_marks += "\u0301";
    const std::pair<std::string, std::string> cases[] = {
        {start + "b\u0301c", start + "b\u0301.ics"},
        {start + "be\u0301", start + "b.ics"},
        {start + "bते", start + "b.ics"},
        {start + "b👍🏽", start + "b.ics"},
        {start + "b🇩🇪", start + "b.ics"},
        {start + "b👩‍👩‍👧", start + "b.ics"},
        {start + "bc👍🏽", start + "bc.ics"},
        {many_marks + "\u0301", many_marks + ".ics"},
        // Nor does it turn around: "Invoice \u202Efdp" and its ending would show as "Invoice sci.pdf".
        {"Invoice \u202Efdp", "Invoice fdp.ics"},
        {"\u2067שלום\u2069 \u200Fx", "שלום x.ics"},
    };
    Rig rig("2026-03-02T12:00:00", "Asia/Bangkok");
    for (const auto& [title, file] : cases) {
        const auto id = rig.add(core::Item{.title = title, .due = DateTime(2026, 3, 10, 9, 0, 0)});
        EXPECT_EQ(must(rig.call("send", json::Object{{"id", id.value}}))["file"], file) << title;
    }
}

TEST(Invite, IsStoredOnlyWhenItIsALink)
{
    Rig rig;
    const auto number = rig.add(R"({"Due":"2026-03-10T09:00:00"})");
    const auto set_invite = [&](const std::string& link) {
        return rig.call("set_invite", {{"id", 1}, {"invite", link}});
    };
    const auto link = std::string(22, 'a') + '.' + std::string(43, 'b');

    must(set_invite(link));
    EXPECT_EQ(error_of(set_invite('.' + link.substr(1))), "not an invitation's link");
    rig.restart();
    EXPECT_EQ(rig.item(number).invite, link);
    must(set_invite(""));
    EXPECT_EQ(rig.item(number).invite, "");
}

} // namespace
} // namespace tavix::test
