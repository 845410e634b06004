#pragma once

#include "commands/editing/draft.h"

/// What a draft that is still being typed means so far.
namespace tavix::commands {

/// An item that carries the draft's repeat rule and is due on its first date, at midnight. Numbers that
/// do not read count as unset, and day rules that no month has are left out. Fails on a bad date.
Result<core::Item> rule_from_draft(const Draft& draft);

/// When the draft's first occurrence starts, on its own clock; an all-day event starts at midnight.
Result<DateTime> draft_start(const Draft& draft);

} // namespace tavix::commands
