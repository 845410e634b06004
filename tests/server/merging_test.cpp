#include "server/storage/database.h"
#include "server_rig.h"

namespace tavix::server {
namespace {

class Merging : public ServerRig {
protected:
    Client first = sign_up("ann@example.org");
    Client second = sign_in("ann@example.org");

    /// The ids of the items that a new device of the account gets live, under the key `kid`, in order.
    std::vector<std::string> live_items_of(std::string_view email, std::string_view kid)
    {
        auto fresh = sign_in(email);
        const auto everything = post("sync", value(fmt::format(R"({{"Version":0,"Key":"{}"}})", kid)), fresh).body;
        std::vector<std::string> live;
        for (const auto& item : *everything["Items"].as_array()) {
            if (item["Deleted"] == false)
                live.emplace_back(item["Id"].text());
        }
        std::ranges::sort(live);
        return live;
    }
};

TEST_F(Merging, EachKeyTakesItsNewestChange)
{
    EXPECT_EQ(send(first, 10, R"("Data":{"Title":"a","Description":"note"})"), json::Array{});
    send(first, 30, R"("Data":{"Title":"b"},"Fields":["Title","Description"])");
    const auto back = send(second, 20, R"("Data":{"Title":"c","SnoozeUntil":"x"},"Fields":["Title","SnoozeUntil"])");

    const auto merged = value(R"([{"Id":"i","Updated":30,"Deleted":false,"Data":{"Title":"b","SnoozeUntil":"x"}}])");
    EXPECT_EQ(back, merged);
    EXPECT_EQ(sync(first)["Items"], merged);
    EXPECT_EQ(sync(first)["Items"], json::Array{});
}

// Each value of a body costs the server far more than its text while it is read, however short: a body of more values
// than the program reads in an answer is refused unread, and changes nothing.
TEST_F(Merging, ABodyOfMoreValuesThanTheProgramReadsIsRefusedAndChangesNothing)
{
    Service bounded{{.data = folder.path() / "bounded", .public_url = "http://localhost:1", .most_body_values = 60},
                    clock};
    const auto post_to = [&](std::string_view route, const std::string& body, std::string_view token = "") {
        const auto response =
            bounded.handle({.path = fmt::format("/api/{}", route), .token = token, .body = body}).response;
        return Answer{response.status, value(response.body)};
    };
    const auto made = post_to("signup", fmt::format(R"({{"email":"ann@example.org","key":"{}","keys":{{"kid":"kid",)"
                                                    R"("wrapped":"w","rwrapped":"r","recovery":"proof"}}}})",
                                                    verifier("right")));
    const auto token = made.body["token"].text();
    const auto sync_with = [&](std::string_view title, int zeros) {
        std::string junk = "0";
        for (int zero = 1; zero < zeros; ++zero)
            junk += ",0";
        return post_to("sync",
                       fmt::format(R"({{"Version":0,"Key":"kid","Items":[{{"Id":"{0}","Updated":1,"Data":)"
                                   R"({{"Title":"{0}"}}}}],"Unknown":[{1}]}})",
                                   title, junk),
                       token);
    };

    const auto refused = sync_with("flood", 60);
    EXPECT_EQ(refused.status, Status::BadRequest);
    EXPECT_EQ(refused.error(), "That request couldn't be read.");
    const auto taken = sync_with("kept", 40);
    ASSERT_EQ(taken.status, Status::Ok) << taken.error();
    const auto items = post_to("sync", R"({"Version":0,"Key":"kid"})", token).body["Items"];
    ASSERT_EQ(items.as_array()->size(), 1U) << "only the item of the sync that was taken";
    EXPECT_EQ(items.at(0)["Id"], "kept");
}

// What is due to a device can outgrow any one answer: three notes of 90 MB that a member of a shared label put into
// the owner's label made every sync of the owner's new device "busy" for good, since no answer of over 256 MB finds
// room. A sync answers the items due in parts, each up to a version, and tells the sender to fetch the next.
TEST_F(Merging, ASyncAnswersWhatIsDueInPartsThatEachFitOneAnswer)
{
    Service bounded{
        {.data = folder.path() / "bounded", .public_url = "http://localhost:1", .largest_items_answer = 300}, clock};
    const auto post_to = [&](const std::string& body, std::string_view token) {
        return bounded.handle({.path = "/api/sync", .token = token, .body = body});
    };
    const auto sign_up_body = fmt::format(R"({{"email":"ann@example.org","key":"{}","keys":{{"kid":"kid",)"
                                          R"("wrapped":"w","rwrapped":"r","recovery":"proof"}}}})",
                                          verifier("right"));
    const auto token =
        std::string(value(bounded.handle({.path = "/api/signup", .body = sign_up_body}).response.body)["token"].text());
    const auto sync_from = [&](std::int64_t version, std::string_view items = "") {
        const auto handled = post_to(
            fmt::format(R"({{"Version":{},"Key":"kid"{}{}}})", version, items.empty() ? "" : ",", items), token);
        EXPECT_EQ(handled.response.status, Status::Ok) << handled.response.body;
        return std::pair(value(handled.response.body),
                         handled.signals.contains({token.substr(0, token.find('.')), Signal::changed}));
    };
    const auto ids = [](const json::Value& answer) {
        std::vector<std::string> found;
        for (const auto& item : *answer["Items"].as_array())
            found.emplace_back(item["Id"].text());
        return found;
    };
    // Each request writes one version: the first two items fit one answer together, the third only on its own, and
    // the fourth is more than an answer holds.
    for (const auto& [id, note] : std::vector<std::pair<std::string, std::string>>{
             {"a", "short"}, {"b", "short"}, {"c", std::string(120, 'n')}, {"d", std::string(400, 'n')}}) {
        sync_from(0, fmt::format(R"("Items":[{{"Id":"{}","Updated":1,"Data":{{"Description":"{}"}}}}])", id, note));
    }

    using Ids = std::vector<std::string>;
    std::int64_t version = 0;
    for (const auto& part : {Ids{"a", "b"}, Ids{"c"}, Ids{"d"}}) {
        const auto [answer, told_to_fetch] = sync_from(version);
        EXPECT_EQ(ids(answer), part);
        version = answer["Version"].as_int().value();
        EXPECT_EQ(told_to_fetch, part != Ids{"d"}) << "the sender fetches the next part at once";
        EXPECT_EQ(answer["More"] == true, part != Ids{"d"}) << "also without its live connection";
    }
    EXPECT_EQ(version, 4);
    EXPECT_EQ(ids(sync_from(version).first), Ids{});

    // What comes back of the sender's own changes goes with the version at which it was written.
    const auto [answer, told_to_fetch] =
        sync_from(2, R"("Items":[{"Id":"a","Updated":0,"Data":{"Description":"older"}}])");
    EXPECT_EQ(ids(answer), (Ids{"c", "a"})) << "its own change lost, it takes the item as it stands";
    EXPECT_EQ(answer["Version"], 3);
    EXPECT_TRUE(told_to_fetch);
    EXPECT_EQ(answer["More"], true);

    // A device that replaces the account's items is owed what it keeps of them from the first version on (here the
    // marks of the deletions made before), in parts too: one answer too large to read would have it replace the
    // account again at every try.
    for (const auto* id : {"m1", "m2", "m3", "m4", "m5", "m6"}) {
        sync_from(0, fmt::format(R"("Items":[{{"Id":"{}","Updated":1,"Data":{{"Title":"t"}}}}])", id));
        sync_from(0, fmt::format(R"("Items":[{{"Id":"{}","Updated":2,"Deleted":true}}])", id));
    }
    auto replaced =
        sync_from(16, R"("Replace":true,"Items":[{"Id":"kept","Updated":3,"Data":{"Title":"kept"}}])").first;
    auto owed = ids(replaced);
    ASSERT_EQ(replaced["More"], true);
    EXPECT_EQ(std::ranges::count(owed, "m6"), 0) << "the later marks follow";
    while (replaced["More"] == true) {
        replaced = sync_from(replaced["Version"].as_int().value()).first;
        std::ranges::copy(ids(replaced), std::back_inserter(owed));
    }
    for (const auto* id : {"m1", "m2", "m3", "m4", "m5", "m6"})
        EXPECT_EQ(std::ranges::count(owed, id), 1) << id;
}

TEST_F(Merging, AWholeChangeHoldsFromItsOwnStampOn)
{
    send(first, 20, R"("Data":{"Title":"old key"})");
    send(first, 20, R"("Data":{"Title":"new key"})");
    const auto back = send(first, 19, R"("Data":{"Title":"stale","Location":"stale"})");

    EXPECT_EQ(back.at(0)["Data"], value(R"({"Title":"new key"})"));
}

TEST_F(Merging, TheLaterOfAnEditAndADeletionWins)
{
    send(first, 20, R"("Data":{"Title":"a"})");
    EXPECT_EQ(send(second, 10, R"("Deleted":true)").at(0)["Deleted"], false);
    send(second, 30, R"("Deleted":true)");
    EXPECT_EQ(send(first, 25, R"("Data":{"Title":"b"},"Fields":["Title"])").at(0)["Deleted"], true);

    send(first, 40, R"("Data":{"Title":"c","Due":"d"},"Fields":["Title"])");
    EXPECT_EQ(data(second), value(R"({"Title":"c","Due":"d"})"));

    send(second, 50, R"("Deleted":true,"Data":{"Purged":true})");
    EXPECT_EQ(sync(first)["Items"].at(0)["Data"], value(R"({"Purged":true})"));
}

// A deletion made by a device that hadn't heard of what the item's alerts did elsewhere since holds: rings, answers and
// moves on to the next time are no one's change of mind. A later change that names what the person edited, or goes
// whole, still brings the item back.
TEST_F(Merging, ADeletionGivesWayToALaterEditButNotToWhatAlertsDidSince)
{
    const std::pair<const char*, bool> rows[]{
        {R"("Data":{"Title":"a","Due":"d2","Alerted":"x"},"Fields":["Due","Alerted"])", true},
        {R"("Data":{"Title":"a","Status":"Done"},"Fields":["Status"])", true},
        {R"("Data":{"Title":"a","Due":"d2"},"Fields":["Due"],"Edited":["Due"])", false},
        {R"("Data":{"Title":"b"},"Fields":["Title"])", false},
        {R"("Data":{"Title":"b","Due":"d2"})", false},
    };
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        const auto [later, deleted] = rows[row];
        SCOPED_TRACE(later);
        const auto email = fmt::format("row{}@example.org", row);
        auto ringing = sign_up(email);
        auto deleting = sign_in(email);
        send(ringing, 20, R"("Data":{"Title":"a","Due":"d1"})");
        sync(deleting);
        send(ringing, 30, later);
        send(deleting, 25, R"("Deleted":true)");
        EXPECT_EQ(data(ringing).is_null(), deleted);
    }

