#include "server/sharing/calendar_labels.h"
#include "server/sharing/membership.h"
#include "server/sharing/shares.h"
#include "server/storage/database.h"
#include "server_rig.h"

#include <future>

namespace tavix::server {
namespace {

using namespace std::chrono_literals;

#define SHARE_ID "SSSSSSSSSSSSSSSSSSSSSS"

class Sharing : public ServerRig {
protected:
    json::Value body_of(std::string_view action, std::string_view members) const
    {
        return value(fmt::format(R"({{"id":")" SHARE_ID R"(","owner":"{}","email":"bob@example.org","label":1,
            "key":"sealed","kid":"share key","link":"l","meta":{{"Name":"n"}},"do":"{}"{}}})",
                                 owner.account(), action, members));
    }

    Answer act(const Client& client, std::string_view action, std::string_view members = "")
    {
        return post("share", body_of(action, members), client);
    }

    /// The accounts whose devices this request tells to sync.
    std::set<std::string> told(std::string_view route, const json::Value& body, const Client& client)
    {
        const auto handled =
            service.handle({.path = fmt::format("/api/{}", route), .token = client.token, .body = json::to_text(body)});
        EXPECT_EQ(handled.response.status, Status::Ok) << handled.response.body;
        std::set<std::string> accounts;
        for (const auto& [account, frame] : handled.signals) {
            if (frame == Signal::changed)
                accounts.insert(account);
        }
        return accounts;
    }

    /// The owner shares label 1, which holds the item "i", and the member joins.
    void share(std::string_view mode)
    {
        send(owner, 10, R"("Data":{"Title":"a","Due":"Monday","Label":1,"Status":"Snoozed","SnoozeUntil":"x"})");
        ASSERT_EQ(act(owner, "share", fmt::format(R"(,"public":true,"mode":"{}")", mode)).status, Status::Ok);
        ASSERT_EQ(act(member, "join").status, Status::Ok);
    }

    json::Value add_as_member(std::string_view members = "")
    {
        return sync(member, fmt::format(R"("Items":[{{"Id":"new","Updated":20,"Data":{{"Title":"n","Share":")" SHARE_ID
                                        R"("}}{}}}])",
                                        members));
    }

    /// Turns on the calendar address of the share with this secret, under a new key, and gives its path.
    std::string turn_on_address(std::string_view share_id, const std::string& secret)
    {
        const auto address_key =
            crypto::Key::from_bytes(crypto::sha256(std::string(calendar_labels::key) + secret)).value();
        const auto feed =
            json::Object{{"id", share_id},
                         {"ics", base64::encode(crypto::sha256(std::string(calendar_labels::id) + secret))},
                         {"wrapped", base64::encode(address_key.seal(crypto::Key::random().bytes()))},
                         {"link", "l"}};
        EXPECT_EQ(post("share/ics", feed, owner).status, Status::Ok);
        return fmt::format("/api/ics/{}/{}.ics", owner.account(), base64::encode_url(secret));
    }

    /// Handles a fetch of a calendar address, building its calendar as the server does, on another thread.
    Handled get(const Request& request)
    {
        auto handled = service.handle(request);
        if (handled.calendar_job) {
            auto body = std::async(std::launch::async, [&] { return service.build_calendar(*handled.calendar_job); });
            handled.response = service.keep_calendar(*handled.calendar_job, body.get());
        }
        return handled;
    }

    Response fetch(std::string_view path, Validators validators = {})
    {
        return get({.method = Request::Method::Get, .path = path, .validators = validators}).response;
    }

    /// Offers Bob a new share of the label.
    Answer offer(const Client& from, std::int64_t label, std::string_view id)
    {
        const auto share =
            json::Object{{"do", "share"},   {"id", id},   {"label", label}, {"mode", "view"},
                         {"key", "sealed"}, {"kid", "k"}, {"link", "l"},    {"meta", value(R"({"Name":"n"})")}};
        EXPECT_EQ(post("share", share, from).status, Status::Ok);
        EXPECT_EQ(post("share", json::Object{{"do", "person"}, {"id", id}, {"email", "bob@example.org"}}, from).status,
                  Status::Ok);
        return post("share", json::Object{{"do", "wrap"}, {"id", id}, {"email", "bob@example.org"}, {"wrapped", "w"}},
                    from);
    }

    /// A new key for the share, wrapped for Bob.
    json::Object rekey_for_bob(std::string_view id, std::string_view kid, std::string_view wrapped) const
    {
        return {{"do", "rekey"},
                {"id", id},
                {"key", "sealed"},
                {"kid", kid},
                {"link", "l"},
                {"meta", value(R"({"Name":"n"})")},
                {"wrapped", json::Array{json::Object{{"email", "bob@example.org"}, {"wrapped", wrapped}}}}};
    }

    /// The labels offered to Bob or subscribed to.
    std::size_t offers() { return act(member, "list").body["subs"].as_array()->size(); }

    /// Why the owner's share waits to be offered to Bob, as the owner's devices hear it.
    std::string held() { return std::string(act(owner, "list").body["shares"].at(0)["people"].at(0)["held"].text()); }

    static std::string header(const Response& response, std::string_view name)
    {
        const auto found = std::ranges::find(response.headers, name, [](const auto& pair) { return pair.first; });
        return found == response.headers.end() ? std::string() : found->second;
    }

    Client owner = sign_up("ann@example.org");
    Client member = sign_up("bob@example.org");
    Client stranger = sign_up("eve@example.org");
};

TEST_F(Sharing, EditsPassBetweenPeopleButAnswersToAlertsDoNot)
{
    share("edit");
    EXPECT_EQ(data(member), value(R"({"Title":"a","Due":"Monday","Status":"Pending","Share":")" SHARE_ID R"("})"));

    send(member, 20, R"("Data":{"Title":"b","Status":"Done"},"Fields":["Title","Status"],"Edited":["Title"])");
    EXPECT_EQ(data(owner), value(R"({"Title":"b","Due":"Monday","Label":1,"Status":"Snoozed","SnoozeUntil":"x"})"));

    send(owner, 30, R"("Data":{"Due":"Friday"},"Fields":["Due"],"Edited":["Due"])");
    EXPECT_EQ(data(member)["Due"], "Friday");
    EXPECT_EQ(data(member)["Status"], "Pending");
}

