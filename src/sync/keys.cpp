/*
 * Seals an item's texts before they leave and opens those that arrive, with the account's key or a
 * share's. Sealing takes the one key that the item's share or label selects, while opening tries
 * the account's key and then the shares' in turn. The key that fitted is remembered by address, so
 * an opened result is only meaningful beside the object that made it. Both ways of opening also
 * feed one flag for plain text, which stays set once raised.
 */
#include "sync/keys.h"

#include "core/item_json.h"
#include "sync/sealing.h"

#include <algorithm>

namespace tavix::sync {

namespace {

/// Calls `visit` with each of the five members that holds a text.
void for_each_text(json::Object& data, const auto& visit)
{
    for (const auto field : sealed_fields) {
        if (auto* value = data.find(field); value && value->as_string())
            visit(*value);
    }
}

} // namespace

Keys::Keys(const crypto::Key& account, const std::vector<store::ShareKey>& shares)
    : m_account(account)
{
    for (const auto& share : shares) {
        if (const auto key = cipher_from_key(share.key))
            m_shares.push_back({share.id, share.label, *key});
    }
}

std::optional<json::Object> Keys::seal_item(const core::Item& item) const
{
    const auto* key = key_for(item);
    if (!key)
        return std::nullopt;
    auto data = std::move(*core::item_to_json(item).as_object());
    for_each_text(data, [&](json::Value& value) { value = seal_text(*key, value.text()); });
    return data;
}

Keys::Opened Keys::open_item(json::Object& data)
{
    Opened opened;
    for (const auto field : sealed_fields) {
        auto* value = data.find(field);
        if (!value || !value->as_string())
            continue;
        note_if_plain(value->text());
        auto plain = open_text(m_account, value->text());
        const crypto::Key* by = &m_account;
        // Settled before the shares are tried, so a text that only a share's key opens clears it
        // for the whole item.
        opened.own_texts = opened.own_texts && plain;
        for (auto share = m_shares.begin(); !plain && share != m_shares.end(); ++share) {
            plain = open_text(share->key, value->text());
            by = &share->key;
        }
        if (plain) {
            *value = std::move(*plain);
            opened.opened_by.emplace_back(field, by);
        } else if (is_sealed(value->text()))
            opened.unopened.push_back(field);
    }
    return opened;
}

std::vector<std::string> Keys::sealed_otherwise(const core::Item& item, const Opened& opened) const
{
    std::vector<std::string> keys;
    if (item.share)
        return keys;
    const auto* sealing = key_for(item);
    for (const auto& [field, by] : opened.opened_by) {
        // Compares addresses, not key bytes: both point into `m_account` or `m_shares`, which
        // doesn't grow after construction.
        if (by != sealing)
            keys.emplace_back(field);
    }
    return keys;
}

bool Keys::open_name(std::string& name)
{
    note_if_plain(name);
    auto plain = open_text(m_account, name);
    // A name that was never sealed counts as open and stays as it is.
    if (!plain)
        return !is_sealed(name);
    name = std::move(*plain);
    return true;
}

const crypto::Key* Keys::key_for(const core::Item& item) const
{
    // A received item is matched by its share's id alone, an own item by its label; a share
    // without a label matches no own item.
    const auto share = std::ranges::find_if(m_shares, [&](const Share& candidate) {
        return item.share ? candidate.id == *item.share : candidate.label == item.label;
    });
    if (share != m_shares.end())
        return &share->key;
    return item.share ? nullptr : &m_account;
}

void Keys::note_if_plain(std::string_view text)
{
    if (!text.empty() && !text.starts_with(lock_prefix))
        m_met_plain_text = true;
}

} // namespace tavix::sync