    // Of an item stored before the stamp of its last edit was kept, the newest stamp from before its ring stands in.
    send(first, 20, R"("Data":{"Title":"a","Due":"d1"})");
    sync(second);
    Database(folder.path() / "tavix.db").run("UPDATE items SET stamps = json_remove(stamps, '$.Edited')");
    send(first, 30, std::get<0>(rows[0]));
    send(second, 25, R"("Deleted":true)");
    EXPECT_TRUE(data(first).is_null());
}

// A device offline answers an alert the person had already dealt with on another: its answer is taken only where
// it heard of theirs first. What the person edited is taken all the same.
TEST_F(Merging, AnAnswerToAnAlertHoldsAgainstAnotherGivenWithoutHearingOfIt)
{
    struct Case {
        const char* elsewhere;
        const char* offline;
        const char* expected;
    };
    const char* const due = R"("Data":{"Title":"Tea","Due":"1","Status":"Due"})";
    const char* const snoozed =
        R"("Data":{"Title":"Tea","Due":"1","Status":"Snoozed","SnoozeUntil":"2"},"Fields":["Status","SnoozeUntil"])";
    const char* const dismissed =
        R"("Data":{"Title":"Tea","Due":"1","Status":"Overdue","Alerted":"1"},"Fields":["Status","Alerted"])";
    const char* const renamed = R"("Data":{"Title":"Green tea","Due":"1","Status":"Overdue","Alerted":"1"},)"
                                R"("Fields":["Status","Alerted","Title"],"Edited":["Title"])";
    const char* const done = R"("Data":{"Title":"Tea","Due":"1","Status":"Done"},"Fields":["Status"])";
    const char* const next = R"("Data":{"Title":"Tea","Due":"2","Status":"Pending","History":[["1","1"]]},)"
                             R"("Fields":["Due","Status","History"])";
    const char* const later = R"("Data":{"Title":"Tea","Due":"3","Status":"Pending","History":[["1","1"],["2","2"]]},)"
                              R"("Fields":["Due","Status","History"])";
    const Case cases[] = {
        {done, dismissed, "Tea Done 1"},
        {done, snoozed, "Tea Done 1"},
        {next, snoozed, "Tea Pending 2"},
        {R"("Deleted":true)", dismissed, "deleted"},
        {R"("Deleted":true)", done, "deleted"},
        // Its own later answer is taken, and so is an edit, which also brings back what was deleted.
        {next, later, "Tea Pending 3"},
        {done, renamed, "Green tea Done 1"},
        {R"("Deleted":true)", renamed, "Green tea Overdue 1"},
    };
    const auto kept = [&] {
        const auto item = data(first);
        return item == nullptr
                   ? "deleted"
                   : fmt::format("{} {} {}", item["Title"].text(), item["Status"].text(), item["Due"].text());
    };
    std::int64_t stamp = 0;
    for (const auto& [elsewhere, offline, expected] : cases) {
        send(first, stamp += 10, due);
        sync(second);
        send(first, stamp += 10, elsewhere);
        send(second, stamp += 10, offline);

        EXPECT_EQ(kept(), expected) << elsewhere << " then " << offline;
    }
}

/// A reminder "Tea" that rang at 1, and the answers to its alert as a device sends them.
namespace rung {
constexpr const char* due = R"("Data":{"Title":"Tea","Due":"1","Status":"Due","Fired":"1"})";
constexpr const char* snoozed = R"("Data":{"Title":"Tea","Due":"1","Status":"Snoozed","SnoozeUntil":"2","Fired":"1",)"
                                R"("Alerted":"1"},"Fields":["Status","SnoozeUntil","Alerted"])";
constexpr const char* dismissed = R"("Data":{"Title":"Tea","Due":"1","Status":"Overdue","Fired":"1","Alerted":"1"},)"
                                  R"("Fields":["Status","Alerted"])";
constexpr const char* done = R"("Data":{"Title":"Tea","Due":"1","Status":"Done","Fired":"1","Alerted":"1"},)"
                             R"("Fields":["Status","Alerted"])";
} // namespace rung

// The same two answers the other way round: the device offline settled the alert first and comes back last, after
// the other device answered the alert again without having heard of that, under a later stamp. What settled it holds
// whichever reaches the account first, and the other's snooze goes with it.
TEST_F(Merging, AnAnswerThatSettledAnAlertHoldsAgainstOneGivenLaterWithoutHearingOfIt)
{
    struct Case {
        const char* offline;
        const char* elsewhere;
        const char* expected;
    };
    using namespace rung;
    const char* const renamed = R"("Data":{"Title":"Green tea","Due":"1","Status":"Snoozed","SnoozeUntil":"2",)"
                                R"("Fired":"1"},"Fields":["Status","SnoozeUntil","Title"],"Edited":["Title"])";
    const char* const next = R"("Data":{"Title":"Tea","Due":"2","Status":"Pending","History":[["1","1"]]},)"
                             R"("Fields":["Due","Status","Fired","History"])";
    const Case cases[] = {
        {done, snoozed, "Tea Done 1 -"},
        {done, dismissed, "Tea Done 1 -"},
        {next, snoozed, "Tea Pending 2 -"},
        // What the person edited stays; answers that settle nothing go by their stamps.
        {done, renamed, "Green tea Done 1 -"},
        {dismissed, snoozed, "Tea Snoozed 1 2"},
    };
    const auto kept = [&] {
        const auto item = data(first);
        const auto& until = item["SnoozeUntil"];
        return fmt::format("{} {} {} {}", item["Title"].text(), item["Status"].text(), item["Due"].text(),
                           until.is_null() ? "-" : until.text());
    };
    std::int64_t stamp = 0;
    for (const auto& [offline, elsewhere, expected] : cases) {
        send(first, stamp += 10, due);
        sync(second);
        const auto answered = stamp += 10;
        send(first, stamp += 10, elsewhere);
        send(second, answered, offline);

        EXPECT_EQ(kept(), expected) << offline << " then " << elsewhere;
    }
}

// An alert's status and its snooze are one answer, taken whole from the newest: two answers given apart never leave a
// mix that no device held, such as an item overdue with a snooze's end.
TEST_F(Merging, AnAlertsStatusAndSnoozeAreTakenTogetherFromTheNewestAnswer)
{
    struct Step {
        bool on_first;
        std::int64_t stamp;
        const char* change;
    };
    struct Case {
        const char* road;
        std::vector<Step> steps;
        const char* expected;
    };
    using namespace rung;
    const char* const undone = R"("Data":{"Title":"Tea","Due":"1","Status":"Overdue","Fired":"1","Alerted":"1"},)"
                               R"("Fields":["Status"])";
    const char* const moved = R"("Data":{"Title":"Tea","Due":"5","Status":"Pending"},)"
                              R"("Fields":["Due","Status","Fired"],"Edited":["Due"])";
    const char* const rung_again = R"("Data":{"Title":"Tea","Due":"1","Status":"Due","Fired":"1","Alerted":"3"},)"
                                   R"("Fields":["Alerted"])";
    const Case cases[] = {
        {"snoozed offline, dismissed later elsewhere", {{true, 30, dismissed}, {false, 20, snoozed}}, "Overdue 1 -"},
        {"the same, the snooze in first", {{false, 20, snoozed}, {true, 30, dismissed}}, "Overdue 1 -"},
        {"done, snoozed unaware, the Done undone",
         {{true, 20, done}, {true, 40, undone}, {false, 30, snoozed}},
         "Overdue 1 -"},
        {"snoozed offline, its time moved later elsewhere", {{true, 30, moved}, {false, 20, snoozed}}, "Pending 5 -"},
        {"the same, the snooze in first", {{false, 20, snoozed}, {true, 30, moved}}, "Pending 5 -"},
        // The newest answer is taken whole, whichever comes in first; a ring's mark alone is no answer.
        {"snoozed offline, rung again later elsewhere", {{true, 30, rung_again}, {false, 20, snoozed}}, "Snoozed 1 2"},
        {"the same, the snooze in first", {{false, 20, snoozed}, {true, 30, rung_again}}, "Snoozed 1 2"},
        {"dismissed, snoozed later offline", {{false, 30, snoozed}, {true, 20, dismissed}}, "Snoozed 1 2"},
        {"the same, the dismissal in first", {{true, 20, dismissed}, {false, 30, snoozed}}, "Snoozed 1 2"},
    };
    const auto kept = [&] {
        const auto item = data(first);
        const auto& until = item["SnoozeUntil"];
        return fmt::format("{} {} {}", item["Status"].text(), item["Due"].text(), until.is_null() ? "-" : until.text());
    };
    std::int64_t base = 0;
    for (const auto& [road, steps, expected] : cases) {
        send(first, base += 100, due);
        sync(second);
        for (const auto& [on_first, stamp, change] : steps)
            send(on_first ? first : second, base + stamp, change);

        EXPECT_EQ(kept(), expected) << road;
        EXPECT_EQ(data(second), data(first)) << road;
    }
}

// A device that hadn't heard of an answer rings the alert later: its clock came to the time late, or it slept. A ring
// is no answer, and the snooze or dismissal stands, though the ring's stamp follows an edit that the device made in
// the meantime. A ring that heard of the snooze and comes at its end is taken, as is one over an edit that answered
// nothing.
TEST_F(Merging, ARingThatHadNotHeardOfAnAnswerLeavesIt)
{
    struct Case {
        const char* elsewhere;
        bool heard;
        const char* expected;
    };
    using namespace rung;
    const char* const pending = R"("Data":{"Title":"Tea","Due":"1","Status":"Pending"})";
    const char* const renamed =
        R"("Data":{"Title":"Green tea","Due":"1","Status":"Pending"},"Fields":["Title"],"Edited":["Title"])";
    const Case cases[] = {
        {snoozed, false, "Snoozed 2 Milk"},
        {dismissed, false, "Overdue - Milk"},
        {snoozed, true, "Due 2 Milk"},
        {renamed, false, "Due - Milk"},
    };
    const auto kept = [&] {
        const auto item = data(first);
        const auto& until = item["SnoozeUntil"];
        return fmt::format("{} {} {}", item["Status"].text(), until.is_null() ? "-" : until.text(),
                           item["Description"].text());
    };
    std::int64_t stamp = 0;
    for (const auto& [elsewhere, heard, expected] : cases) {
        send(first, stamp += 10, pending);
        sync(second);
        send(first, stamp += 10, elsewhere);
        if (heard)
            sync(second);
        const auto until = heard ? R"("SnoozeUntil":"2",)" : "";
        // Its ring and the note it edited before go together.
        send(second, stamp += 10,
             fmt::format(R"("Data":{{"Title":"Tea","Due":"1","Description":"Milk","Status":"Due",{})"
                         R"("Fired":"1","Alerted":"1"}},"Fields":["Description","Status","Fired","Alerted"],)"
                         R"("Edited":["Description"])",
                         until));

        EXPECT_EQ(kept(), expected) << elsewhere << (heard ? " heard" : "");
        EXPECT_EQ(data(second), data(first));
    }
}

// A device that deleted an item puts it back and snoozes it before it syncs again, while another removed it for good
// from its Recently deleted: the device had heard of the deletion, so its change is the restore, not an answer given
// in ignorance of it.
TEST_F(Merging, AnItemPutBackAndSnoozedHoldsAgainstARemovalForGoodOfTheDeletionItHadHeardOf)
{
    send(first, 10, R"("Data":{"Title":"Tea","Status":"Pending"})");
    sync(second);
    send(first, 20, R"("Deleted":true)");
    sync(second);
    send(second, 21, R"("Deleted":true,"Data":{"Purged":true})");
    send(first, 30, R"("Data":{"Title":"Tea","Status":"Snoozed","SnoozeUntil":"2"},"Fields":["Status","SnoozeUntil"])");

    EXPECT_EQ(data(second)["Status"], "Snoozed");
}

// A restore holds against a deletion made elsewhere that its device hadn't heard of, but not against one made after
// the account took it: sent again because its answer was lost, it would undo a deletion made on purpose by a device
// that had the restored item.
TEST_F(Merging, ARestoreHoldsOnlyAgainstADeletionMadeBeforeItReachedTheAccount)
{
    const char* const restore = R"("Data":{"Title":"Tea"},"Fields":[],"Restored":true)";
    std::int64_t at = 0;
    for (const bool taken_before : {false, true}) {
        send(first, at + 10, R"("Data":{"Title":"Tea"})");
        sync(second);
        send(first, at + 20, R"("Deleted":true)");
        sync(second);
        const auto heard = first.version;
        if (taken_before) {
            send(first, at + 22, restore);
            first.version = heard; // its answer never came
            sync(second);
        } else { // the other device puts it back, and deletes it again
            send(second, at + 22, restore);
        }
        send(second, at + 30, R"("Deleted":true)");
        send(first, at + 22, restore);

        EXPECT_EQ(data(second), taken_before ? json::Value() : value(R"({"Title":"Tea"})")) << taken_before;
        EXPECT_EQ(data(first), data(second));
        at += 100;
    }
}

// A restore that holds against a deletion it hadn't heard of comes after that deletion as its own restore would, two
// steps: the removal for good of that deletion, made one step after it by a device that hadn't heard of the restore,
// is older.
TEST_F(Merging, ARestoreHeldAgainstALaterDeletionHoldsAgainstItsRemovalForGood)
{
    send(first, 10, R"("Data":{"Title":"Tea"})");
    sync(second);
    send(first, 20, R"("Deleted":true)");
    send(second, 30, R"("Deleted":true)");
    send(first, 22, R"("Data":{"Title":"Tea"},"Fields":[],"Restored":true)");
    send(second, 31, R"("Deleted":true,"Data":{"Purged":true})");

    EXPECT_EQ(data(second), value(R"({"Title":"Tea"})"));
}

// A Done that the other device heard of and took back on purpose is no longer an answer to hold to: the older answer
// arriving late goes by its stamp.
TEST_F(Merging, AnAnswerArrivingAfterAnotherDeviceTookBackItsOwnDoneGoesByItsStamp)
{
    send(first, 10, R"("Data":{"Title":"Tea","Status":"Due"})");
    sync(second);
    send(first, 30, R"("Data":{"Title":"Tea","Status":"Done"},"Fields":["Status"])");
    send(first, 40, R"("Data":{"Title":"Tea","Status":"Overdue"},"Fields":["Status"])");
    send(second, 20, R"("Data":{"Title":"Tea","Status":"Done"},"Fields":["Status"])");

    EXPECT_EQ(data(first)["Status"], "Overdue");
}

// The other device heard of the Done and not of its undo: its copy is done, but its edit answers nothing.
TEST_F(Merging, AnEditFromADeviceThatMissedTheUndoOfADoneLeavesTheUndo)
{
    send(first, 10, R"("Data":{"Title":"Tea","Status":"Done"})");
    sync(second);
    send(first, 40, R"("Data":{"Title":"Tea","Status":"Pending"},"Fields":["Status"])");
    send(second, 30, R"("Data":{"Title":"Green tea","Status":"Done"},"Fields":["Title"],"Edited":["Title"])");

    EXPECT_EQ(data(first), value(R"({"Title":"Green tea","Status":"Pending"})"));
}

// Heard of, the other device's answer is no longer in the way, though a later edit was not: the person may answer
// again.
TEST_F(Merging, AnAnswerGivenAfterHearingOfAnotherIsTaken)
{
    send(first, 10, R"("Data":{"Title":"Tea","Status":"Due"})");
    send(first, 20, R"("Data":{"Title":"Tea","Status":"Done"},"Fields":["Status"])");
    sync(second);
    send(first, 30, R"("Data":{"Title":"Green tea","Status":"Done"},"Fields":["Title"],"Edited":["Title"])");
    send(second, 40, R"("Data":{"Title":"Tea","Status":"Pending"},"Fields":["Status"])");

    EXPECT_EQ(data(first)["Status"], "Pending");
}

// A device whose request was taken but whose answer was lost on the way hasn't heard of its own answer, yet it
// gave it: an undo of it is taken. Another device's answer meanwhile still holds.
TEST_F(Merging, AnAnswerWhoseReplyWasLostHoldsNotAgainstTheDeviceThatGaveIt)
{
    const char* const due = R"("Data":{"Title":"Tea","Due":"1","Status":"Due"})";
    const char* const done = R"("Data":{"Title":"Tea","Due":"1","Status":"Done"},"Fields":["Status"])";
    const char* const undone = R"("Data":{"Title":"Tea","Due":"1","Status":"Due"},"Fields":["Status"])";
    const char* const next = R"("Data":{"Title":"Tea","Due":"2","Status":"Pending","History":[["1","1"]]},)"
                             R"("Fields":["Due","Status","History"])";
    const char* const back = R"("Data":{"Title":"Tea","Due":"1","Status":"Due","History":[]},)"
                             R"("Fields":["Due","Status","History"])";
    const auto kept = [&] { return fmt::format("{} {}", data(first)["Status"].text(), data(first)["Due"].text()); };
    std::int64_t stamp = 0;
    for (const auto& [lost, undo, expected] : {std::tuple{done, undone, "Due 1"}, std::tuple{next, back, "Due 1"}}) {
        send(first, stamp += 10, due);
        sync(second);
        const auto heard = second.version;
        send(second, stamp += 10, lost);
        second.version = heard;
        send(second, stamp += 10, undo);
        EXPECT_EQ(kept(), expected) << lost << " then " << undo;
    }

    // The other device answers again after hearing of it: the second device may not undo that one unheard.
    send(first, stamp += 10, due);
    sync(second);
    const auto heard = second.version;
    send(second, stamp += 10, done);
    second.version = heard;
    sync(first);
    send(first, stamp += 10, undone);
    send(first, stamp += 10, done);
    send(second, stamp += 10, undone);
    EXPECT_EQ(kept(), "Done 1");
}

TEST_F(Merging, ReplaceMakesTheAccountWhatTheDeviceHas)
{
    sync(first, R"("Items":[{"Id":"i","Updated":90,"Data":{"Title":"a","Loud":true}},
                            {"Id":"other","Updated":90,"Data":{"Title":"b"}}],
                   "Settings":{"Updated":90,"Data":{"Theme":"Dark"}})");
    sync(second, R"("Replace":true,"Items":[{"Id":"i","Updated":50,"Data":{"Title":"mine"}}],
                    "Settings":{"Updated":50,"Data":{}})");

