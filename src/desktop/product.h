#pragma once

#include <string>
#include <string_view>

namespace tavix::desktop {

inline constexpr std::string_view product_name = "Tavix";

/// The system that the program is built for, as the list of signed-in devices names it.
inline constexpr std::string_view system_name = "Linux";

/// Names the program's folders, its desktop entry and its place on the session bus.
inline constexpr std::string_view identifier = "com.pelko.tavix";

/// The sync server's base address: TAVIX_SERVER as it stands when set, else that of the build.
std::string server_base();

} // namespace tavix::desktop
