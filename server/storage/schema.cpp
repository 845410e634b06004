/*
 * Creates the server's tables, brings older data up to the current version, and sweeps out rows
 * that have run out. A version number kept in the database says which steps it still needs: a new
 * file gets the version 1 tables and then each upgrade in turn, so new and old files end up with
 * the same columns. Rows that reference an account or a session are deleted with it, which needs
 * foreign_keys on, as Database sets it. prepare_tables must run before forget_expired, which
 * deletes from tables that the upgrades add.
 */
#include "server/storage/schema.h"

#include "server/storage/database.h"

#include <algorithm>
#include <array>

namespace tavix::server {

namespace {

// Times are Unix milliseconds. An empty text stands for "none". "Sealed" and "wrapped" values are
// encrypted by the clients with keys that the server never has.
constexpr auto tables = R"sql(
CREATE TABLE accounts (
    id            TEXT PRIMARY KEY,
    email         TEXT NOT NULL UNIQUE,       -- in lower case
    name          TEXT NOT NULL,
    verifier_hash TEXT NOT NULL,
    kid           TEXT NOT NULL,              -- the id of the account key
    wrapped       TEXT NOT NULL,              -- that key under the password
    rwrapped      TEXT NOT NULL,              -- and under the recovery code
    recovery_hash TEXT NOT NULL,
    public_key    TEXT NOT NULL DEFAULT '',   -- the pair that share keys are wrapped to
    private_key   TEXT NOT NULL DEFAULT '',   -- sealed
    version       INTEGER NOT NULL DEFAULT 0  -- counts the changes to its items and documents
) STRICT;

CREATE TABLE sessions (
    id         TEXT PRIMARY KEY,
    account    TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    token_hash TEXT NOT NULL UNIQUE,
    name       TEXT NOT NULL,
    agent      TEXT NOT NULL,
    made       INTEGER NOT NULL,
    seen       INTEGER NOT NULL,
    expires    INTEGER NOT NULL,
    ended      INTEGER NOT NULL DEFAULT 0     -- when another device ended it; kept so that this one learns of it
) STRICT;

CREATE TABLE codes (
    purpose INTEGER NOT NULL,
    subject TEXT NOT NULL,
    hash    TEXT NOT NULL,
    payload TEXT NOT NULL,
    made    INTEGER NOT NULL,
    expires INTEGER NOT NULL,
    PRIMARY KEY (purpose, subject)
) STRICT;

CREATE TABLE two_step (
    account   TEXT PRIMARY KEY REFERENCES accounts ON DELETE CASCADE,
    secret    TEXT NOT NULL,                  -- under the server's key
    active    INTEGER NOT NULL DEFAULT 0,
    last_step INTEGER NOT NULL DEFAULT 0
) STRICT;

CREATE TABLE passkeys (
    id         TEXT PRIMARY KEY,
    account    TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    public_key TEXT NOT NULL,
    site       TEXT NOT NULL,
    aaguid     TEXT NOT NULL,
    device     TEXT NOT NULL,
    made       INTEGER NOT NULL,
    counter    INTEGER NOT NULL,
    used       INTEGER NOT NULL DEFAULT 0,
    name       TEXT NOT NULL DEFAULT '',
    kid        TEXT NOT NULL DEFAULT '',
    wrapped    TEXT NOT NULL DEFAULT ''       -- the account key under the passkey's secret
) STRICT;

CREATE TABLE key_asks (
    account  TEXT PRIMARY KEY REFERENCES accounts ON DELETE CASCADE,
    id       TEXT NOT NULL,
    asker    TEXT NOT NULL REFERENCES sessions ON DELETE CASCADE,
    made     INTEGER NOT NULL,
    expires  INTEGER NOT NULL,
    pledge   TEXT NOT NULL,
    approver TEXT NOT NULL DEFAULT '',
    a        TEXT NOT NULL DEFAULT '',
    na       TEXT NOT NULL DEFAULT '',
    b        TEXT NOT NULL DEFAULT '',
    nb       TEXT NOT NULL DEFAULT '',
    sealed   TEXT NOT NULL DEFAULT ''
) STRICT;

CREATE TABLE reset_notes (
    reader TEXT NOT NULL REFERENCES sessions ON DELETE CASCADE,
    made   INTEGER NOT NULL,
    name   TEXT NOT NULL,
    agent  TEXT NOT NULL
) STRICT;

CREATE TABLE items (
    account TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    id      TEXT NOT NULL,
    state   INTEGER NOT NULL,
    updated INTEGER NOT NULL,
    data    TEXT NOT NULL,
    stamps  TEXT NOT NULL,
    version INTEGER NOT NULL,
    PRIMARY KEY (account, id)
) STRICT;
CREATE INDEX items_by_version ON items (account, version);

CREATE TABLE documents (
    account TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    name    TEXT NOT NULL,
    updated INTEGER NOT NULL,
    data    TEXT NOT NULL,
    version INTEGER NOT NULL,
    PRIMARY KEY (account, name)
) STRICT;

CREATE TABLE shares (
    id           TEXT PRIMARY KEY,
    owner        TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    label        INTEGER NOT NULL,
    public       INTEGER NOT NULL,
    mode         TEXT NOT NULL,
    key          TEXT NOT NULL,               -- sealed with the owner's account key
    kid          TEXT NOT NULL,
    link         TEXT NOT NULL,               -- sealed
    name         TEXT NOT NULL,               -- sealed
    color        TEXT NOT NULL,
    feed_hash    TEXT NOT NULL DEFAULT '',    -- finds the share from its calendar address
    feed_key     TEXT NOT NULL DEFAULT '',    -- the share key under that address's secret
    feed_link    TEXT NOT NULL DEFAULT '',    -- sealed
    UNIQUE (owner, label)
) STRICT;

CREATE TABLE people (
    share   TEXT NOT NULL REFERENCES shares ON DELETE CASCADE,
    email   TEXT NOT NULL,                    -- there may be no account for it yet
    wrapped TEXT NOT NULL DEFAULT '',         -- the share key under their public key
    key     TEXT NOT NULL DEFAULT '',         -- their own sealed copy, once they have joined
    rekey   INTEGER NOT NULL DEFAULT 0,
    alerts  INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (share, email)
) STRICT;
CREATE INDEX people_by_email ON people (email);

CREATE TABLE retired_keys (
    account TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    key     TEXT NOT NULL,                    -- sealed with the account key
    PRIMARY KEY (account, key)
) STRICT;

CREATE TABLE invitations (
    account TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    id      TEXT NOT NULL,
    event   TEXT NOT NULL,                    -- sealed
    expires INTEGER NOT NULL,
    PRIMARY KEY (account, id)
) STRICT;

CREATE TABLE replies (
    account    TEXT NOT NULL,
    invitation TEXT NOT NULL,
    guest_hash TEXT NOT NULL,
    reply      TEXT NOT NULL,                 -- sealed
    made       INTEGER NOT NULL,
    PRIMARY KEY (account, invitation, guest_hash),
    FOREIGN KEY (account, invitation) REFERENCES invitations ON DELETE CASCADE
) STRICT;

CREATE TABLE exports (
    id           TEXT PRIMARY KEY,
    account      TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    secret_hash  TEXT NOT NULL,
    code         TEXT NOT NULL,               -- the link, sealed
    note         TEXT NOT NULL,
    has_password INTEGER NOT NULL,
    expires      INTEGER NOT NULL,
    envelope     TEXT NOT NULL
) STRICT;
)sql";

/// What each later version adds to the one before, from version 2 on.
constexpr std::array upgrades = {
    R"sql(
CREATE TABLE known_devices (               -- each device key that was given a session of the account
    account  TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
    key_hash TEXT NOT NULL,
    seen     INTEGER NOT NULL,                -- its last sign-in
    PRIMARY KEY (account, key_hash)
) STRICT;
)sql",
    R"sql(
-- The version of the last sync answer that the device was given. None was kept for a device known before.
ALTER TABLE known_devices ADD COLUMN heard INTEGER;
)sql",
    R"sql(