    EXPECT_EQ(data(first), value(R"({"Title":"mine"})"));
    EXPECT_EQ(data(first, "other"), nullptr);
    EXPECT_EQ(sync(first)["Settings"], value(R"({"Updated":90,"Data":{}})"));
}

// A new key takes away what the device that made it left out, for want of reading it, and the person's other
// devices give it back. An item that the person deleted is no such item: deleted by the device that made the key, or
// by another before it heard of the key, it stays deleted whichever device comes back first; deleted before the key
// on a device that the one which made it had not heard from, it stays deleted though the replacement still holds it.
TEST_F(Merging, AnItemDeletedOnPurposeStaysDeletedThoughADeviceThatHeldItComesBackAfterANewKey)
{
    enum class Deleted : std::uint8_t { Not, ByTheNewKey, ElsewhereFirst, ElsewhereLast, BeforeTheKey };
    struct Road {
        std::string_view email;
        Deleted deleted;
        std::vector<std::string> live;
        /// Whether the holder (and the maker, where it holds the item) edited it after it was deleted elsewhere,
        /// which then keeps it.
        bool edited_since = false;
    };
    for (const auto& road : {Road{"dan@example.org", Deleted::Not, {"gone", "kept"}},
                             Road{"eve@example.org", Deleted::ByTheNewKey, {"kept"}},
                             Road{"bob@example.org", Deleted::ElsewhereFirst, {"kept"}},
                             Road{"cy@example.org", Deleted::ElsewhereLast, {"kept"}},
                             Road{"fay@example.org", Deleted::ElsewhereFirst, {"gone", "kept"}, true},
                             Road{"gil@example.org", Deleted::ElsewhereLast, {"gone", "kept"}, true},
                             Road{"hal@example.org", Deleted::BeforeTheKey, {"kept"}},
                             Road{"ida@example.org", Deleted::BeforeTheKey, {"gone", "kept"}, true}}) {
        SCOPED_TRACE(road.email);
        const auto email = road.email;
        auto maker = sign_up(email);
        auto holder = sign_in(email);
        auto deleter = sign_in(email);
        const std::int64_t now = to_unix_ms(clock.now());
        sync(maker, fmt::format(R"("Items":[{{"Id":"gone","Updated":{0},"Data":{{"Title":"Gone"}}}},)"
                                R"({{"Id":"kept","Updated":{0},"Data":{{"Title":"Kept"}}}}])",
                                now - 5000));
        sync(holder);
        sync(deleter);
        const auto kept = fmt::format(R"({{"Id":"kept","Updated":{},"Data":{{"Title":"Kept"}}}})", now - 5000);
        const auto deletion = fmt::format(R"({{"Id":"gone","Updated":{},"Deleted":true}})", now - 3000);
        const auto held = fmt::format(R"({{"Id":"gone","Updated":{},"Data":{{"Title":"Gone"}}}})",
                                      road.edited_since ? now - 1000 : now - 5000);
        if (road.deleted == Deleted::BeforeTheKey)
            sync(deleter, fmt::format(R"("Items":[{}])", deletion));

        const auto keys = value(R"({"kid":"new","wrapped":"w2","rwrapped":"r2","recovery":"proof2"})");
        const auto made =
            post("key", json::Object{{"key", verifier("right")}, {"replace", true}, {"keys", keys}}, maker);
        ASSERT_EQ(made.status, Status::Ok) << made.error();
        const auto with_new_key = [&](Client& client, std::string_view items) {
            const auto answer =
                post("sync",
                     value(fmt::format(R"({{"Version":{},"Key":"new","Replace":{},"Items":[{}]}})",
                                       json::to_text(client.version), &client == &maker ? "true" : "false", items)),
                     client);
            ASSERT_EQ(answer.status, Status::Ok) << answer.error();
            client.version = answer.body["Version"];
        };
        const auto maker_holds = road.deleted == Deleted::ByTheNewKey    ? kept + "," + deletion
                                 : road.deleted == Deleted::BeforeTheKey ? held + "," + kept
                                                                         : kept;
        with_new_key(maker, maker_holds);
        if (road.deleted == Deleted::ElsewhereFirst)
            with_new_key(deleter, deletion);
        with_new_key(holder, held + "," + kept);
        if (road.deleted == Deleted::ElsewhereLast)
            with_new_key(deleter, deletion);

        EXPECT_EQ(live_items_of(email, "new"), road.live);
    }
}

