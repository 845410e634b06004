#pragma once

#include "server/accounts/accounts.h"

/// What an account is told of the shares that it owns, has joined or is offered.
namespace tavix::server {

/// The share list of the Settings window, for the sender.
Reply share_list(Call& call);

/// The "Shares" of a sync answer: the keys that open and seal the account's shared items.
json::Array share_keys(Call& call, const Account& account);

/// The "Invites" of a sync answer: the key work that waits for the account's pages. Offers and new keys for them to
/// take, and people listed on its own shares whom they can now hand the share key.
std::int64_t waiting_keys(Call& call, const Account& account);

} // namespace tavix::server
