/*
 * Keeps items in SQL rows, one for each account and id, with an item's data and stamps as JSON
 * text. store_item writes a row with the account's version that next_version gives, and the lists
 * compare that number with the version a caller names to find what changed. Writing needs a Call,
 * which remembers the accounts its request has raised, while the lists of whole items also work on
 * a bare Database.
 */
#include "server/items/item_table.h"

namespace tavix::server {

namespace {

// The table's seventh column, the version, has no field here, as a StoredItem doesn't carry it.
struct Row {
    std::string account, id;
    int state;
    std::int64_t updated;
    std::string data, stamps;
};

// The state is the number that store_item wrote, so a new order of State's values would change
// what stored rows mean.
StoredItem item_of(const Row& row)
{
    return {
        .id = row.id,
        .state = static_cast<StoredItem::State>(row.state),
        .updated = row.updated,
        .data = json::from_text<json::Object>(row.data).value(),
        .stamps = json::from_text<Stamps>(row.stamps).value(),
    };
}

} // namespace

std::int64_t version_of(Call& call, const std::string& account)
{
    return call.db.number("SELECT version FROM accounts WHERE id = ?", account);
}

std::int64_t next_version(Call& call, const std::string& account)
{
    // One step for each request is enough, since a device sees all of a request's changes or none.
    if (call.versioned.insert(account).second) {
        // With the account at 7, a request that stores three items writes 8 for all three, as the
        // insert above succeeds once.
        call.db.run("UPDATE accounts SET version = version + 1 WHERE id = ?", account);
        call.signal(account);
    }
    return version_of(call, account);
}

std::optional<StoredItem> find_item(Call& call, const std::string& account, std::string_view id)
{
    const auto row = call.db.one<Row>("SELECT * FROM items WHERE account = ? AND id = ?", account, id);
    return row ? std::optional(item_of(*row)) : std::nullopt;
}

void store_item(Call& call, const std::string& account, const StoredItem& item)
{
    // An update keeps the row and its rowid, so a changed item holds its place in the order of
    // items_since. Replacing the row could move it to the end.
    call.db.run("INSERT INTO items VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                "ON CONFLICT DO UPDATE SET state = ?3, updated = ?4, data = ?5, stamps = ?6, version = ?7",
                account, item.id, std::to_underlying(item.state), item.updated, json::to_text(item.data),
                json::to_text(item.stamps), next_version(call, account));
}

std::vector<StoredItem> items_since(Call& call, const std::string& account, std::int64_t version)
{
    return items_since(call.db, account, version);
}

std::vector<StoredItem> items_since(Database& db, const std::string& account, std::int64_t version)
{
    std::vector<StoredItem> items;
    for (const auto& row :
         db.all<Row>("SELECT * FROM items WHERE account = ? AND version > ? ORDER BY rowid", account, version))
        items.push_back(item_of(row));
    return items;
}

std::vector<StoredItem> live_items(Call& call, const std::string& account)
{
    return live_items(call.db, account);
}

std::vector<StoredItem> live_items(Database& db, const std::string& account)
{
    auto items = items_since(db, account, 0);
    std::erase_if(items, [](const StoredItem& item) { return !item.is_live(); });
    return items;
}

std::unordered_map<std::string, std::int64_t> versions_since(Call& call, const std::string& account,
                                                             std::int64_t version)
{
    // Two columns are enough, which spares parsing the data and stamps of each item.
    struct Row {
        std::string id;
        std::int64_t version;
    };
    std::unordered_map<std::string, std::int64_t> versions;
    for (auto& row :
         call.db.all<Row>("SELECT id, version FROM items WHERE account = ? AND version > ?", account, version))
        versions.emplace(std::move(row.id), row.version);
    return versions;
}

void note_old_key(Call& call, const std::string& account)
{
    for (auto& item : items_since(call, account, 0)) {
        if (!item.received_from().empty())
            continue;
        (item.is_live() ? item.stamps.old_key : item.stamps.before_new_key) = true;
        // Writes the stamps alone: store_item would raise the version and signal the account's
        // devices.
        call.db.run("UPDATE items SET stamps = ? WHERE account = ? AND id = ?", json::to_text(item.stamps), account,
                    item.id);
    }
}

} // namespace tavix::server
