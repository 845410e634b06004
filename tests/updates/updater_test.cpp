#include "base/base64.h"
#include "base/files.h"
#include "support/child_process.h"
#include "support/rig.h"
#include "support/web_server.h"
#include "updates/signature.h"
#include "updates/updater.h"

#include <gmock/gmock.h>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Release, IsNewerByPrecedenceOrAsALaterBuild)
{
    const auto is_newer = [](std::string_view version, std::string_view running, const json::Value& published = {}) {
        const json::Object manifest{{"version", version}, {"published", published}, {"url", ""}, {"signature", ""}};
        const auto installed = Instant(std::chrono::sys_days(std::chrono::year(2026) / 3 / 1));
        return is_newer_release(must(updates::parse_manifest(json::to_text(manifest))),
                                updates::parse_version(running).value(), installed);
    };
    // Sorted from lowest to highest, so an entry must beat exactly those before it and not itself.
    // Numeric pre-release parts compare as numbers (2 before 10) and rank below words, and a
    // leading "v" is accepted.
    const std::vector ascending{"1.1.0-2", "1.1.0-10", "1.1.0-beta", "1.1.0-beta.1",
                                "1.1.0",   "v1.1.1",   "1.10.0",     "2.0.0"};
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(is_newer(ascending[i], ascending[j]), i > j) << ascending[i] << " over " << ascending[j];
    }
    EXPECT_TRUE(is_newer("1.1.0+b", "1.1.0+a", "2026-03-01T00:00:01Z"));
    // With the offset removed this is 00:00:00.5Z, half a second after the install time, and it
    // still doesn't count as later; the full second above does.
    EXPECT_FALSE(is_newer("1.1.0+b", "1.1.0+a", "2026-03-01T01:00:00.5+01:00"));
    EXPECT_FALSE(is_newer("1.1.0+a", "1.1.0+a", "2027-01-01T00:00:00Z"));
    // Without a publish date, a different build of an equal version can't be ordered, so it isn't
    // newer.
    EXPECT_FALSE(is_newer("1.1.0+b", "1.1.0+a"));
    for (const auto* version : {"1.1", "1.1.x", "1.1.0-", "1.1.0+", ""})
        EXPECT_FALSE(updates::parse_version(version)) << version;
}

/// A key pair of the real minisign.
class Signer {
public:
    // -W creates the key without a password, so neither this call nor later signing stops at a
    // prompt.
    Signer() { run({"minisign", "-G", "-W", "-p", m_folder / "public", "-s", m_folder / "secret"}); }

    std::string public_key() const { return base64::encode(must(files::read(m_folder / "public"))); }

    // Each call overwrites the same package and signature files in the folder. The mode "-Sl"
    // selects minisign's legacy format, which signs the bytes themselves rather than their hash.
    std::string sign(std::string_view package, const std::string& mode = "-S") const
    {
        must(files::write(m_folder / "package", package));
        run({"minisign", mode, "-s", m_folder / "secret", "-m", m_folder / "package", "-t", "release"});
        return base64::encode(must(files::read(m_folder / "package.minisig")));
    }

private:
    // ASSERT_TRUE needs a function returning void, which rules out using it directly in the
    // constructor or sign(). A failure leaves only this function, and the caller carries on.
    static void run(std::vector<std::string> command) { ASSERT_TRUE(ChildProcess(std::move(command)).succeeds()); }

    TempFolder m_folder;
};

TEST(Signature, HoldsOnlyForTheSignedBytesAndTheRightKey)
{
    const Signer signer;
    const auto key = signer.public_key();
    for (const auto* mode : {"-S", "-Sl"}) {
        const auto signature = signer.sign("new program", mode);
        must(updates::verify_signature("new program", signature, key));
        EXPECT_FALSE(updates::verify_signature("new pr0gram", signature, key));
        EXPECT_FALSE(updates::verify_signature("new progra", signature, key));
        EXPECT_FALSE(updates::verify_signature("new program", signature, Signer().public_key()));
        EXPECT_FALSE(updates::verify_signature("new program", signature, ""));

        const auto file = base64::decode(signature).value();
        // Starts at the first line break because minisign's opening comment line isn't covered by
        // any signature. From there, each position but the last byte is tried both with its lowest
        // bit flipped and as the point where the file is cut off.
        for (auto position = file.find('\n'); position + 1 < file.size(); ++position) {
            auto changed = file;
            changed[position] ^= 1;
            EXPECT_FALSE(updates::verify_signature("new program", base64::encode(changed), key)) << position;
            EXPECT_FALSE(updates::verify_signature("new program", base64::encode(file.substr(0, position)), key));
        }
    }
}