CREATE TABLE deleted_accounts (            -- kept while their devices could still sync, to tell them why they can't
    id      TEXT PRIMARY KEY,
    expires INTEGER NOT NULL
) STRICT;
)sql",
    R"sql(
-- Marks the offer to each person, the same through re-keys: the key wrapped for them changes with each.
ALTER TABLE people ADD COLUMN offer TEXT NOT NULL DEFAULT '';
UPDATE people SET offer = lower(hex(randomblob(16)));
-- Its owner took someone off it, and none of the owner's devices has given it a new key since.
ALTER TABLE shares ADD COLUMN rekey_due INTEGER NOT NULL DEFAULT 0;
)sql",
    R"sql(
-- The hash of the device key that signed the session in, which ending it makes a stranger again. None was kept for a
-- session made before.
ALTER TABLE sessions ADD COLUMN key_hash TEXT NOT NULL DEFAULT '';
)sql",
    R"sql(
CREATE TABLE ended_of_deleted (            -- the sessions that another device ended, of an account deleted since: their
    token_hash TEXT PRIMARY KEY,           -- devices are still told so, and remove what they hold
    expires    INTEGER NOT NULL
) STRICT;
)sql",
    R"sql(
-- The stamp of the last labels document that the device sent and the account took.
ALTER TABLE known_devices ADD COLUMN labels_taken INTEGER;
)sql",
};

// Version 1 is `tables` alone and each entry of `upgrades` adds one, so the seven entries make
// this 8. A new entry at the end raises it by itself. Removing or reordering entries would make
// files that already have a number skip a change or repeat one.
constexpr auto schema_version = static_cast<std::int64_t>(1 + upgrades.size());