// What a new key left out for want of reading it was never deleted by the person: a later key's replacement, from a
// device that still held it and had heard of neither, puts it back.
TEST_F(Merging, AnItemLeftOutByANewKeyComesBackWithTheNextKeysReplacementFromADeviceThatHeldIt)
{
    auto maker = sign_up("jo@example.org");
    auto holder = sign_in("jo@example.org");
    const std::int64_t now = to_unix_ms(clock.now());
    const auto kept = fmt::format(R"({{"Id":"kept","Updated":{},"Data":{{"Title":"Kept"}}}})", now - 5000);
    const auto held = fmt::format(R"({{"Id":"held","Updated":{},"Data":{{"Title":"Held"}}}})", now - 5000);
    sync(maker, fmt::format(R"("Items":[{},{}])", kept, held));
    sync(holder);

    const auto replace_with_new_key = [&](Client& client, std::string_view kid, std::string_view items) {
        const auto keys = value(fmt::format(R"({{"kid":"{}","wrapped":"w","rwrapped":"r","recovery":"p"}})", kid));
        const auto made =
            post("key", json::Object{{"key", verifier("right")}, {"replace", true}, {"keys", keys}}, client);
        ASSERT_EQ(made.status, Status::Ok) << made.error();
        const auto answer = post("sync",
                                 value(fmt::format(R"({{"Version":{},"Key":"{}","Replace":true,"Items":[{}]}})",
                                                   json::to_text(client.version), kid, items)),
                                 client);
        ASSERT_EQ(answer.status, Status::Ok) << answer.error();
        client.version = answer.body["Version"];
    };
    replace_with_new_key(maker, "first", kept);
    clock.advance(std::chrono::seconds(1));
    replace_with_new_key(holder, "second", held + "," + kept);

    EXPECT_EQ(live_items_of("jo@example.org", "second"), (std::vector<std::string>{"held", "kept"}));
}

