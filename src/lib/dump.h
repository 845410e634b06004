#pragma once

#include "base/clock.h"
#include "base/result.h"
#include "desktop/folders.h"

#include <string>

namespace tavix::lib {

/// The List of the items in reminders.json, as indented JSON. It leaves the files as they are, so it
/// works beside a running copy of the program.
Result<std::string> dump_list(const desktop::Folders& folders, const Clock& clock);

} // namespace tavix::lib
