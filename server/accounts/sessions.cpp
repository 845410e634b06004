#include "server/accounts/sessions.h"

#include "server/accounts/codes.h"
#include "server/routes.h"

namespace tavix::server {

namespace {

using namespace std::chrono_literals;

constexpr auto longest_silence = std::chrono::days(90);
constexpr auto ticket_life = 10min;

/// Noting every request would make each one wait for the disk.
constexpr std::chrono::milliseconds seen_precision = 1min;

json::Array devices_of(Call& call, std::string_view account)
{
    struct Row {
        std::string id, name, agent;
        std::int64_t made, seen;
    };
    json::Array devices;
    for (const auto& row : call.db.all<Row>("SELECT id, name, agent, made, seen FROM sessions "
                                            "WHERE account = ? AND NOT ended ORDER BY id = ? DESC, seen DESC",
                                            account, call.session.id)) {
        devices.emplace_back(json::Object{{"id", row.id},
                                          {"name", row.name},
                                          {"agent", row.agent},
                                          {"made", row.made},
                                          {"seen", row.seen},
                                          {"country", "XX"},
                                          {"here", row.id == call.session.id}});
    }
    return devices;
}

/// An approval that the session asked for or was giving, which it can no longer finish, goes, so that no other device
/// is asked to approve it or is held back by it.
void drop_approvals_of(Call& call, const std::string& account, std::string_view id)
{
    if (call.db.run("DELETE FROM key_asks WHERE account = ?1 AND ?2 IN (asker, approver)", account, id) > 0)
        call.signal(account, Signal::key_ask);
}

/// `ended` holds when it was ended (a mark of an older server holds 1), so that the oldest marks are the ones to go.
/// A device signed out from another is no longer the person's, as a stolen one isn't: its key is a stranger's again,
/// unless it holds a later session of the account, until it signs in; and its approvals go. The sender's own key stays
/// known: a session that it ends with its own key is one it left behind, say by a sign-in whose answer never came, and
/// that it signs out here or makes room with at the device limit.
void end_session(Call& call, const std::string& account, std::string_view id)
{
    struct Ended {
        std::string key;
        std::int64_t row;
    };
    const auto ended = call.db.one<Ended>("UPDATE sessions SET ended = ? WHERE account = ? AND id = ? AND id != ? "
                                          "AND NOT ended RETURNING key_hash, rowid",
                                          call.now, account, id, call.session.id);
    // A device holds the newest session that it signed in with: one made before is one it left behind.
    if (ended && !ended->key.empty() && ended->key != call.device_key_hash()) {
        call.db.run("DELETE FROM known_devices WHERE account = ?1 AND key_hash = ?2 AND NOT EXISTS "
                    "(SELECT 1 FROM sessions WHERE account = ?1 AND key_hash = ?2 AND NOT ended AND rowid > ?3)",
                    account, ended->key, ended->row);
    }
    if (ended)
        drop_approvals_of(call, account, id);
    call.db.run("DELETE FROM sessions WHERE account = ?1 AND ended AND id NOT IN "
                "(SELECT id FROM sessions WHERE account = ?1 AND ended ORDER BY ended DESC, rowid DESC LIMIT ?2)",
                account, most_ended_sessions);
    call.signal(account);
}

Reply replace_device(Call& call)
{
    const auto payload = redeem_code(call, {Purpose::Ticket, call.text("user")}, call.text("ticket"));
    const auto account = call.db.one<Account>("SELECT * FROM accounts WHERE id = ?", call.text("user"));
    if (!payload || !account)
        return refuse("That sign-in ran out: sign in again.", Status::Forbidden);
    end_session(call, account->id, call.text("id"));
    return sign_in(call, *account, json::from_text<json::Object>(*payload).value());
}

Reply sign_out(Call& call)
{
    drop_approvals_of(call, call.session.account, call.session.id);
    call.db.run("DELETE FROM sessions WHERE id = ?", call.session.id);
    call.signal(call.session.account);
    return {};
}

Reply list(Call& call)
{
    return devices_of(call, call.session.account);
}

Reply rename(Call& call)
{
    call.db.run("UPDATE sessions SET name = ? WHERE account = ? AND id = ?", call.name("name"), call.session.account,
                call.text("id"));
    return list(call);
}

Reply sign_one_out(Call& call)
{
    end_session(call, call.session.account, call.text("id"));
    return list(call);
}

Reply sign_others_out(Call& call)
{
    for (const auto& device : devices_of(call, call.session.account))
        end_session(call, call.session.account, device["id"].text());
    return list(call);
}

} // namespace

Outcome<Session> authenticate(Call& call, std::string_view token)
{
    struct Row {
        std::string id, account;
        std::int64_t seen;
        bool ended;
    };
    const auto row =
        call.db.one<Row>("SELECT id, account, seen, ended FROM sessions WHERE token_hash = ?", hash_of(token));
    if (!row) {
        if (call.db.number("SELECT count(*) FROM ended_of_deleted WHERE token_hash = ?", hash_of(token)) != 0)
            return refuse("Signed out on another device.", Status::SignedOutElsewhere);
        // The token begins with its account's id: a device of a deleted account learns that signing in again won't do.
        const auto account = token.substr(0, token.find('.'));
        if (call.db.number("SELECT count(*) FROM deleted_accounts WHERE id = ?", account) != 0)
            return refuse("The account was deleted.", Status::SignedOut);
        return refuse("Sign in first.", Status::SignedOut);
    }
    if (row->ended)
        return refuse("Signed out on another device.", Status::SignedOutElsewhere);
    if (call.now - row->seen >= seen_precision.count()) {
        call.db.run("UPDATE sessions SET seen = ?, expires = ? WHERE id = ?", call.now, call.after(longest_silence),
                    row->id);
        // A session made before the server kept which key signed it in takes the key that it is used with, so
        // that ending it makes that device a stranger too.
        if (const auto key = call.device_key_hash(); !key.empty()) {
            call.db.run("UPDATE known_devices SET seen = ? WHERE account = ? AND key_hash = ?", call.now, row->account,
                        key);
            call.db.run("UPDATE sessions SET key_hash = ? WHERE id = ? AND key_hash = ''", key, row->id);
        }
    }
    return Session{row->id, row->account};
}

bool is_known_device(Call& call, std::string_view account)
{
    if (!call.session.account.empty() && call.session.account == account)
        return true;
    const auto key = call.device_key_hash();
    return !key.empty() &&
           call.db.number("SELECT count(*) FROM known_devices WHERE account = ? AND key_hash = ?", account, key) != 0;
}

bool is_known_device(Call& call, const std::optional<Account>& account)
{
    const bool is_known = is_known_device(call, account ? std::string_view(account->id) : std::string_view());
    return account && is_known;
}

std::optional<std::int64_t> version_heard(Call& call, const std::string& account)
{
    const auto key = call.device_key_hash();
    if (key.empty())
        return std::nullopt;
    return call.db.one<std::int64_t>(
        "SELECT heard FROM known_devices WHERE account = ? AND key_hash = ? AND heard IS NOT NULL", account, key);
}

void note_version_heard(Call& call, const std::string& account, std::int64_t version)
{
    if (const auto key = call.device_key_hash(); !key.empty())
        call.db.run("UPDATE known_devices SET heard = ? WHERE account = ? AND key_hash = ?", version, account, key);
}

std::optional<std::int64_t> labels_taken(Call& call, const std::string& account)
{
    const auto key = call.device_key_hash();
    if (key.empty())
        return std::nullopt;
    return call.db.one<std::int64_t>("SELECT labels_taken FROM known_devices WHERE account = ? AND key_hash = ? AND "
                                     "labels_taken IS NOT NULL",
                                     account, key);
}

void note_labels_taken(Call& call, const std::string& account, std::int64_t stamp)
{
    if (const auto key = call.device_key_hash(); !key.empty())
        call.db.run("UPDATE known_devices SET labels_taken = ? WHERE account = ? AND key_hash = ?", stamp, account,
                    key);
}

void note_deleted_account(Call& call, const std::string& account)
{
    call.db.run("INSERT OR REPLACE INTO deleted_accounts (id, expires) VALUES (?, ?)", account,
                call.after(longest_silence));
    call.db.run("INSERT OR REPLACE INTO ended_of_deleted (token_hash, expires) "
                "SELECT token_hash, ? FROM sessions WHERE account = ? AND ended",
                call.after(longest_silence), account);
}

void sign_everyone_out(Call& call, const std::string& account)
{
    call.db.run("DELETE FROM sessions WHERE account = ? AND NOT ended", account);
    call.db.run("DELETE FROM codes WHERE purpose = ? AND subject = ?", std::to_underlying(Purpose::Ticket), account);
    call.signal(account);
}

Response sign_in(Call& call, const Account& account, json::Object answer)
{
    if (auto devices = devices_of(call, account.id); std::ssize(devices) >= most_devices) {
        const auto ticket = random_id();
        store_code(call, {Purpose::Ticket, account.id}, ticket, ticket_life, json::to_text(answer));
        return {json::Object{{"user", account.id}, {"ticket", ticket}, {"devices", std::move(devices)}},
                Status::Conflict};
    }

    // However it signed in, by a new account, a reset or a passkey, its device key is then known to the account.
    // A device that signs in again goes on from the version that it was last given, which is kept.
    const auto key = call.own_device_key();
    const auto token = fmt::format("{}.{}{}", account.id, random_id(), random_id());
    call.db.run("INSERT INTO sessions (id, account, token_hash, name, agent, made, seen, expires, key_hash) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                random_id(), account.id, hash_of(token), call.device.name, call.device.agent, call.now, call.now,
                call.after(longest_silence), key);
    call.db.run("INSERT INTO known_devices (account, key_hash, seen, heard) VALUES (?, ?, ?, 0) "
                "ON CONFLICT DO UPDATE SET seen = excluded.seen",
                account.id, key, call.now);
    call.db.run("DELETE FROM known_devices WHERE account = ?1 AND key_hash NOT IN (SELECT key_hash FROM known_devices "
                "WHERE account = ?1 ORDER BY key_hash = ?2 DESC, seen DESC, rowid DESC LIMIT ?3)",
                account.id, key, most_known_devices);
    answer["token"] = token;
    answer["name"] = account.name;
    answer["keys"] = account.keys();
    return answer;
}

Routes session_routes()
{
    return {
        {"replace", {replace_device, Access::Anyone}},
        {"signout", {sign_out}},
        {"sessions/list", {list}},
        {"sessions/rename", {rename}},
        {"sessions/out", {sign_one_out}},
        {"sessions/others", {sign_others_out}},
    };
}

} // namespace tavix::server
