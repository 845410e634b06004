// What the authenticator signs is checked by an independent verifier, in tests/account/passkeys.test.ts.

#include "base/files.h"
#include "desktop/dialogs.h"
#include "desktop/sealed_secrets.h"
#include "passkey/authenticator.h"
#include "passkey/site.h"
#include "support/conventions.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>

#include <deque>

namespace tavix::passkey {
namespace {

using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::Not;

/// Types the given PINs, one into each dialog, and cancels the dialogs after them.
class Typist final : public desktop::Dialogs {
public:
    // An empty optional cancels one dialog and lets the next entry answer the dialog after it; an
    // empty queue cancels each one that follows.
    std::deque<std::optional<std::string>> pins;
    std::vector<desktop::PinQuestion> asked;

    std::optional<std::string> ask_pin(std::string_view, const desktop::PinQuestion& question) override
    {
        // The question is recorded before the answer is chosen, so a cancelled dialog is in the
        // list too.
        asked.push_back(question);
        if (pins.empty())
            return std::nullopt;
        auto pin = pins.front();
        pins.pop_front();
        return pin;
    }

    std::optional<files::Path> pick_file_to_open(std::string_view, const std::string&,
                                                 const desktop::FileFilter&) override
    {
        return {};
    }
    std::optional<files::Path> pick_file_to_save(std::string_view, const desktop::FileFilter&,
                                                 const std::string&) override
    {
        return {};
    }
};

class Passkeys : public testing::Test {
protected:
    using Pins = decltype(Typist::pins);

    /// A new one for every call, so that each test also shows what outlives a restart.
    Authenticator authenticator() { return {folder.path(), secrets, typist, clock}; }

    // Replaces the PINs left over from an earlier call, so unused ones can't answer a later
    // dialog. The user's name also serves as the account's id, which forget() is given later.
    Result<Creation> create(const std::string& user, Pins pins, std::vector<Bytes> exclude = {})
    {
        typist.pins = std::move(pins);
        return authenticator().create("profile", {"localhost", "Tavix", to_bytes(user), user, user, to_bytes("{}"),
                                                  std::move(exclude), to_bytes("input")});
    }

    Result<Assertion> get(Pins pins, GetRequest request = {"localhost", to_bytes("{}"), {}, to_bytes("input")})
    {
        typist.pins = std::move(pins);
        return authenticator().get("main", request);
    }