TEST_F(Merging, AFirstSyncTakesTheAccountsDocumentsButKeepsItsCalendars)
{
    sync(first, R"("Settings":{"Updated":-1,"Data":{}},
                   "Calendars":{"Updated":5,"Data":[{"Id":4,"Name":"A","Url":"a","Hidden":false}]})");
    const auto answer = sync(second, R"("Settings":{"Updated":0,"Data":{"Theme":"Dark"}},
        "Calendars":{"Updated":0,"Data":[{"Id":1,"Name":"Same","Url":"a","Hidden":true},
                                         {"Id":4,"Name":"B","Url":"b","Hidden":true}]})");

    EXPECT_EQ(answer["Settings"], value(R"({"Updated":0,"Data":{}})"));
    EXPECT_EQ(answer["Calendars"]["Data"], value(R"([{"Id":4,"Name":"A","Url":"a","Hidden":false},
                                                     {"Id":5,"Name":"B","Url":"b","Hidden":true}])"));
    EXPECT_EQ(sync(first)["Calendars"], answer["Calendars"]);
}

TEST_F(Merging, LabelsLoseToOnesThatTheSenderHasNotSeen)
{
    const auto* const newer = R"("Labels":{"Updated":20,"Data":[{"Id":2,"Name":"b"}]})";
    sync(first, R"("Labels":{"Updated":10,"Data":[{"Id":1,"Name":"a"}]})");

    EXPECT_EQ(sync(second, newer)["Labels"]["Updated"], 10);
    EXPECT_EQ(sync(second, newer)["Labels"], nullptr);
    EXPECT_EQ(sync(first)["Labels"]["Updated"], 20);
}

