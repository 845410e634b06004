#pragma once

#include "core/item.h"

#include <optional>
#include <string>

namespace tavix::ics {

/// The RRULE value, without COUNT or UNTIL, that gives any reader the same starts as the item's
/// repeat. None when there is no such rule.
std::optional<std::string> write_rule(const core::Item& item);

} // namespace tavix::ics
