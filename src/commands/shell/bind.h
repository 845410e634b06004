#pragma once

namespace tavix::commands {

class Registry;

/// The commands that open and show windows, links and the logs folder.
void bind_window_commands(Registry& registry);

/// What a page may do with events and with its own window. Their names begin with `page_operation_prefix`.
void bind_page_operations(Registry& registry);

inline constexpr auto page_operation_prefix = "plugin:";

} // namespace tavix::commands