// A member's edit is a person's change of the owner's item too: a deletion the owner made offline before it gives
// way, as it would to the owner's own edit, and so does one that a member made of their copy.
TEST_F(Sharing, AnEditThatAMemberMadeHoldsAgainstAnEarlierDeletion)
{
    share("edit");
    auto owners_other = sign_in("ann@example.org");
    auto members_other = sign_in("bob@example.org");
    sync(owners_other);
    sync(members_other);
    send(owner, 15, R"("Data":{"Title":"a","Alerted":"x"},"Fields":["Alerted"])");
    send(member, 16, R"("Data":{"Title":"a","Alerted":"x"},"Fields":["Alerted"])");
    send(member, 30, R"("Data":{"Title":"b"},"Fields":["Title"],"Edited":["Title"])");
    send(owners_other, 25, R"("Deleted":true)");
    EXPECT_EQ(data(owner)["Title"], "b");

    send(owner, 40, R"("Data":{"Title":"c"},"Fields":["Title"],"Edited":["Title"])");
    send(members_other, 35, R"("Deleted":true)");
    EXPECT_EQ(data(member)["Title"], "c");
}

TEST_F(Sharing, TextsSealedAnewForWhereTheItemIsNowKeepTheStampsOfTheirLastEdit)
{
    share("edit");
    auto laptop = sign_in("ann@example.org");
    sync(laptop);

    // The desk moves the item out of the shared label, its texts sealed anew, after the laptop, away, renamed it.
    sync(owner);
    send(owner, 30,
         R"("Data":{"Title":"a anew","Due":"Monday","Label":0,"Status":"Snoozed","SnoozeUntil":"x"},)"
         R"("Fields":["Label"],"Edited":["Label"])");
    EXPECT_EQ(data(owner)["Title"], "a anew");
    EXPECT_EQ(data(member), nullptr);
    send(laptop, 20, R"("Data":{"Title":"b"},"Fields":["Title"],"Edited":["Title"])");
    EXPECT_EQ(data(owner)["Title"], "b") << "the rename holds";
    EXPECT_EQ(data(owner)["Label"], 0);

    // A device that finds the rename sealed for the shared label sends it again, sealed anew.
    sync(owner);
    send(owner, 30, R"("Data":{"Title":"b anew","Label":0},"Fields":[],"Resealed":["Title"])");
    EXPECT_EQ(data(owner)["Title"], "b anew");
    send(laptop, 25, R"("Data":{"Title":"c"},"Fields":["Title"],"Edited":["Title"])");
    EXPECT_EQ(data(owner)["Title"], "c") << "an edit older than the sealing anew but newer than the rename";

    // One that had not heard of the item as it is leaves the account's texts to be sealed anew from them.
    send(owner, 30, R"("Data":{"Title":"b again","Label":0},"Fields":[],"Resealed":["Title"])");
    EXPECT_EQ(data(owner)["Title"], "c");
}

TEST_F(Sharing, AStampFarAheadHoldsNoItemAgainstTheOthers)
{
    share("edit");
    constexpr std::int64_t day = 24 * 60 * 60 * 1000;
    const auto now = [&] { return to_unix_ms(clock.now()); };
    const auto edit = [&](Client& client, std::int64_t stamp, std::string_view title) {
        return send(client, stamp,
                    fmt::format(R"("Data":{{"Title":"{}"}},"Fields":["Title"],"Edited":["Title"])", title));
    };
    const struct {
        std::string_view name;
        std::int64_t stamp;    ///< Of the member's change, from now.
        std::int64_t taken_as; ///< From now.
    } cases[] = {
        {"a clock three days ahead", 3 * day, 3 * day},
        {"a clock a year ahead", 365 * day, 7 * day},
        {"the largest stamp", std::numeric_limits<std::int64_t>::max(), 7 * day},
    };
    for (const auto& [name, stamp, taken_as] : cases) {
        const auto sent = stamp == std::numeric_limits<std::int64_t>::max() ? stamp : now() + stamp;
        const auto back = edit(member, sent, name);
        EXPECT_EQ(back.at(0)["Updated"], now() + taken_as) << name;
        EXPECT_EQ(data(owner)["Title"], name);

        // The owner's change made meanwhile on a device that hasn't heard of it loses, as to any clock ahead; one
        // made once its stamp has passed wins, and so does one made after hearing of it.
        EXPECT_EQ(edit(owner, now() + day, "meanwhile").at(0)["Updated"], now() + taken_as) << name;
        clock.advance(std::chrono::milliseconds(taken_as + 1));
        edit(owner, now(), "later");
        EXPECT_EQ(data(member)["Title"], "later") << name;
    }
    for (const auto* stamp : {"0", "-5", "1.5", "\"soon\""}) {
        const auto answer = post("sync",
                                 value(fmt::format(R"({{"Version":0,"Key":"kid","Items":[{{"Id":"i",
            "Updated":{},"Data":{{"Title":"odd"}},"Fields":["Title"]}}]}})",
                                                   stamp)),
                                 member);
        EXPECT_EQ(data(owner)["Title"], "later") << stamp << " " << answer.error();
    }
}

TEST_F(Sharing, WhatEachPersonHasDoneOfASeriesIsTheirOwn)
{
    constexpr auto done = R"("History":[["Monday","Monday"]],"EarlierDone":70,"EarlierOnTime":3)";
    send(owner, 10, fmt::format(R"("Data":{{"Title":"a","Due":"Tuesday","Label":1,{}}})", done));
    ASSERT_EQ(act(owner, "share", R"(,"public":true,"mode":"edit")").status, Status::Ok);
    ASSERT_EQ(act(member, "join").status, Status::Ok);
    const auto members = value(R"({"Title":"a","Due":"Tuesday","Share":")" SHARE_ID R"("})");
    EXPECT_EQ(data(member), members);

    // Done once more, with its time moved by hand.
    const auto keys = R"(["Due","History","EarlierDone","EarlierOnTime"])";
    send(owner, 20, fmt::format(R"("Data":{{"Due":"Friday",{}}},"Fields":{},"Edited":{})", done, keys, keys));
    EXPECT_EQ(data(member)["Due"], "Friday");
    EXPECT_EQ(data(member)["EarlierDone"], nullptr);

    send(member, 30,
         R"("Data":{"Due":"Sunday","EarlierDone":5},"Fields":["Due","EarlierDone"],"Edited":["Due","EarlierDone"])");
    EXPECT_EQ(data(owner)["Due"], "Sunday");
    EXPECT_EQ(data(owner)["EarlierDone"], 70);
}

