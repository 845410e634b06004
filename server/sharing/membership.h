#pragma once

#include "server/sharing/shares.h"

/// How people leave shares, and how shares end.
namespace tavix::server {

/// The retired keys that an account keeps, the newest. The owner's devices seal a label's texts anew soon after its
/// key changes, so only the last few are needed; every sync hands out all that are kept, and the owner of a label that
/// the account subscribed to may re-key it as often as they like.
inline constexpr std::int64_t most_retired_keys = 200;

/// Keeps an account's sealed copy of a share key that is no longer in use. A text that was sealed with it
/// just before, by a device that did not know yet, then still opens.
void retire_key(Call& call, const std::string& account, std::string_view sealed_key);

/// Takes a person off the share, and its items out of their account.
void remove_person(Call& call, const Share& share, const Person& person);

/// Removes everyone. The owner's items stay.
void stop_share(Call& call, const Share& share);

/// Stops the account's shares and unsubscribes it from others', which stay on offer to it.
void withdraw_from_shares(Call& call, const Account& account);

/// Tells the devices of everyone in the share to sync.
void signal_share(Call& call, const Share& share);

} // namespace tavix::server
