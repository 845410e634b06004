#include "desktop/line_delta.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <span>

namespace tavix::desktop {

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

std::string LineMemory::delta(std::string answer, std::string_view known)
{
    // A change takes lines out, puts others in and alters some, but seldom moves one far: a line is looked for
    // around the place after the last one, which costs one comparison for most lines where a search would hash
    // them all.
    constexpr std::size_t reach = 8;

    const std::scoped_lock lock(m_mutex);
    std::uint64_t known_token = 0;
    std::from_chars(known.data(), known.data() + known.size(), known_token);
    const std::span<const std::string_view> old_lines =
        known_token != 0 && known_token == m_token ? m_lines : std::span<const std::string_view>();

    const auto lines = split_lines(answer);
    std::string text = fmt::format("{}", m_token + 1);
    text.reserve(old_lines.empty() ? answer.size() + lines.size() : answer.size() / 16);
    std::size_t next_old = 0;
    std::size_t run_first = 0;
    std::size_t run_count = 0;
    const auto end_run = [&] {
        if (run_count > 0)
            fmt::format_to(std::back_inserter(text), "\n={} {}", run_first, run_count);
        run_count = 0;
    };
    for (const auto line : lines) {
        auto from = std::min(next_old, old_lines.size());
        from -= std::min(from, reach);
        const auto near = old_lines.subspan(from, std::min(old_lines.size() - from, 2 * reach));
        const auto found = std::ranges::find(near, line);
        if (found == near.end()) {
            // Most often it stands for the old line in its place.
            ++next_old;
            end_run();
            text += "\n+";
            text += line;
            continue;
        }
        const auto index = static_cast<std::size_t>(found - old_lines.begin());
        if (run_count == 0 || index != run_first + run_count) {
            end_run();
            run_first = index;
        }
        ++run_count;
        next_old = index + 1;
    }
    end_run();

    ++m_token;
    m_text = std::move(answer);
    m_lines = split_lines(m_text);
    return text;
}

} // namespace tavix::desktop
