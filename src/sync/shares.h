#pragma once

#include "base/crypto.h"
#include "store/sync_state.h"
#include "sync/protocol.h"

#include <unordered_set>
#include <vector>

namespace tavix::sync {

using Shares = std::vector<store::ShareKey>;

/// The shares of an answer with their keys and names opened. One whose key does not open is left out.
Shares open_shares(const std::vector<ShareIn>& shares, const crypto::Key& account_key);

/// Whether a share of another account has a new key, under which its items have to be fetched again.
bool is_received_share_rekeyed(const Shares& before, const Shares& after);

/// Whether a share's key comes for one of this person's labels (`labels`) though it was made for another share or
/// another label, as it was before or as another share of `after` still has it. Each share gets a key of its own,
/// made anew when it is rekeyed, and the server never moves a share to another label: a server that did would have
/// that label's items sealed under a key that the people on the other label hold.
bool is_key_moved(const Shares& before, const Shares& after, const std::unordered_set<core::LabelId>& labels);

/// Makes the own items of each label that was shared, unshared or rekeyed since `before` wait to be sent again, so
/// that they get the key that applies now, their edits that wait here kept as they are. Says whether there were any.
bool mark_for_resealing(store::State& state, const Shares& before, const std::vector<core::Item>& items);

} // namespace tavix::sync
