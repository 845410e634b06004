/*
 * Merges settings key by key in both directions: outward over the account's last document, inward
 * over this device's settings. Both skip the keys listed in `own`, so each side keeps its value of
 * those.
 */
#include "sync/account_settings.h"

#include "base/json.h"

#include <algorithm>

namespace tavix::sync {

namespace {

// A key missing from the source is erased from the target, so that an absent value carries over
// instead of leaving a stale one.
void copy_key(std::string_view key, const json::Object& source, json::Object& target)
{
    if (const auto* value = source.find(key))
        target[key] = *value;
    else
        target.erase(key);
}

bool follows_account(const store::Settings& settings, std::string_view key)
{
    return std::ranges::find(settings.own, key) == settings.own.end();
}

} // namespace

json::Object settings_document(const store::Settings& settings, const std::optional<std::string>& last_synced)
{
    const auto here = store::settings_to_json(settings);
    const auto account = json::from_text<json::Object>(last_synced.value_or(""));

    auto document = account.value_or(json::Object{});
    for (const auto key : store::account_keys) {
        // With no readable document to start from, the device's own keys go in too, as there is no
        // account value to keep.
        if (!account || follows_account(settings, key))
            copy_key(key, here, document);
    }
    return document;
}

Result<store::Settings> with_account_settings(const store::Settings& settings, const json::Value& document)
{
    const auto account = TRY(json::from_value<json::Object>(document));
    // Starting from the settings here keeps the own keys, and whatever else isn't an account key,
    // out of the document's reach.
    auto merged = store::settings_to_json(settings);
    for (const auto key : store::account_keys) {
        if (follows_account(settings, key))
            copy_key(key, account, merged);
    }
    return store::settings_from_json(std::move(merged));
}

} // namespace tavix::sync
