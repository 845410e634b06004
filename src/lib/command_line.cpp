/*
 * Scans the arguments for known options and leaves the defaults where none is found.
 */
#include "lib/command_line.h"

#include "base/text.h"

#include <algorithm>

namespace tavix::lib {

CommandLine CommandLine::parse(std::span<const std::string_view> arguments)
{
    CommandLine line;
    const auto first = arguments.size() > 1 ? arguments[1] : "";
    if (first == "--help")
        line.mode = Mode::Help;
    if (first == "--dump")
        line.mode = Mode::Dump;
    line.hidden = std::ranges::find(arguments, "--hidden") != arguments.end();
    // A distance of 1 means that "--after" is the last argument, with no value behind it to read.
    if (const auto after = std::ranges::find(arguments, "--after"); arguments.end() - after > 1)
        line.after = text::to_number<std::uint32_t>(after[1]);
    return line;
}

} // namespace tavix::lib
