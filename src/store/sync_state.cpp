#include "store/sync_state.h"

#include <algorithm>
#include <iterator>

namespace tavix::store {

std::vector<ShareKey> State::received_shares() const
{
    std::vector<ShareKey> received;
    std::ranges::copy_if(shares, std::back_inserter(received), &ShareKey::is_received);
    return received;
}

const ShareKey* State::find_share_key(std::string_view share_id) const
{
    const auto found = std::ranges::find_if(
        shares, [&](const ShareKey& share) { return share.is_received() && share.id == share_id; });
    return found == shares.end() ? nullptr : &*found;
}

bool State::share_alerts_off(const core::Item& item) const
{
    const auto* share = item.share ? find_share_key(*item.share) : nullptr;
    return share && !share->alerts;
}

} // namespace tavix::store
