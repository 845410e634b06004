#pragma once

#include "base/json/value.h"
#include "store/settings.h"

#include <optional>
#include <string>

namespace tavix::sync {

/// The settings document as this device would have it. A key that the device keeps for itself, and one that this
/// version does not know, keeps the value of `last_synced`, the document as the account last had it.
json::Object settings_document(const store::Settings& settings, const std::optional<std::string>& last_synced);

/// The settings with the account's document put in, except for the keys that this device keeps for itself.
/// One value that does not read fails it all.
Result<store::Settings> with_account_settings(const store::Settings& settings, const json::Value& document);

} // namespace tavix::sync
