#include "server_rig.h"

namespace tavix::server {
namespace {

class Merging : public ServerRig {
protected:
    Client first = sign_up("ann@example.org");
    Client second = sign_in("ann@example.org");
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
