#include "store/sync_state.h"

#include "store/record_file.h"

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

Result<State> parse_state_in_part(std::string_view text)
{
    const auto members = TRY(members_in_part(text, "sync.json"));
    json::Object readable;
    for (const auto& [key, value] : members) {
        if (json::from_value<State>(json::Object{{key, value}}))
            readable[key] = value;
    }
    auto state = TRY(json::from_value<State>(readable));
    // The session was lost with the file, or the server ended it: the device kept its version then, for the sign-in
    // that goes on where it left off. One signed out from another device kept neither, writing `Token` as null.
    if (state.email && !state.removes_data && (!readable.contains("Token") || (!state.token && state.version > 0)))
        state.awaits_sign_in = true;
    state.version = 0;
    // Every file written here holds both lists, empty or not.
    if (!readable.contains("Dirty") || !readable.contains("Deleted"))
        state.records_lost = true;
    return state;
}

} // namespace tavix::store
