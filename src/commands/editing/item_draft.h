#pragma once

#include "commands/editing/draft.h"
#include "core/clocks.h"
#include "store/store.h"

#include <optional>

/// The drafts that the form starts from.
namespace tavix::commands {

/// The repeat-alert values that the settings give a new item of that kind.
core::Again default_again(const store::Settings& settings, core::ItemKind kind);

/// A blank draft that starts at `start`, with the settings' defaults. It has no place yet.
Draft new_draft(DateTime start, core::ItemKind kind, const store::Settings& settings);

/// The draft of a whole item or, given one, of its series from that occurrence on. Saved untouched, it
/// gives the item again.
Draft draft_of(const core::Item& item, std::optional<DateTime> occurrence, const store::Settings& settings,
               const core::Now& now);

} // namespace tavix::commands
