#include "core/checklist.h"

#include "base/text.h"

#include <array>

namespace tavix::core {

namespace {

constexpr std::string_view bullet = "- ";
constexpr std::string_view to_do_marker = "- [ ] ";
constexpr std::array<std::string_view, 2> done_markers{"- [x] ", "- [X] "};

Step read_step(std::string_view line)
{
    const bool done = line.starts_with(done_markers[0]) || line.starts_with(done_markers[1]);
    if (done || line.starts_with(to_do_marker))
        return {.text = std::string(text::trim(line.substr(to_do_marker.size()))), .done = done};
    while (line.starts_with(bullet))
        line.remove_prefix(bullet.size());
    return {.text = std::string(line)};
}

} // namespace

std::vector<Step> checklist_steps(std::string_view checklist)
{
    std::vector<Step> steps;
    for (const auto line : text::lines(checklist)) {
        if (auto step = read_step(text::trim(line)); !step.text.empty())
            steps.push_back(std::move(step));
    }
    return steps;
}

std::string unticked(std::string checklist)
{
    for (const auto marker : done_markers)
        checklist = text::replace_all(checklist, marker, to_do_marker);
    return checklist;
}

} // namespace tavix::core