TEST_F(Merging, AnImportedItemMayHaveAnyId)
{
    for (const auto& id : {std::string(), std::string(300, 'x')}) {
        sync(first, fmt::format(R"("Items":[{{"Id":"{}","Updated":1,"Data":{{"Title":"a"}}}}])", id));
        EXPECT_EQ(data(second, id)["Title"], "a");
    }
}

// Each change reads and writes the item whole: one large item changed over and over in one request would keep the
// server from everyone else for minutes.
TEST_F(Merging, TakesAFewChangesOfOneItemInARequestAndRefusesMany)
{
    const auto changes = [](int count) {
        std::string items;
        for (int change = 1; change <= count; ++change)
            items += fmt::format(R"({}{{"Id":"i","Updated":{},"Data":{{"Title":"{}"}}}})", change == 1 ? "" : ",",
                                 change, change);
        return value(fmt::format(R"({{"Version":0,"Key":"kid","Items":[{}]}})", items));
    };
    EXPECT_EQ(post("sync", changes(11), first).status, Status::BadRequest);
    EXPECT_EQ(data(first), nullptr);
    EXPECT_EQ(post("sync", changes(3), first).status, Status::Ok);
    EXPECT_EQ(data(first)["Title"], "3");
}

// A sync runs a few statements for each item that it brings, and the server answers one request at a time: each
// statement prepared anew, one sync of 850,000 small items from any account held every other request for 22 seconds.
// What a request runs is prepared once and run again as it stands, however many items ask for it.
TEST_F(Merging, ASyncPreparesItsStatementsOnceHoweverManyItemsItBrings)
{
    int next_id = 0;
    const auto prepared_by_sync_of = [&](int count) {
        std::string items;
        for (int item = 0; item < count; ++item)
            items +=
                fmt::format(R"({}{{"Id":"{}","Updated":1,"Data":{{"Title":"t"}}}})", item == 0 ? "" : ",", next_id++);
        const auto before = service.statements_prepared();
        EXPECT_EQ(post("sync", value(fmt::format(R"({{"Version":0,"Key":"kid","Items":[{}]}})", items)), first).status,
                  Status::Ok);
        return service.statements_prepared() - before;
    };
    prepared_by_sync_of(10);
    const auto by_few = prepared_by_sync_of(10);
    EXPECT_LE(prepared_by_sync_of(1000), by_few);
}

