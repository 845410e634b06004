#pragma once

#include "store/settings_records.h"

#include <optional>
#include <string_view>

namespace tavix::here {

/// The place that a trace service's answer names in its line "loc=TH". The zone is the PC's own when
/// that lies in the country, else the country's first. None without a known country.
std::optional<store::Spot> place_from_trace(std::string_view trace, std::string_view pc_zone);

} // namespace tavix::here