/// Every request first sweeps out what has run out (a session taking its notes and asks with it), every sign-in
/// lists the account's sessions, and every sync and list of shares reads the labels offered to the person: without
/// these, each would read whole tables, and a stranger who asks for codes or makes accounts by the thousand, or lists
/// someone's address on labels by the hundred thousand (which anyone may do, offering none), would slow every request
/// down with them. They change nothing that is stored, so a
/// server of any version may find them, and they are made at each start rather than by an upgrade.
constexpr auto lookup_indexes = R"sql(
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (account);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions (expires);
CREATE INDEX IF NOT EXISTS known_devices_by_seen ON known_devices (seen);
CREATE INDEX IF NOT EXISTS codes_by_expiry ON codes (expires);
CREATE INDEX IF NOT EXISTS key_asks_by_expiry ON key_asks (expires);
CREATE INDEX IF NOT EXISTS key_asks_by_asker ON key_asks (asker);
CREATE INDEX IF NOT EXISTS reset_notes_by_reader ON reset_notes (reader);
CREATE INDEX IF NOT EXISTS invitations_by_expiry ON invitations (expires);
CREATE INDEX IF NOT EXISTS exports_by_expiry ON exports (expires);
CREATE INDEX IF NOT EXISTS deleted_accounts_by_expiry ON deleted_accounts (expires);
CREATE INDEX IF NOT EXISTS ended_of_deleted_by_expiry ON ended_of_deleted (expires);
CREATE INDEX IF NOT EXISTS people_offered_or_joined ON people (email) WHERE wrapped != '' OR key != '';
)sql";

/// How long a device stays known without signing in or syncing.
constexpr std::int64_t known_device_ms = 90LL * 24 * 60 * 60 * 1000;

} // namespace

// Takes a new file, an older one or a current one. On a current file it runs no upgrade, writes
// the same version number again and adds just the indexes that are not there yet. When a step
// fails or the version is too high, it throws StorageFailure and leaves the data as it was.
void prepare_tables(Database& database)
{
    // SQLite rolls back table changes like row changes, so a failure or a crash halfway leaves the
    // old tables with the old version number. The write lock is taken before the version is read,
    // so a second process that starts on the same file waits, then reads the new number and does
    // not upgrade again.
    Transaction transaction(database);
    // SQLite gives 0 for a file in which this number was never set, which tells a new file from
    // one of version 1.
    const auto found = database.number("PRAGMA user_version");
    // This code does not know what a later version changed, so it stops before it writes anything.
    // With schema_version at 8, a file at 9 is turned away and one at 8 goes on.
    if (found > schema_version)
        throw StorageFailure("the data was written by a newer server");
    // `tables` stays as it was in version 1. A column added there would never reach files made
    // earlier, and an upgrade that added it for them would fail on a new file, which would have it
    // already. Changes belong at the end of `upgrades`.
    if (found == 0)
        database.script(tables);
    // The entry at index version - 1 leads from that version to the next. A file at 5 runs indexes
    // 4, 5 and 6, which add sessions.key_hash, ended_of_deleted and known_devices.labels_taken. A
    // new file has 0, which max lifts to 1, so it runs all seven from index 0. ADD COLUMN puts a
    // column last in its table, so a member for it in Share or Person, which are filled by
    // position, goes last too.
    for (auto version = std::max<std::int64_t>(found, 1); version < schema_version; ++version)
        database.script(upgrades.at(static_cast<std::size_t>(version - 1)));
    database.run(fmt::format("PRAGMA user_version = {}", schema_version));
    // These come after the upgrades, since some are on tables that only the upgrades create, such
    // as known_devices and ended_of_deleted.
    database.script(lookup_indexes);
    // Other connections see all of the changes from here on, and none of them before.
    transaction.commit();
}

// Takes `now` in Unix milliseconds, and a row that expires exactly then goes too. It opens no
// transaction, so unless the caller has one open, each DELETE is committed by itself.
void forget_expired(Database& database, std::int64_t now)
{
    // A session that another device ended has a nonzero `ended` and stays past its expiry, so that
    // its device can still learn of it. Deleting the others also deletes the key_asks that they
    // made and the reset_notes that they were to read.
    database.run("DELETE FROM sessions WHERE expires <= ? AND NOT ended", now);
    // This table stores when a device was last seen, not when it expires, so the limit is worked
    // out here. The 90 days are 7,776,000,000 ms, and a device last seen exactly that long ago is
    // forgotten.
    database.run("DELETE FROM known_devices WHERE seen <= ?", now - known_device_ms);
    // Each of these tables has an `expires` column, which any table added to the list needs as
    // well. A table name can't be a bound parameter and is formatted into the SQL, so only fixed
    // names belong here. Deleting an invitation also deletes its replies.
    for (const auto* table : {"codes", "key_asks", "invitations", "exports", "deleted_accounts", "ended_of_deleted"})
        database.run(fmt::format("DELETE FROM {} WHERE expires <= ?", table), now);
}

} // namespace tavix::server
