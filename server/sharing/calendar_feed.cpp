// A share as an iCalendar file. The address carries the secret that opens the share's key, so the server can
// read these items only while it answers such a request.

#include "base/base64.h"
#include "base/utf8.h"
#include "core/item_json.h"
#include "ics/writer.h"
#include "server/items/item_table.h"
#include "server/routes.h"
#include "server/sharing/calendar_labels.h"
#include "server/sharing/shares.h"

namespace tavix::server {

namespace {

constexpr std::string_view lock = "\U0001F512";
constexpr std::string_view extension = ".ics";

std::string derive(std::string_view label, std::string_view secret)
{
    return crypto::sha256(std::string(label).append(secret));
}

std::optional<std::string> unwrap(const crypto::Key& key, std::string_view wrapped)
{
    return key.open(base64::decode(wrapped).value_or(""));
}

std::optional<std::string> open_text(const crypto::Key& key, std::string_view text)
{
    if (!text.starts_with(lock))
        return std::string(text);
    const auto plain = unwrap(key, text.substr(lock.size()));
    return plain && utf8::is_valid(*plain) ? plain : std::nullopt;
}

/// Nothing for an item that its owner has not yet sealed with the share's key.
std::optional<core::Item> open_item(const crypto::Key& key, StoredItem stored)
{
    stored.data.erase("Invite");
    for (const auto* field : {"Title", "Description", "Location", "Checklist"}) {
        if (auto* value = stored.data.find(field)) {
            auto plain = open_text(key, value->text());
            if (!plain)
                return std::nullopt;
            *value = *std::move(plain);
        }
    }
    stored.data["Id"] = stored.id;
    auto item = core::item_from_json(std::move(stored.data));
    return item ? std::optional(*std::move(item)) : std::nullopt;
}

} // namespace

Reply calendar_feed(Call& call, std::string_view owner, std::string_view file)
{
    const auto name = file.ends_with(extension) ? file.substr(0, file.size() - extension.size()) : "";
    const auto secret = base64::decode_url(name).value_or("");
    const auto share = call.db.one<Share>("SELECT * FROM shares WHERE owner = ? AND feed_hash = ?", owner,
                                          hash_of(base64::encode(derive(calendar_labels::id, secret))));
    const auto address_key = crypto::Key::from_bytes(derive(calendar_labels::key, secret)).value();
    const auto key = crypto::Key::from_bytes(unwrap(address_key, share ? share->feed_key : "").value_or(""));
    if (!key)
        return refuse("That calendar address isn't shared any more.", Status::NotFound);

    std::vector<core::Item> items;
    for (auto& stored : live_items(call, share->owner)) {
        if (!share->holds(share->owner, stored))
            continue;
        if (auto item = open_item(*key, std::move(stored)))
            items.push_back(*std::move(item));
    }
    return Response("text/calendar; charset=utf-8",
                    ics::write_calendar(open_text(*key, share->name).value_or(""), items, from_unix_ms(call.now)));
}

} // namespace tavix::server
