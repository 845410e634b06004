#pragma once

#include "commands/editing/draft.h"
#include "core/clocks.h"

namespace tavix::commands {

/// Judges a draft's texts and makes the new item that it describes, or gives the first problem in the
/// user's language, at the present `now`. What depends on the settings, the label and an unset
/// `next_only`, is left to the caller. `edited` is the item that the draft rewrites, as it stands, or null for a new
/// one.
Result<core::Item> item_from_draft(const Draft& draft, const core::Now& now, const core::Item* edited);

inline constexpr std::uint32_t max_again_every = minutes_per_day;
inline constexpr std::uint32_t max_again_times = 20;

/// A stored repeat-alert record as it is acted on: zero minutes are one, and zero times the most.
core::Again within_limits(core::Again again);

} // namespace tavix::commands
