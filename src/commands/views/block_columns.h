#pragma once

#include "commands/views/grid.h"

namespace tavix::commands {

/// Sets blocks that overlap side by side, and leaves a column free where their hours also have reminders.
/// Reads the day's `hours` and each block's `from` and `to`; fills in `lane`, `cols` and the day's `shares`.
void lay_out_blocks(GridDay& day);

} // namespace tavix::commands