TEST_F(Sharing, AViewerCanOnlyAnswerTheirOwnAlerts)
{
    share("view");
    const auto owners = data(owner);

    const auto back = send(member, 20, R"("Data":{"Title":"b","Status":"Done"},"Edited":["Title","Due"])");
    EXPECT_EQ(back.at(0)["Data"], value(R"({"Title":"a","Due":"Monday","Status":"Done","Share":")" SHARE_ID R"("})"));
    EXPECT_EQ(send(member, 30, R"("Deleted":true)").at(0)["Deleted"], false);
    add_as_member(R"(,"From":"i")");

    EXPECT_EQ(data(owner), owners);
    EXPECT_EQ(data(owner, "new"), nullptr);
}

TEST_F(Sharing, AnItemThatMayNotBeAddedStaysWithItsAuthor)
{
    share("edit");
    add_as_member();

    EXPECT_EQ(data(owner, "new"), nullptr);
    EXPECT_EQ(data(member, "new"), value(R"({"Title":"n"})"));
}

TEST_F(Sharing, AnEditorMaySplitASeriesAndUndoADeletion)
{
    share("edit");
    add_as_member(R"(,"From":"i")");
    EXPECT_EQ(data(owner, "new"), value(R"({"Title":"n","Label":1})"));

    send(member, 30, R"("Deleted":true)");
    EXPECT_EQ(data(owner), nullptr);
    send(member, 40, R"("Data":{"Title":"a","Share":")" SHARE_ID R"("})");
    EXPECT_EQ(data(owner)["Title"], "a");
}

