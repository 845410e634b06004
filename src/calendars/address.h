#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

// The address of a subscribed calendar. Whoever has it can often read the calendar, so it is never logged.

namespace tavix::calendars {

/// The http or https address that a typed one stands for.
Result<std::string> check_address(std::string_view typed);

/// The host, with its port but without any user name or password.
std::string address_host(std::string_view typed);

} // namespace tavix::calendars
