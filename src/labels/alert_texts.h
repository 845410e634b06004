#pragma once

#include "core/alert.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavix::labels {

/// "1 hour 30 minutes"; empty unless `minutes` is above zero.
std::string duration_text(std::int32_t minutes);

/// "15 minutes before", "1 day before at 09:00"; "No alert" for none.
std::string alert_text(std::optional<core::AlertOffset> alert, core::ItemKind kind);

} // namespace tavix::labels