// The members above updater must stay declared before it, since its initializer uses them.
struct Updater : testing::Test {
    Updater() { must(files::replace(program(), "old program", std::filesystem::perms::owner_all)); }

    std::filesystem::path program() { return rig.desktop().process.program; }

    void publish(const std::string& signature, const std::string& url)
    {
        server.serve("/latest.json",
                     json::to_text(json::Object{{"version", "1.2.0"}, {"url", url}, {"signature", signature}}));
        server.serve("/tavix", "new program");
    }

    std::vector<std::string> requests_after(std::chrono::minutes wait)
    {
        // Time has to move before the tick, which decides by the clock; settling then lets the
        // started work finish before the requests are collected.
        rig.advance(wait);
        updater.tick();
        rig.settle();
        return server.take_requests();
    }

    Rig rig;
    WebServer server;
    Signer signer;
    bool window_visible = false;
    updates::Updater updater{{"1.1.0+aaaaaaa", server.url("/latest.json"), signer.public_key()},
                             rig.clock(),
                             rig.store(),
                             rig.context().desktop,
                             [this] { return window_visible; }};
};

TEST_F(Updater, InstallsASignedReleaseOnceNoWindowIsOnScreen)
{
    EXPECT_EQ(requests_after(1min).size(), 1U);
    publish(signer.sign("new program"), server.url("/tavix"));
    // Checks are six hours apart: 359 minutes after the first one is still too early, and the next
    // minute makes it 360.
    EXPECT_THAT(requests_after(359min), IsEmpty());

    window_visible = true;
    EXPECT_THAT(requests_after(1min), ElementsAre(HasSubstr("/latest.json"), HasSubstr("/tavix")));
    // The release is already downloaded and waits for the window to go, so even a passed check
    // time causes no request.
    EXPECT_THAT(requests_after(7h), IsEmpty());
    EXPECT_EQ(must(files::read(program())), "old program");

    window_visible = false;
    requests_after(1min);
    EXPECT_EQ(must(files::read(program())), "new program");
    EXPECT_EQ(std::filesystem::status(program()).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(rig.desktop().process.successors, 1);
    EXPECT_EQ(rig.desktop().loop.exit_code(), 0);
}

TEST_F(Updater, RefusesAForeignReleaseAtTheSecondTryAndLeavesItToTheUser)
{
    // A fresh Signer has its own key pair, so this signature is well formed but doesn't match the
    // key given to the updater.
    publish(Signer().sign("new program"), server.url("/tavix"));
    requests_after(1min);
    EXPECT_EQ(error_of(updater.open_update()), "no update to download");

    requests_after(1min);
    EXPECT_TRUE(updater.update_refused());
    // The next check reads the manifest but doesn't fetch the refused package again, and the user
    // isn't notified twice.
    EXPECT_THAT(requests_after(6h), ElementsAre(HasSubstr("/latest.json")));
    EXPECT_EQ(rig.desktop().notifier.shown.size(), 1U);
    EXPECT_EQ(must(files::read(program())), "old program");

    must(updater.open_update());
    EXPECT_THAT(rig.desktop().opener.opened, ElementsAre(server.url("/tavix")));
}

TEST_F(Updater, OpensNoAddressOfAnotherOrigin)
{
    WebServer elsewhere;
    elsewhere.serve("/tavix", "tampered program");
    publish(signer.sign("new program"), elsewhere.url("/tavix"));
    requests_after(1min);
    requests_after(1min);
    EXPECT_EQ(error_of(updater.open_update()), "That isn't a web address.");
    EXPECT_EQ(must(files::read(program())), "old program");
}

TEST_F(Updater, NeverAsksWithoutAKey)
{
    // The fixture's own updater is never ticked here, so a request could only come from this one.
    updates::Updater({"1.1.0", server.url("/latest.json"), ""}, rig.clock(), rig.store(), rig.context().desktop, {})
        .tick();
    EXPECT_THAT(server.take_requests(), IsEmpty());
}

} // namespace
} // namespace tavix::test
