/*
 * Checks how secrets are sealed with a key from the keyring, or from a private file when there is
 * no keyring. Each `run()` makes a new object over the same folder and keyring, as a restart
 * would, so what one run sealed another must open. The tests keep two outcomes apart: an error
 * while the key can't be reached, and a success without a value for bytes that can't be opened.
 */
#include "desktop/sealed_secrets.h"
#include "support/results.h"
#include "support/temp_folder.h"
#include "support/test_keyring.h"

#include <gtest/gtest.h>

namespace tavix::desktop {
namespace {

using test::must;

struct Secret : testing::Test {
    /// The secrets of a new run of the program.
    SealedSecrets run() { return SealedSecrets(folder.path(), std::make_unique<test::TestKeyring>(keyring)); }

    // The folder and the keyring belong to the fixture, so they last from one run to the next.
    test::TempFolder folder;
    test::KeyringContents keyring;
};

TEST_F(Secret, WithoutAKeyringUsesAPrivateKeyFileThatStillServesLater)
{
    keyring.is_present = false;
    const auto bytes = must(run().protect("hunter2"));
    EXPECT_FALSE(bytes.contains("hunter2"));
    using std::filesystem::perms;
    // Nobody but the owner may read or write the key.
    EXPECT_EQ(std::filesystem::status(folder / "secrets.key").permissions(), perms::owner_read | perms::owner_write);

    // A keyring that turns up later must not hide the key file that sealed the older bytes.
    keyring.is_present = true;
    EXPECT_EQ(must(run().unprotect(bytes)), "hunter2");
}

TEST_F(Secret, WaitsForAKeyringThatIsLockedOrAwayAndNeverMakesASecondKey)
{
    const auto bytes = must(run().protect("hunter2"));
    // With a keyring at hand no key file is written.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // One object goes through all the states, so an earlier failure may not stick to it.
    auto secrets = run();
    keyring.is_locked = true;
    // Sealing fails rather than falling back to a new key file, which would leave secrets under
    // two keys.
    EXPECT_FALSE(secrets.protect("other"));
    EXPECT_FALSE(secrets.unprotect(bytes));
    keyring.is_locked = keyring.is_present = false;
    EXPECT_FALSE(secrets.unprotect(bytes));
    keyring.is_present = true;
    EXPECT_EQ(must(secrets.unprotect(bytes)), "hunter2");
}

TEST_F(Secret, GivesNothingForDamagedBytesOrAnotherUsers)
{
    const auto bytes = must(run().protect("hunter2"));
    // Nothing at all, the first byte alone, one byte too many, and a changed first byte.
    for (const auto& damaged : {std::string(), bytes.substr(0, 1), bytes + "x", "?" + bytes.substr(1)})
        EXPECT_EQ(must(run().unprotect(damaged)), std::nullopt);

    // Another key in the keyring, as another user would have.
    keyring.key = crypto::Key::random();
    EXPECT_EQ(must(run().unprotect(bytes)), std::nullopt);
}

} // namespace
} // namespace tavix::desktop
