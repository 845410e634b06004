#pragma once

#include "commands/editing/draft.h"
#include "commands/editing/scope.h"
#include "core/clocks.h"
#include "store/settings.h"

#include <optional>

/// The drafts that the form starts from.
namespace tavix::commands {

/// The repeat-alert values that the settings give a new item of that kind.
core::Again default_again(const store::Settings& settings, core::ItemKind kind);

/// A blank draft that starts at `start`, with the settings' defaults. It has no place yet.
Draft new_draft(DateTime start, core::ItemKind kind, const store::Settings& settings);

/// An item's draft, and what saving it applies to.
struct OpenedItem {
    Draft draft;
    Scope scope = Scope::All;
    std::optional<DateTime> at;
};

/// The draft of the occurrence at `at`, of the series from there on, or of the whole item, which is also
/// what an item gives that is not edited by occurrence. Saved untouched, it changes nothing.
OpenedItem open_item(const core::Item& item, Scope scope, std::optional<DateTime> at, const store::Settings& settings,
                     const core::Now& now);

} // namespace tavix::commands