TEST_F(Merging, ADeviceThatIsAheadOfARestoredServerSignsInAgain)
{
    send(first, 10, R"("Data":{"Title":"as in the backup"})");
    EXPECT_EQ(post("sync", value(R"({"Version":2,"Key":"kid"})"), first).status, Status::SignedOut);
}

TEST_F(Merging, ARefusedRequestChangesNothing)
{
    const std::pair<std::string, Status> cases[] = {
        {R"("Key":"another")", Status::Locked},
        {R"("Key":"kid","Labels":{"Updated":1,"Data":[7]})", Status::BadRequest},
        {R"("Key":"kid","Settings":{"Updated":"soon","Data":{}})", Status::BadRequest},
        // The records of the exchange are objects: an array of their values is not read as one.
        {R"("Key":"kid","Settings":[1,{}])", Status::BadRequest},
        {R"("Key":"kid","Calendars":{"Updated":1,"Data":[]},"Labels":[1,[]])", Status::BadRequest},
    };
    for (const auto& [members, status] : cases) {
        const auto body = R"({"Version":0,"Items":[{"Id":"i","Updated":1,"Data":{"Title":"a"}}],)" + members + "}";
        EXPECT_EQ(post("sync", value(body), first).status, status) << members;
    }
    EXPECT_EQ(post("sync", value(R"({"Version":0,"Key":"kid","Items":[["i",1,false,{"Title":"a"}]]})"), first).status,
              Status::BadRequest);
    EXPECT_EQ(data(first), nullptr);
}

} // namespace
} // namespace tavix::server
