#include "server/items/documents.h"
#include "server/items/item_exchange.h"
#include "server/items/item_table.h"
#include "server/routes.h"
#include "server/sharing/share_views.h"

namespace tavix::server {

namespace {

constexpr std::size_t longest_id = 200;

Outcome<SyncRequest> read_request(Call& call)
{
    constexpr auto malformed = "That isn't a sync.";
    auto request = json::from_value<SyncRequest>(std::exchange(call.body, nullptr));
    if (!request || !has_readable_documents(*request))
        return refuse(malformed);
    for (auto& change : request->items) {
        change.data.erase("Id");
        change.data.erase("Updated");
        if (change.id.empty() || change.id.size() > longest_id || (!change.deleted && change.data.empty()))
            return refuse(malformed);
    }
    return *std::move(request);
}

Reply sync(Call& call)
{
    auto request = TRY(read_request(call));
    const auto account = own_account(call);
    if (request.key != account.kid)
        return refuse("The account's key changed on another device: unlock sync here.", Status::Locked);

    // A device is ahead only of a server that was put back from a backup. It then needs everything.
    if (request.version > version_of(call, account.id))
        request.version = 0;

    auto answer = exchange_documents(call, request);
    answer["Items"] = exchange_items(call, account, request);
    answer["Version"] = version_of(call, account.id);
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