    // Members are built in this order, and secrets takes its path from the folder, so the folder
    // has to come first.
    test::TempFolder folder;
    desktop::SealedSecrets secrets{folder.path()};
    Typist typist;
    ManualClock clock{from_unix_ms(1'800'000'000'000)};
};

TEST_F(Passkeys, GiveOneSecretForEachPasskeyAndInput)
{
    const auto ann = must(create("ann", {"1111"}));
    ASSERT_THAT(ann.secret, testing::Optional(testing::SizeIs(32)));

    // The same passkey and input give the secret that creation already gave; another input gives
    // another, and an empty input gives none.
    EXPECT_EQ(must(get({"1111"})).prf, ann.secret);
    EXPECT_NE(must(get({"1111"}, {"localhost", {}, {}, to_bytes("other")})).prf, ann.secret);
    EXPECT_EQ(must(get({"1111"}, {"localhost", {}, {}, {}})).prf, std::nullopt);
    EXPECT_NE(must(create("bob", {"1111"})).secret, ann.secret);
}

TEST_F(Passkeys, AnswerTheCodesThatThePagesKnow)
{
    // The short PIN brings up a second dialog that names the problem. No PIN is left for it, so it
    // is cancelled and nothing is stored, as the "not_found" below shows.
    EXPECT_EQ(error_of(create("ann", {"123"})), "cancelled");
    EXPECT_EQ(typist.asked.back().problem, "A PIN has at least 4 characters.");
    EXPECT_EQ(error_of(get({"123"})), "not_found");

    const auto id = must(create("ann", {"1111"})).credential_id;
    EXPECT_EQ(error_of(create("ann", {"1111"}, {id})), "exists");
    EXPECT_EQ(error_of(get({})), "cancelled");
    // A known id under another site and an unknown id under the right site get the same answer.
    EXPECT_EQ(error_of(get({"1111"}, {"example.org", {}, {id}, {}})), "not_found");
    EXPECT_EQ(error_of(get({"1111"}, {"localhost", {}, {to_bytes("unknown")}, {}})), "not_found");
}

TEST_F(Passkeys, PauseAfterFiveWrongPinsInARow)
{
    const std::string paused = "failed:too many wrong PINs, try again in 15 minutes";
    must(create("ann", {"1111"}));
    // Four wrong PINs stay below the limit, and the right one then clears the count. Without that,
    // the three wrong PINs below would already reach five.
    must(get({"0", "0", "0", "0", "1111"}));
    EXPECT_EQ(typist.asked.back().problem, "That isn't its PIN.");

    EXPECT_EQ(error_of(get({"0", "0", "0"})), "cancelled");
    // Three wrong PINs from the call before and two here make five. Each call has a new
    // authenticator, so the count must have been stored; the right PIN that follows comes too
    // late.
    EXPECT_EQ(error_of(get({"0", "0", "1111"})), paused);
    EXPECT_EQ(error_of(get({"1111"})), paused);

    clock.advance(Vault::pause);
    // After the pause, one wrong PIN is enough to start the next.
    EXPECT_EQ(error_of(get({"0", "1111"})), paused);
    clock.advance(Vault::pause);
    must(get({"1111"}));
}

TEST_F(Passkeys, TakeNoPinWhoseTryCannotBeCounted)
{
    must(create("ann", {"1111"}));
    // A folder stands where the file passkeys.tmp would be written, so the count can't be stored
    // and even the right PIN is refused.
    must(files::make_folder(folder / "passkeys.tmp" / "in the way"));
    // The system's reason comes in the person's words, as in every other text of theirs.
    const test::Conventions german(Language::German);
    EXPECT_THAT(error_of(get({"1111"})),
                testing::AllOf(testing::StartsWith("failed:"),
                               testing::EndsWith("passkeys.tmp: Das ist ein Ordner, keine Datei")));
}

TEST_F(Passkeys, OfferEachAccountInTurn)
{
    const auto ann = must(create("ann", {"1111"}));
    must(create("bob", {"2222"}));
    // Creating the accounts asked questions as well; without this, at(0) would be one of those.
    typist.asked.clear();

    // The empty entry turns down bob, who is offered first though created last, and "1111" then
    // answers for ann. The cancel button offers another account while one is left.
    EXPECT_EQ(must(get({std::nullopt, "1111"})).credential_id, ann.credential_id);
    EXPECT_THAT(typist.asked.at(0).message, HasSubstr("bob"));
    EXPECT_EQ(typist.asked.at(0).cancel_label, "Another account");
    EXPECT_EQ(typist.asked.at(1).cancel_label, "Cancel");
}

TEST_F(Passkeys, ForgetOnlyThatUsersUnlistedOnes)
{
    const auto ann = must(create("ann", {"1111"}));
    const auto bob = must(create("bob", {"2222"}));

    EXPECT_EQ(authenticator().forget("localhost", to_bytes("bob"), {bob.credential_id}), 0U);
    EXPECT_EQ(authenticator().forget("example.org", to_bytes("bob"), {}), 0U);
    EXPECT_EQ(authenticator().forget("localhost", to_bytes("bob"), {}), 1U);
    // The single PIN goes into the first dialog. Were bob still stored, he would be asked first
    // and ann's PIN would be wrong.
    EXPECT_EQ(must(get({"1111"})).credential_id, ann.credential_id);
}

TEST_F(Passkeys, AreStoredProtected)
{
    must(create("ann@example.org", {"1111"}));
    EXPECT_THAT(must(files::read(folder / "passkeys")), Not(HasSubstr("example.org")));
}

TEST(Site, IsTheHostUnlessThatLiesUnderTheWebDomain)
{
    EXPECT_EQ(site_of("http://localhost:47820", ""), "localhost");
    EXPECT_EQ(site_of("https://sync.example.org", "example.org"), "example.org");
    // The host ends in the letters of the web domain, but no dot divides them, so it doesn't lie
    // under it and stands for itself.
    EXPECT_EQ(site_of("https://badexample.org", "example.org"), "badexample.org");
    EXPECT_EQ(site_of("nonsense", "example.org"), "");
}

} // namespace
} // namespace tavix::passkey
