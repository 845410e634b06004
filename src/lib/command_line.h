#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavix::lib {

/// What --help prints: the commands as they are typed here, by the name the program is installed under.
inline constexpr std::string_view usage = "tavix [--hidden]   start (--hidden: in the tray only, as at sign-in)\n"
                                          "tavix --dump       print the reminders as JSON\n";

struct CommandLine {
    enum class Mode { Run, Help, Dump };

    Mode mode = Mode::Run;
    bool hidden = false;
    /// The older copy of the program whose end to wait for.
    std::optional<std::uint32_t> after;

    /// Reads the arguments, the program's path first. Whatever it does not know it ignores.
    static CommandLine parse(std::span<const std::string_view> arguments);

    bool operator==(const CommandLine&) const = default;
};

} // namespace tavix::lib
