#include "core/checklist.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <optional>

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

/// A step, told apart from the others of its checklist by its text and by how many steps before it say the same.
struct Counted {
    Step step;
    std::size_t repeat = 0;

    bool is(const Counted& other) const { return repeat == other.repeat && step.text == other.step.text; }
};

std::vector<Counted> counted_steps(std::string_view checklist)
{
    std::vector<Counted> counted;
    for (auto& step : checklist_steps(checklist)) {
        const auto repeat =
            std::ranges::count_if(counted, [&](const Counted& other) { return other.step.text == step.text; });
        counted.push_back({std::move(step), static_cast<std::size_t>(repeat)});
    }
    return counted;
}

std::optional<std::size_t> position(const std::vector<Counted>& steps, const Counted& wanted)
{
    const auto found = std::ranges::find_if(steps, [&](const Counted& step) { return step.is(wanted); });
    return found == steps.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - steps.begin()));
}

enum class Mark { Absent, ToDo, Done };

Mark mark_in(const std::vector<Counted>& steps, const Counted& step)
{
    const auto at = position(steps, step);
    return !at ? Mark::Absent : steps[*at].step.done ? Mark::Done : Mark::ToDo;
}

/// The bases that `theirs` may have grown from. A step that this device added and `theirs` holds went from here in
/// one of them, so none before that one counts.
std::vector<std::vector<Counted>> possible_bases(std::span<const std::string> bases, const std::vector<Counted>& theirs)
{
    std::vector<std::vector<Counted>> all;
    for (const auto& base : bases)
        all.push_back(counted_steps(base));
    std::size_t first = 0;
    for (const auto& step : theirs) {
        const auto holder =
            std::ranges::find_if(all, [&](const auto& base) { return position(base, step).has_value(); });
        if (holder != all.end())
            first = std::max(first, static_cast<std::size_t>(holder - all.begin()));
    }
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first));
    return all;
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

std::string checklist_text(const std::vector<Step>& steps)
{
    std::vector<std::string> lines;
    for (const auto& step : steps) {
        if (const auto said = text::trim(step.text); !said.empty())
            lines.push_back((step.done ? "- [x] " : "- [ ] ") + text::replace_all(said, "\n", " "));
    }
    return text::join(lines, "\n");
}

std::string merge_checklists(std::span<const std::string> bases, std::string_view mine, std::string_view theirs,
                             Later later)
{
    const auto is_a_base = [&](std::string_view checklist) {
        return std::ranges::find(bases, checklist) != bases.end();
    };
    if (mine == theirs || is_a_base(theirs))
        return std::string(mine);
    if (std::ranges::all_of(bases, [&](const std::string& base) { return base == mine; }))
        return std::string(theirs);

    const auto my_steps = counted_steps(mine);
    const auto their_steps = counted_steps(theirs);
    const auto possible = possible_bases(bases, their_steps);

    // Every step of either side: in the later side's order, and a step of the earlier side's own just after the
    // one that it followed there.
    auto merged = later == Later::Mine ? my_steps : their_steps;
    std::size_t next_place = 0;
    for (const auto& step : later == Later::Mine ? their_steps : my_steps) {
        if (const auto at = position(merged, step))
            next_place = *at + 1;
        else
            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(next_place++), step);
    }

    std::vector<Step> steps;
    for (auto& step : merged) {
        const auto my_mark = mark_in(my_steps, step);
        const auto their_mark = mark_in(their_steps, step);
        const auto had = [&](Mark wanted) {
            return [&step, wanted](const std::vector<Counted>& base) { return mark_in(base, step) == wanted; };
        };
        auto mark = later == Later::Mine ? my_mark : their_mark;
        if (std::ranges::all_of(possible, had(my_mark)))
            mark = their_mark; // changed there only
        else if (std::ranges::any_of(possible, had(their_mark)))
            mark = my_mark; // changed here only, or there back to what it was
        if (mark != Mark::Absent)
            steps.push_back({std::move(step.step.text), mark == Mark::Done});
    }
    return checklist_text(steps);
}

std::string unticked(std::string checklist)
{
    for (const auto marker : done_markers)
        checklist = text::replace_all(checklist, marker, to_do_marker);
    return checklist;
}

} // namespace tavix::core
