#pragma once

#include "base/result.h"

#include <string>
#include <string_view>
#include <vector>

// The address of a subscribed calendar. Whoever has it can often read the calendar, so it is never logged.

namespace tavix::calendars {

/// The http or https address that a typed one stands for.
Result<std::string> check_address(std::string_view typed);

/// The addresses that a calendar is fetched from, in turn: the one it stands for and, for "webcal://", the same over
/// plain HTTP, unless it holds a user name or password, which would then be sent in the clear. None when the typed one
/// is no address.
std::vector<std::string> fetch_addresses(std::string_view typed);

/// What a typed address is known by: a text for each address that it is fetched from, alike for every way of writing
/// that address (below). None when it is no address.
std::vector<std::string> calendar_keys(std::string_view typed);

/// Whether two typed addresses give one calendar: an address that both are fetched from is the same, apart from
/// what never changes what its server is asked (the letter case of the host, an international host written in
/// Unicode or as "xn--", the scheme's own port, a password, a fragment, and escapes such as "%7E" for "~", "%2f" for
/// "%2F" or "%C3%A9" for "é"). A query in another order, or a slash more or less at the end of the path, is another
/// address, as the URL standard takes it: a server may answer it otherwise.
bool same_calendar(std::string_view typed, std::string_view other);

/// The address with an international host in its "xn--" form, which is looked up alike whatever the PC's language.
std::string with_ascii_host(std::string_view address);

/// The address as it is shown: without the password that it may hold.
std::string without_password(std::string_view typed);

/// The host, with its port but without any user name or password.
std::string address_host(std::string_view typed);

} // namespace tavix::calendars
