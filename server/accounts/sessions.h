#pragma once

#include "server/accounts/accounts.h"

namespace tavix::server {

inline constexpr std::int64_t most_devices = 10;

/// A device signed out from another learns it whenever it comes back, however late, and removes what it holds; a
/// device once given a session is known for 90 days. An account keeps the newest of each, far more than one person
/// signs out or signs in with, so that signing in and out again and again doesn't keep its rows for ever.
inline constexpr std::int64_t most_ended_sessions = 100;
inline constexpr std::int64_t most_known_devices = 100;

/// The device that the token signs in.
Outcome<Session> authenticate(Call& call, std::string_view token);

/// Whether the sender is a session of the account, or a device that was given one before (and has not been
/// away for 90 days since). A reset keeps the account's devices known, so that they sign in again first.
bool is_known_device(Call& call, std::string_view account);

/// The same for the account of an address, which may have none. Its devices are looked up alike either way, so that
/// the answer's time tells nothing of whether it has one.
bool is_known_device(Call& call, const std::optional<Account>& account);

/// The version of the last sync answer that the sender was given by this account, when it is known. A device can't
/// be ahead of it but on a server put back from an older copy.
std::optional<std::int64_t> version_heard(Call& call, const std::string& account);
void note_version_heard(Call& call, const std::string& account, std::int64_t version);

/// The stamp of the last labels document that the account took from the sender, when it is known. A device whose
/// answer was lost tells by it that the labels it made went to the account, though renamed elsewhere since: else it
/// would take them for others' that came by the same number, and make them again as labels of their own.
std::optional<std::int64_t> labels_taken(Call& call, const std::string& account);
void note_labels_taken(Call& call, const std::string& account, std::int64_t stamp);

/// Keeps the id of the account about to be deleted, and the marks of its devices signed out from another, for as long
/// as one of its sessions could have lasted: a stolen device signed out before still removes what it holds.
void note_deleted_account(Call& call, const std::string& account);

/// Ends every session of the account, and any sign-in that waits for a device to be signed out. The devices
/// keep what they hold, and sign in again; one that was signed out from another is still told so, and removes it.
void sign_everyone_out(Call& call, const std::string& account);

/// Signs the sender in, and adds the token and the account's name and key to `answer`. At the limit of
/// devices it answers with a ticket instead, which finishes the sign-in once one of them is signed out.
Response sign_in(Call& call, const Account& account, json::Object answer = {});

} // namespace tavix::server
