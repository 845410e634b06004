#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::desktop {

/// The last answer of one command that a page reads as lines, so that the next one can say only which lines
/// changed. A line that moved far from where it was counts as new. A long answer that mostly stays the same, as the
/// List after a change to one item, then costs the bridge and the page little more than the lines that differ.
///
/// The text that the page gets has the token of its lines first, then a line for each run of lines:
/// "=first count" takes that many lines of the page's last answer from line `first` on (counted from 0), and
/// "+" followed by a line is a new line.
class LineMemory {
public:
    /// The text that turns the lines that the page knows by `known` into `answer`. With any other token, or
    /// none, every line is new. The page knows the new lines by the token that the text begins with.
    std::string delta(std::string answer, std::string_view known);

private:
    std::mutex m_mutex;
    std::uint64_t m_token = 0;
    std::string m_text;
    std::vector<std::string_view> m_lines;
};

/// The lines of the text, without their line breaks.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace tavix::desktop
