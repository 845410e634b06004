#include "server/accounts/sessions.h"
#include "server/items/documents.h"
#include "server/items/item_exchange.h"
#include "server/items/item_table.h"
#include "server/routes.h"
#include "server/sharing/membership.h"
#include "server/sharing/share_views.h"

#include <algorithm>
#include <unordered_map>

namespace tavix::server {

namespace {

constexpr std::int64_t default_label = 0;

/// A device sends an item once, and its deletion and removal for good besides. Each change of an item reads and
/// writes it whole, so a request that changed one large item over and over would keep the server from everyone.
constexpr int most_changes_of_an_item = 10;

/// Any text is an item's id: an imported item keeps its own, and refusing one would stop all of the device's syncs.
Outcome<SyncRequest> read_request(Call& call)
{
    constexpr auto malformed = "That isn't a sync.";
    auto request = json::from_value<SyncRequest>(std::exchange(call.body, nullptr));
    if (!request || !has_readable_documents(*request))
        return refuse(malformed);
    std::unordered_map<std::string_view, int> changes_of;
    for (auto& change : request->items) {
        change.data.erase("Id");
        change.data.erase("Updated");
        if ((!change.deleted && change.data.empty()) || ++changes_of[change.id] > most_changes_of_an_item)
            return refuse(malformed);
    }
    return *std::move(request);
}

/// Whether the request has one of the share's items under the share's label.
bool knows_label_of(Call& call, const SyncRequest& request, const Share& share)
{
    return std::ranges::any_of(request.items, [&](const core::ItemChange& change) {
        const auto item =
            change.data.get("Label") == share.label ? find_item(call, share.owner, change.id) : std::nullopt;
        return item && share.holds(share.owner, *item);
    });
}

/// A share names its label only by number. It ends when that label is deleted, or when a device with other labels
/// replaces the account's, or the subscribers would get the items of the next label to have the number.
void stop_shares_of_lost_labels(Call& call, const Account& account, const SyncRequest& request,
                                const LabelIds& labels_before)
{
    const auto labels = stored_label_ids(call);
    const bool is_first_sync = request.version == 0;
    for (const auto& share : shares_owned_by(call, account)) {
        const bool is_deleted = labels_before.contains(share.label) && !labels.contains(share.label);
        const bool is_replaced = request.replace && is_first_sync && !knows_label_of(call, request, share);
        if (share.label != default_label && (is_deleted || is_replaced))
            stop_share(call, share);
    }
}

Reply sync(Call& call)
{
    const auto request = TRY(read_request(call));
    const auto account = own_account(call);
    if (request.key != account.kid)
        return refuse("The account's key changed on another device: unlock sync here.", Status::Locked);

    // A device is ahead only of a server that was put back from a backup. Taking the stored items would undo
    // its later edits, and it would never send what is missing here. Signing in again merges the two sides.
    // Once other devices have synced the server past the versions it lost, only the version this device was given
    // last tells: from a version it never gave, the device would miss the changes made since.
    const auto heard = version_heard(call, account.id);
    if (request.version > version_of(call, account.id) || (heard && request.version > *heard))
        return refuse("Sign in first.", Status::SignedOut);

    const auto labels_before = stored_label_ids(call);
    auto answer = exchange_documents(call, request);
    if (request.labels)
        stop_shares_of_lost_labels(call, account, request, labels_before);
    auto items = exchange_items(call, account, request);
    answer["Items"] = std::move(items.items);
    const auto version = items.up_to.value_or(version_of(call, account.id));
    answer["Version"] = version;
    if (items.up_to)
        answer["More"] = true; // a device without its live connection fetches the next part at once all the same
    note_version_heard(call, account.id, version);
    if (const auto taken = labels_taken(call, account.id))
        answer["LabelsTaken"] = *taken;
    answer["Name"] = account.name;
    answer["Shares"] = share_keys(call, account);
    answer["Invites"] = waiting_keys(call, account);
    return answer;
}

} // namespace

Routes sync_routes()
{
    return {{"sync", {sync}}};
}

} // namespace tavix::server
