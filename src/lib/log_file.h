#pragma once

#include "base/civil_time.h"
#include "base/result.h"
#include "core/clocks.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavix::lib {

/// Trims the log file in `folder`, then sends the log there and to standard output; only there when the file
/// can't be written.
void start_log(const std::filesystem::path& folder, const core::Now& now);

/// The log without the days before `first_day`, and then without as many of its oldest days as it takes
/// to fit `largest_size`. Of the newest day only single lines go.
std::string trim_log(std::string_view log, Date first_day, std::size_t largest_size);

} // namespace tavix::lib