TEST_F(Sharing, NobodyReachesAnItemOutsideTheShareByItsId)
{
    sync(owner, R"("Items":[{"Id":"new","Updated":5,"Data":{"Title":"private"}}])");
    send(member, 5, R"("Data":{"Title":"the member's own"})");
    share("add");

    add_as_member();
    sync(member, R"("Items":[{"Id":"new","Updated":30,"Deleted":true}])");
    send(stranger, 30, R"("Data":{"Title":"x","Share":")" SHARE_ID R"("},"Edited":["Title"])");

    EXPECT_EQ(data(owner, "new"), value(R"({"Title":"private"})"));
    EXPECT_EQ(data(owner)["Title"], "a");
    EXPECT_EQ(data(member), value(R"({"Title":"the member's own"})"));
}

TEST_F(Sharing, OnlyTheOwnerRunsTheShare)
{
    share("add");
    for (const auto* action : {"share", "rekey", "ics", "person", "wrap", "remove", "stop"}) {
        for (const auto& client : {member, stranger})
            EXPECT_NE(act(client, action, R"(,"mode":"add","wrapped":[])").status, Status::Ok) << action;
    }
    EXPECT_EQ(act(stranger, "join", R"(,"kid":"a guess")").status, Status::Forbidden);
}

// Anyone may list an address on a share of their own and take it off again, thousands of times a minute: only what
// the person's devices show is worth waking them for.
TEST_F(Sharing, APersonsDevicesHearOfAListingTakenBackOnlyWhenTheyWereOfferedOrSubscribed)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    ASSERT_EQ(act(owner, "share", R"(,"public":false,"mode":"view")").status, Status::Ok);
    const auto remove = body_of("remove", "");
    for (const auto* stage : {"listed", "offered", "subscribed"}) {
        SCOPED_TRACE(stage);
        act(owner, "person");
        if (std::string_view(stage) != "listed")
            act(owner, "wrap", R"(,"wrapped":"w")");
        if (std::string_view(stage) == "subscribed") {
            ASSERT_EQ(act(member, "join", R"(,"kid":"share key")").status, Status::Ok);
        }
        EXPECT_EQ(told("share", remove, owner).contains(member.account()), std::string_view(stage) != "listed");
    }
}

TEST_F(Sharing, TheOwnersDevicesHearOfSomeoneListedWhoNowHasAKeyPairAndWrapItOnce)
{
    ASSERT_EQ(act(owner, "share", R"(,"public":false,"mode":"edit")").status, Status::Ok);
    act(owner, "person");
    const auto invites = [&] { return sync(owner)["Invites"]; };
    EXPECT_EQ(invites(), 0);

    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    EXPECT_EQ(invites(), 1);

    act(owner, "wrap", R"(,"wrapped":"from the desk")");
    act(owner, "wrap", R"(,"wrapped":"from the laptop")");
    EXPECT_EQ(invites(), 0);
    EXPECT_EQ(act(member, "list").body["subs"].at(0)["wrapped"], "from the desk");
}

// The owner's share dialog lists who has subscribed, and their devices otherwise sync only now and then while the
// live connection is up: each change of a person's standing has to reach them at once, from wherever it comes.
TEST_F(Sharing, TheOwnersDevicesHearAtOnceWhenSomeoneSubscribesDeclinesOrLeaves)
{
    /// How far the person has come before the request: on a people-only share listed, then offered the key.
    enum class Stage { None, Listed, Offered, Joined };
    struct Case {
        std::string_view what;
        bool is_public;
        Stage stage;
        const Client& sender;
        std::string_view route;
        json::Value body;
    };
    const auto password = verifier("right");
    const Case cases[] = {
        {"subscribes by the link", true, Stage::None, member, "share", body_of("join", "")},
        {"subscribes as invited", false, Stage::Offered, member, "share", body_of("join", "")},
        {"declines", false, Stage::Offered, member, "share", body_of("leave", "")},
        {"leaves", true, Stage::Joined, member, "share", body_of("leave", "")},
        {"is listed on another of the owner's devices", false, Stage::None, owner, "share", body_of("person", "")},
        {"is offered the key from another of the owner's devices", false, Stage::Listed, owner, "share",
         body_of("wrap", R"(,"wrapped":"w")")},
        {"is taken off on another of the owner's devices", false, Stage::Joined, owner, "share", body_of("remove", "")},
        {"makes the account a new key", true, Stage::Joined, member, "key",
         json::Object{
             {"key", password},
             {"replace", true},
             {"keys", json::Object{{"kid", "new"}, {"wrapped", "w"}, {"rwrapped", "r"}, {"recovery", "proof"}}}}},
        {"deletes the account", false, Stage::Joined, member, "delete", json::Object{{"key", password}}},
    };
    for (const auto& [what, is_public, stage, sender, route, body] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(act(owner, "share", fmt::format(R"(,"public":{},"mode":"view")", is_public)).status, Status::Ok);
        if (!is_public && stage >= Stage::Listed) {
            act(owner, "person");
            act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")");
        }
        if (!is_public && stage >= Stage::Offered)
            act(owner, "wrap", R"(,"wrapped":"w")");
        if (stage == Stage::Joined) {
            ASSERT_EQ(act(member, "join").status, Status::Ok);
        }
        EXPECT_THAT(told(route, body, sender), testing::Contains(owner.account()));
        act(owner, "stop");
    }
}

// Anyone with an account may list any address on a label of their own: the list tells them whether the address has
// an account, whose public key they wrap the label's key to, but the person's name only once they have subscribed.
TEST_F(Sharing, AListedPersonsNameIsShownOnlyOnceTheySubscribe)
{
    ASSERT_EQ(post("profile", json::Object{{"name", "Bob Stone"}}, member).status, Status::Ok);
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    ASSERT_EQ(act(owner, "share", R"(,"public":false,"mode":"view")").status, Status::Ok);
    const auto person = [&] { return act(owner, "list").body["shares"].at(0)["people"].at(0); };

    act(owner, "person");
    EXPECT_EQ(person()["user"], true);
    EXPECT_EQ(person()["name"], "");
    act(owner, "wrap", R"(,"wrapped":"w")");
    EXPECT_EQ(person()["name"], "");
    ASSERT_EQ(act(member, "join", R"(,"kid":"share key")").status, Status::Ok);
    EXPECT_EQ(person()["name"], "Bob Stone");
}

// Anyone who knows an address may offer it labels, and what an offer holds reaches that person's list of shares:
// held to what the program makes, with room to spare, a few hundred offers cannot make it tens of megabytes.
TEST_F(Sharing, WhatAnOwnerHandsToOthersIsNoLongerThanTheProgramMakesIt)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    const auto share_with = [&](std::size_t name, std::size_t color) {
        const json::Object meta{{"Name", std::string(name, 'n')}, {"Color", std::string(color, 'c')}};
        return post("share",
                    json::Object{{"do", "share"},
                                 {"id", SHARE_ID},
                                 {"label", 1},
                                 {"mode", "view"},
                                 {"key", "sealed"},
                                 {"kid", "share key"},
                                 {"link", "l"},
                                 {"meta", meta}},
                    owner)
            .status;
    };
    EXPECT_EQ(share_with(4'097, 7), Status::BadRequest);
    EXPECT_EQ(share_with(7, 65), Status::BadRequest);
    ASSERT_EQ(share_with(4'096, 64), Status::Ok);
    act(owner, "person");

    const auto wrap = [&](std::size_t size) {
        return post("share",
                    json::Object{{"do", "wrap"},
                                 {"id", SHARE_ID},
                                 {"email", "bob@example.org"},
                                 {"wrapped", std::string(size, 'w')}},
                    owner)
            .status;
    };
    const json::Object long_rewrap{{"email", "bob@example.org"}, {"wrapped", std::string(1'025, 'w')}};
    const auto rekeyed = post("share",
                              json::Object{{"do", "rekey"},
                                           {"id", SHARE_ID},
                                           {"key", "sealed"},
                                           {"kid", "next key"},
                                           {"link", "l"},
                                           {"meta", json::Object{{"Name", "n"}}},
                                           {"wrapped", json::Array{long_rewrap}}},
                              owner);
    EXPECT_EQ(rekeyed.status, Status::BadRequest);
    EXPECT_EQ(wrap(1'025), Status::BadRequest);
    EXPECT_EQ(act(member, "list").body["subs"], json::Array{});

    ASSERT_EQ(wrap(1'024), Status::Ok);
    const auto offers = act(member, "list").body["subs"];
    ASSERT_EQ(offers.as_array()->size(), 1);
    EXPECT_EQ(offers.at(0)["wrapped"].text().size(), 1'024);
    EXPECT_EQ(offers.at(0)["meta"]["Name"].text().size(), 4'096) << "the rekey that was refused changed nothing";
}

// Anyone who knows an address may offer it labels, from as many accounts as they like: what waits for the person to
// subscribe or decline is bounded, so that their list of shares stays one that they can read and answer.
TEST_F(Sharing, TheOffersWaitingForOnePersonAreBoundedWhoeverSendsThem)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    const auto share_id = [](std::int64_t number) { return fmt::format("{:0>22}", number); };

    // Strangers fill the room from several accounts, a share each time, over some hours.
    std::vector<Client> strangers;
    for (std::int64_t number = 0; number < most_offers_waiting; ++number) {
        if (number % most_offers_an_hour == 0) {
            clock.advance(1h);
            strangers.push_back(sign_up(fmt::format("stranger{}@example.net", number)));
        }
        ASSERT_EQ(offer(strangers.back(), number + 1, share_id(number)).status, Status::Ok);
    }
    ASSERT_EQ(offers(), most_offers_waiting);
    clock.advance(1h);

    // One more is listed, but not offered: its owner is told why, on the wrap and in the person's row.
    const auto refused = offer(owner, 1, SHARE_ID);
    EXPECT_EQ(refused.status, Status::Conflict);
    EXPECT_EQ(refused.error(), "Too many labels wait for their answer: it's offered to them once they subscribe to or "
                               "decline some (their Settings, Labels).");
    EXPECT_EQ(held(), "answers");
    EXPECT_EQ(offers(), most_offers_waiting);
    EXPECT_EQ(sync(member)["Invites"], most_offers_waiting);
    EXPECT_EQ(sync(owner)["Invites"], 0);

    // A new key for a label already offered offers it again in the same place.
    ASSERT_EQ(post("share", rekey_for_bob(share_id(0), "next", "v"), strangers.front()).status, Status::Ok);
    EXPECT_EQ(offers(), most_offers_waiting);

    // Declining one makes room, and so does subscribing to one.
    const auto answer_body = [&](std::string_view what, std::int64_t number) {
        return json::Object{{"do", what},
                            {"id", share_id(number)},
                            {"owner", strangers.front().account()},
                            {"key", "sealed"},
                            {"kid", "k"}};
    };
    const auto answer = [&](std::string_view what, std::int64_t number) {
        return post("share", answer_body(what, number), member).status;
    };
    EXPECT_TRUE(told("share", answer_body("leave", 1), member).contains(owner.account()))
        << "the owner's devices hear that they have room to offer it";
    EXPECT_EQ(held(), "");
    EXPECT_EQ(sync(owner)["Invites"], 1);
    EXPECT_EQ(act(owner, "wrap", R"(,"wrapped":"w")").status, Status::Ok);
    ASSERT_EQ(answer("join", 2), Status::Ok);
    EXPECT_EQ(offer(stranger, 1, share_id(1'000)).status, Status::Ok);
    EXPECT_EQ(offer(stranger, 2, share_id(1'001)).status, Status::Conflict);
    EXPECT_EQ(offers(), most_offers_waiting + 1) << "the one subscribed to and those waiting";
}

// Anyone may list an address on labels of theirs, as many as they like, offering it none: the listed person's syncs and
// shares are read without them, or every one would take longer with each listing (and the server answers one request
// at a time, so everyone else would wait too).
TEST_F(Sharing, ListingsThatOfferNothingCostThePersonNothing)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    ASSERT_EQ(offer(owner, 1, SHARE_ID).status, Status::Ok);
    constexpr int listings = 100'000;
    Database(folder.path() / "tavix.db")
        .run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
             "INSERT INTO shares (id, owner, label, public, mode, key, kid, link, name, color) "
             "SELECT printf('%022d', i), ?1, i, 0, 'view', 'k', 'k', 'l', 'n', '' FROM n",
             stranger.account(), listings);
    Database(folder.path() / "tavix.db")
        .run("INSERT INTO people (share, email, offer) SELECT id, 'bob@example.org', id FROM shares WHERE owner = ?",
             stranger.account());

    const auto quickest = [&](Client& client) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            sync(client);
            act(client, "list");
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return best;
    };
    EXPECT_LT(quickest(member), 3 * quickest(owner) + 10ms);
    EXPECT_EQ(offers(), 1);
    EXPECT_EQ(sync(member)["Invites"], 1);
}

// Each offer is announced on the person's devices, a label offered again after it was taken back too.
TEST_F(Sharing, APersonIsOfferedAFewLabelsAnHourHoweverOftenOneIsOfferedAgain)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    const auto again = "SSSSSSSSSSSSSSSSSSSSSA";
    for (int offered = 0; offered < most_offers_an_hour; ++offered) {
        ASSERT_EQ(offer(stranger, 1, again).status, Status::Ok);
        post("share", json::Object{{"do", "remove"}, {"id", again}, {"email", "bob@example.org"}}, stranger);
    }
    const auto refused = offer(owner, 1, SHARE_ID);
    EXPECT_EQ(refused.status, Status::Conflict);
    EXPECT_EQ(refused.error(),
              "Many labels were offered to them in the last hour: your Tavix offers this one after that.");
    EXPECT_EQ(held(), "hour");
    EXPECT_EQ(offers(), 0);
    EXPECT_EQ(sync(owner)["Invites"], 0) << "the owner's devices have nobody to offer it to yet";

    clock.advance(1h);
    EXPECT_EQ(held(), "");
    EXPECT_EQ(sync(owner)["Invites"], 1) << "and are told once they have";
    EXPECT_EQ(act(owner, "wrap", R"(,"wrapped":"w")").status, Status::Ok);
    EXPECT_EQ(offers(), 1);
}

// A new key for a label that waits for the person's answer, as when its owner takes someone else off it, leaves it in
// their list however many they were offered lately.
TEST_F(Sharing, ANewKeyForALabelOfferedAlreadyKeepsItOffered)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    ASSERT_EQ(offer(owner, 1, SHARE_ID).status, Status::Ok);
    const auto again = "SSSSSSSSSSSSSSSSSSSSSA";
    for (int offered = 1; offered < most_offers_an_hour; ++offered) {
        ASSERT_EQ(offer(stranger, 1, again).status, Status::Ok);
        post("share", json::Object{{"do", "remove"}, {"id", again}, {"email", "bob@example.org"}}, stranger);
    }
    for (const auto* kid : {"second", "third"}) {
        ASSERT_EQ(post("share", rekey_for_bob(SHARE_ID, kid, kid), owner).status, Status::Ok);
        const auto subs = act(member, "list").body["subs"];
        ASSERT_EQ(subs.as_array()->size(), 1) << kid;
        EXPECT_EQ(subs.at(0)["wrapped"], kid);
        EXPECT_EQ(held(), "");
    }
}

// The person's devices announce an offer once. A new key for a label that waits for their answer is the same offer, so
// it keeps its mark, takes nothing of their hour's room and wakes none of their devices, however often its owner
// re-keys it; listed again after it was taken back, it is a new one.
TEST_F(Sharing, ANewKeyForALabelOfferedAlreadyIsTheSameOffer)
{
    ASSERT_EQ(act(member, "keypair", R"(,"pub":"bob's public key","priv":"sealed")").status, Status::Ok);
    ASSERT_EQ(offer(stranger, 1, SHARE_ID).status, Status::Ok);
    const auto mark = [&] { return std::string(act(member, "list").body["subs"].at(0)["offer"].text()); };
    const auto first = mark();
    EXPECT_FALSE(first.empty());

    for (int turn = 0; turn < most_offers_an_hour; ++turn) {
        const auto kid = fmt::format("key {}", turn);
        ASSERT_FALSE(told("share", rekey_for_bob(SHARE_ID, kid, kid), stranger).contains(member.account())) << turn;
    }
    EXPECT_EQ(act(member, "list").body["subs"].at(0)["wrapped"], fmt::format("key {}", most_offers_an_hour - 1));
    EXPECT_EQ(mark(), first);
    EXPECT_EQ(offer(owner, 1, "TTTTTTTTTTTTTTTTTTTTTT").status, Status::Ok) << "the hour's room is as it was";

    for (const auto* step : {"remove", "person"})
        post("share", json::Object{{"do", step}, {"id", SHARE_ID}, {"email", "bob@example.org"}}, stranger);
    const auto wrap = json::Object{{"do", "wrap"}, {"id", SHARE_ID}, {"email", "bob@example.org"}, {"wrapped", "w"}};
    ASSERT_EQ(post("share", wrap, stranger).status, Status::Ok);
    const auto subs = act(member, "list").body["subs"];
    const auto again =
        std::ranges::find(*subs.as_array(), SHARE_ID, [](const auto& sub) { return sub["share"].text(); });
    ASSERT_NE(again, subs.as_array()->end());
    EXPECT_NE((*again)["offer"].text(), first);
}

// Until one of the owner's devices gives it a new key, the owner's list says that it is due one: what was taken off
// may still hold the old key, and a public share's key was in a link that anyone could have seen.
TEST_F(Sharing, ALabelIsDueANewKeyOnceSomeoneIsTakenOffOrItStopsBeingPublic)
{
    const auto due = [&] { return act(owner, "list").body["shares"].at(0)["rekey"]; };
    for (const auto* step : {"remove", "private", "private, nobody subscribed"}) {
        act(owner, "stop");
        ASSERT_EQ(act(owner, "share", R"(,"public":true,"mode":"view")").status, Status::Ok);
        if (std::string_view(step) != "private, nobody subscribed") {
            ASSERT_EQ(act(member, "join").status, Status::Ok);
        }
        EXPECT_EQ(due(), nullptr) << step;

        const bool takes_off = std::string_view(step) == "remove";
        ASSERT_EQ(
            act(owner, takes_off ? "remove" : "share", takes_off ? "" : R"(,"public":false,"mode":"view")").status,
            Status::Ok);
        EXPECT_EQ(due(), true) << step;
        ASSERT_EQ(act(owner, "rekey", R"(,"kid":"next key","wrapped":[])").status, Status::Ok);
        EXPECT_EQ(due(), nullptr) << step;
    }
}

TEST_F(Sharing, ARemovedPersonLosesTheItemsAndGetsNothingNew)
{
    share("edit");
    act(owner, "remove");
    act(owner, "rekey", R"(,"kid":"next key","wrapped":[])");

    send(owner, 20, R"("Data":{"Title":"b"},"Fields":["Title"],"Edited":["Title"])");
    const auto late_edit = send(member, clock.now_ms() + 1, R"("Data":{"Title":"c","Share":")" SHARE_ID R"("})");

    EXPECT_EQ(late_edit.at(0)["Deleted"], true);
    EXPECT_EQ(data(owner)["Title"], "b");
    EXPECT_EQ(act(member, "join").status, Status::Forbidden);
}

// A key that a re-key retires still opens the texts sealed under it until the owner's devices seal them anew, and
// every sync hands out those that the account keeps: the owner of a label that someone subscribed to could re-key it
// again and again and make each of that person's syncs larger without end.
TEST_F(Sharing, AnAccountKeepsTheNewestFewRetiredKeys)
{
    share("view");
    const auto retired = [&] {
        std::vector<std::string> keys;
        const auto answer = sync(member);
        for (const auto& key : *answer["Shares"].as_array()) {
            if (key["Id"] == "retired")
                keys.emplace_back(key["Key"].text());
        }
        return keys;
    };
    for (int turn = 0; turn < 250; ++turn) {
        const auto rekey = json::Object{{"do", "rekey"},
                                        {"id", SHARE_ID},
                                        {"key", "sealed"},
                                        {"kid", fmt::format("key {}", turn)},
                                        {"link", "l"},
                                        {"meta", value(R"({"Name":"n"})")},
                                        {"wrapped", json::Array{}}};
        ASSERT_EQ(post("share", rekey, owner).status, Status::Ok);
        const auto taken = json::Object{{"do", "key"}, {"id", SHARE_ID}, {"key", fmt::format("member's {}", turn)}};
        ASSERT_EQ(post("share", taken, member).status, Status::Ok);
    }
    const auto kept = retired();
    EXPECT_EQ(std::ssize(kept), most_retired_keys);
    EXPECT_THAT(kept, testing::Contains("member's 248")) << "the key before the one in use";
    EXPECT_THAT(kept, testing::Not(testing::Contains("sealed"))) << "the first, which the member joined with";
}

TEST_F(Sharing, AShareEndsWithItsLabel)
{
    share("view");
    const auto shares_after = [&](std::string_view labels) {
        const auto answer = sync(owner, fmt::format(R"("Labels":{{"Updated":1,"Data":[{}]}})", labels));
        return answer["Shares"].at(0)["Id"];
    };
    EXPECT_EQ(shares_after(""), SHARE_ID) << "its label has yet to arrive";
    EXPECT_EQ(shares_after(R"({"Id":1,"Name":"Family"})"), SHARE_ID);
    EXPECT_NE(shares_after(""), SHARE_ID);
    EXPECT_EQ(data(member), nullptr);
    EXPECT_EQ(data(owner)["Title"], "a");
}

TEST_F(Sharing, ADeviceThatReplacesTheAccountDoesNotShareItsOwnLabelOfThatNumber)
{
    share("view");
    const auto replace_with = [&](std::string_view id) {
        auto device = sign_in("ann@example.org");
        sync(device, fmt::format(R"("Replace":true,"Labels":{{"Updated":50,"Data":[{{"Id":1,"Name":"n"}}]}},
            "Items":[{{"Id":"{}","Updated":50,"Data":{{"Title":"b","Label":1}}}}])",
                                 id));
    };
    replace_with("i");
    EXPECT_EQ(data(member)["Title"], "b") << "this device had the shared label itself";
    replace_with("private");
    EXPECT_EQ(data(member, "private"), nullptr);
}

TEST_F(Sharing, ACalendarAddressOpensWithTheLabelsThatThePagesDeriveWith)
{
    share("view");
    // What the pages derive from the secret 0, 1, ..., 15: the address's id and the key that wraps the share key.
    std::string secret(16, '\0');
    for (std::size_t index = 0; index < secret.size(); ++index)
        secret[index] = static_cast<char>(index);
    EXPECT_EQ(base64::encode(crypto::sha256(std::string(calendar_labels::id) + secret)),
              "hUHwKLqsJWVMa42+VMidQEYgOstg2mgRmWy6Sp7IXpY=");
    const auto address_key =
        crypto::Key::from_bytes(base64::decode("IrsZeM8bfJm7K1szEG+Hw7lacFJObB5u5Z//KxqXMP0=").value()).value();
    const auto wrapped = base64::encode(address_key.seal(crypto::Key::random().bytes()));
    const auto feed = json::Object{
        {"id", SHARE_ID}, {"ics", "hUHwKLqsJWVMa42+VMidQEYgOstg2mgRmWy6Sp7IXpY="}, {"wrapped", wrapped}, {"link", "l"}};
    ASSERT_EQ(post("share/ics", feed, owner).status, Status::Ok);

    const auto calendar = [&](std::string_view address_secret) {
        return fetch(fmt::format("/api/ics/{}/{}.ics", owner.account(), base64::encode_url(address_secret)));
    };
    EXPECT_THAT(calendar(secret).content(), ::testing::HasSubstr("X-WR-CALNAME:n"));
    secret.back() = '\x10';
    EXPECT_EQ(calendar(secret).status, Status::NotFound);
}

TEST_F(Sharing, ACalendarAddressIsBuiltAgainOnlyWhenWhatItShowsChangesAndAtMostOnceInAWhile)
{
    share("view");
    sync(owner, R"("Items":[{"Id":"e","Updated":20,"Data":{"Title":"a","Due":"2027-01-20T09:00:00","Label":1}}])");
    const std::string secret(16, 'c');
    const auto path = turn_on_address(SHARE_ID, secret);
    const auto turn_on = [&] { turn_on_address(SHARE_ID, secret); };
    const auto fetch = [&](Validators validators = {}) { return Sharing::fetch(path, validators); };

    const auto first = fetch();
    ASSERT_EQ(first.status, Status::Ok);
    const auto etag = header(first, "ETag");
    const auto last_modified = header(first, "Last-Modified");
    ASSERT_THAT(etag, ::testing::StartsWith("\""));
    EXPECT_EQ(last_modified, "Fri, 15 Jan 2027 08:00:00 GMT");
    const auto among_others = fmt::format("\"other\", W/{}", etag);
    for (const auto& [validators, status] : std::vector<std::pair<Validators, Status>>{
             {{.if_none_match = etag}, Status::NotModified},
             {{.if_none_match = among_others}, Status::NotModified},
             {{.if_none_match = "\"other\""}, Status::Ok},
             {{.if_modified_since = last_modified}, Status::NotModified},
             // An ETag that doesn't match outweighs the date.
             {{.if_none_match = "\"other\"", .if_modified_since = last_modified}, Status::Ok},
         }) {
        const auto answer = fetch(validators);
        EXPECT_EQ(answer.status, status) << validators.if_none_match << " " << validators.if_modified_since;
        EXPECT_EQ(answer.content(), status == Status::Ok ? first.content() : "");
        EXPECT_EQ(header(answer, "ETag"), etag);
    }

    // A change of the owner's items, of the share's key or of the day makes a calendar of its own, but only once in
    // ten seconds: a fetch waits for it meanwhile.
    const auto wait = [&](const std::string& etag, std::int64_t turn = 0) {
        return get({.method = Request::Method::Get, .path = path, .turn = turn, .validators = {.if_none_match = etag}});
    };
    std::int64_t stamp = 20;
    const auto retitle = [&](std::string_view title) {
        sync(owner, fmt::format(R"("Items":[{{"Id":"e","Updated":{},"Data":{{"Title":"{}"}},"Fields":["Title"]}}])",
                                ++stamp, title));
    };
    const std::vector<std::pair<std::string_view, std::function<void()>>> changes{
        {"an item", [&] { retitle("moved"); }},
        {"the key", turn_on},
        {"the day", [&] { clock.advance(std::chrono::hours(24)); }},
    };
    auto last = etag;
    for (const auto& [what, change] : changes) {
        clock.advance(std::chrono::seconds(10));
        change();
        const auto built = fetch({.if_none_match = last});
        EXPECT_EQ(built.status, Status::Ok) << what;
        EXPECT_NE(header(built, "ETag"), last) << what;
        last = header(built, "ETag");
        EXPECT_EQ(fetch({.if_none_match = last}).status, Status::NotModified) << what;

        retitle(fmt::format("after {}", what));
        const auto held = wait(last);
        EXPECT_EQ(held.wait_ms, 10'000) << what;
        clock.advance(std::chrono::seconds(10));
        const auto later = wait(last, held.turn).response;
        EXPECT_EQ(later.status, Status::Ok) << what;
        EXPECT_THAT(later.content(), ::testing::HasSubstr(fmt::format("SUMMARY:after {}", what))) << what;
        last = header(later, "ETag");
    }

    // Only a few wait at once, each holding its connection: the rest are told when to come back, and keep their copy.
    retitle("held");
    std::vector<std::int64_t> turns;
    for (std::size_t fetch = 0; fetch < CalendarBuilds::most_held; ++fetch)
        turns.push_back(wait(last).turn);
    EXPECT_THAT(turns, ::testing::Each(::testing::Gt(0)));
    const auto told = wait(last);
    EXPECT_EQ(told.turn, 0);
    EXPECT_EQ(told.response.status, Status::Busy);
    EXPECT_EQ(header(told.response, "Retry-After"), "10");
    clock.advance(std::chrono::seconds(10));
    for (const auto turn : turns)
        EXPECT_EQ(wait(last, turn).response.status, Status::Ok);
    EXPECT_EQ(wait(last).response.status, Status::Ok) << "those that waited are let go";
}

// A build that outlasts the pause is not begun again meanwhile: each would wait behind the last, one after another,
// and a calendar that always took longer than the pause would have more of them wait for the builder without end.
TEST_F(Sharing, ACalendarAddressIsNotBuiltAgainWhileItsBuildGoesOn)
{
    share("view");
    const auto path = turn_on_address(SHARE_ID, std::string(16, 'c'));
    const Request request{.method = Request::Method::Get, .path = path};
    const auto building = service.handle(request);
    ASSERT_TRUE(building.calendar_job);

    clock.advance(std::chrono::seconds(30));
    sync(owner, R"("Items":[{"Id":"e","Updated":20,"Data":{"Title":"a","Due":"2027-01-20T09:00:00","Label":1}}])");
    const auto meanwhile = service.handle(request);
    EXPECT_FALSE(meanwhile.calendar_job);
    EXPECT_GT(meanwhile.turn, 0) << "waits for it";

    service.keep_calendar(*building.calendar_job, service.build_calendar(*building.calendar_job));
    EXPECT_TRUE(service.handle(request).calendar_job) << "the items changed since it began";
}

// A fetch answered with the calendar of a share stopped while it was built would empty the calendar program's copy,
// alerts and all, where an address no longer shared is answered as such.
TEST_F(Sharing, ACalendarAddressTakenAwayWhileItIsBuiltIsAnsweredAsNoLongerShared)
{
    share("view");
    const std::string secret(16, 'c');
    for (const auto& [what, take_away] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"address turned off",
              [&] {
                  const auto off = json::Object{{"id", SHARE_ID}, {"ics", ""}, {"wrapped", ""}, {"link", ""}};
                  EXPECT_EQ(post("share/ics", off, owner).status, Status::Ok);
              }},
             {"address given anew", [&] { turn_on_address(SHARE_ID, std::string(16, 'd')); }},
             {"share stopped",
              [&] { EXPECT_EQ(post("share/stop", json::Object{{"id", SHARE_ID}}, owner).status, Status::Ok); }},
         }) {
        const auto path = turn_on_address(SHARE_ID, secret);
        clock.advance(std::chrono::seconds(10));
        const auto building = service.handle({.method = Request::Method::Get, .path = path});
        ASSERT_TRUE(building.calendar_job) << what;
        take_away();
        const auto answer =
            service.keep_calendar(*building.calendar_job, service.build_calendar(*building.calendar_job));
        EXPECT_EQ(answer.status, Status::NotFound) << what;
        EXPECT_EQ(answer.content(), R"({"error":"That calendar address isn't shared any more."})") << what;
    }
}

TEST_F(Sharing, TheCalendarAddressesOfOneOwnerAreBuiltAFewTimesInAWhileTogether)
{
    std::vector<std::string> paths;
    for (int label = 1; label <= 5; ++label) {
        const auto id = fmt::format("{:0>22}", label);
        ASSERT_EQ(post("share",
                       value(fmt::format(R"({{"do":"share","id":"{}","label":{},"public":true,"mode":"view",
            "key":"k","kid":"k","link":"l","meta":{{"Name":"n"}}}})",
                                         id, label)),
                       owner)
                      .status,
                  Status::Ok);
        paths.push_back(turn_on_address(id, std::string(16, static_cast<char>('a' + label))));
    }
    std::vector<Status> statuses;
    for (const auto& path : paths)
        statuses.push_back(fetch(path).status);
    EXPECT_THAT(statuses, ::testing::ElementsAre(Status::Ok, Status::Ok, Status::Ok, Status::Ok, Status::Busy));
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(fetch(paths.back()).status, Status::Ok);
}

TEST_F(Sharing, AnExportLinkEndsWhenItsTimeIsUp)
{
    const std::string secret(32, 's');
    const auto made =
        post("export", json::Object{{"text", R"({"TavixExport":1})"}, {"hours", 1}, {"secret", secret}}, owner);
    ASSERT_EQ(made.status, Status::Ok) << made.error();
    const auto download = [&] {
        const auto path = fmt::format("/api/export/{}/{}", owner.account(), secret);
        return service.handle({.method = Request::Method::Get, .path = path}).response;
    };
    EXPECT_EQ(download().body, R"({"TavixExport":1})");

    clock.advance(std::chrono::hours(1));
    EXPECT_EQ(download().status, Status::NotFound);
    EXPECT_EQ(post("exports", json::Object{}, owner).body, json::Array{});
}

TEST_F(Sharing, AnInvitationTakesAnEventThatEndsUpTo400DaysAheadAndEndsAMonthAfterIt)
{
    const std::string id(22, 'v');
    constexpr auto day = std::chrono::days(1);
    // What `send` gives: a month after the event's end.
    const auto expires = [&](std::chrono::days end) { return to_unix_ms(clock.now() + end + 30 * day); };
    const auto invite = [&](std::chrono::days end) {
        return post("invite", json::Object{{"id", id}, {"event", "sealed"}, {"expires", expires(end)}}, owner);
    };
    const auto guest = [&] { return post("guest", json::Object{{"user", owner.account()}, {"id", id}}); };

    EXPECT_EQ(invite(401 * day).error(), "An invitation is its event sealed, till its end at most 400 days ahead.");
    ASSERT_EQ(invite(400 * day).status, Status::Ok);
    EXPECT_EQ(guest().body["event"], "sealed");

    clock.advance(430 * day);
    EXPECT_EQ(guest().status, Status::NotFound);
}

} // namespace
} // namespace tavix::server
