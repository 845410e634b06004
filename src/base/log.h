#pragma once

#include "base/result.h"

#include <functional>
#include <string>
#include <string_view>

/// The program's log. Until start() is called, lines go nowhere.
namespace tavix::log {

enum class Level { Info, Warn, Error };

enum class Console { None, StandardOutput, StandardError };

struct Outputs {
    std::string file; ///< Empty for no file.
    Console console = Console::None;
    std::function<void(std::string_view line)> listener; ///< Hears each whole line.
};

/// Sends the lines to these outputs from now on. When the file cannot be opened, the lines go to the others, and
/// the reason is given.
Result<void> start(Outputs outputs);

void flush();

/// Writes "[date][time][LEVEL][target] message". Control characters are escaped, so that a text from
/// outside cannot forge a line, and so are bytes that are not UTF-8, so that the log stays text.
void write(Level level, std::string_view target, std::string_view message);

/// The name that a module logs under: `log::store.error("unreadable {}", path);`
struct Target {
    std::string_view name;

    template <typename... Values>
    void info(fmt::format_string<Values...> format, Values&&... values) const
    {
        write(Level::Info, name, fmt::format(format, std::forward<Values>(values)...));
    }

    template <typename... Values>
    void warn(fmt::format_string<Values...> format, Values&&... values) const
    {
        write(Level::Warn, name, fmt::format(format, std::forward<Values>(values)...));
    }

    template <typename... Values>
    void error(fmt::format_string<Values...> format, Values&&... values) const
    {
        write(Level::Error, name, fmt::format(format, std::forward<Values>(values)...));
    }
};

inline constexpr Target lib{"tavix_lib"};
inline constexpr Target calendars{"tavix_lib::calendars"};
inline constexpr Target commands{"tavix_lib::commands"};
inline constexpr Target here{"tavix_lib::here"};
inline constexpr Target passkey{"tavix_lib::passkey"};
inline constexpr Target store{"tavix_lib::store"};
inline constexpr Target sync{"tavix_lib::sync"};
inline constexpr Target updates{"tavix_lib::updates"};
inline constexpr Target windows{"tavix_lib::windows"};

} // namespace tavix::log
