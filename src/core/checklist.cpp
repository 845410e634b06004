#include "core/checklist.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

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
};

/// Where each step of a checklist is, by its text and repeat. A person's list may be long and another's device may
/// send any, so a step is found in one look rather than by reading the list.
class Steps {
public:
    explicit Steps(std::string_view checklist)
    {
        std::unordered_map<std::string_view, std::size_t> seen;
        auto steps = checklist_steps(checklist);
        m_steps.reserve(steps.size());
        for (auto& step : steps)
            m_steps.push_back({std::move(step), 0});
        for (auto& counted : m_steps) {
            counted.repeat = seen[counted.step.text]++;
            m_places.emplace(key(counted), &counted - m_steps.data());
        }
    }

    Steps(const Steps&) = delete; // the places point into the steps

    const std::vector<Counted>& all() const { return m_steps; }

    std::optional<std::size_t> position(const Counted& wanted) const
    {
        const auto found = m_places.find(key(wanted));
        return found == m_places.end() ? std::nullopt : std::optional(found->second);
    }

    bool holds(const Counted& wanted) const { return position(wanted).has_value(); }

private:
    using Key = std::pair<std::string_view, std::size_t>;

    struct Hash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<std::string_view>{}(key.first) ^ (key.second * 0x9E37'79B9'7F4A'7C15ULL);
        }
    };

    static Key key(const Counted& step) { return {step.step.text, step.repeat}; }

    std::vector<Counted> m_steps;
    std::unordered_map<Key, std::size_t, Hash> m_places;
};

enum class Mark { Absent, ToDo, Done };

Mark mark_in(const Steps& steps, const Counted& step)
{
    const auto at = steps.position(step);
    return !at ? Mark::Absent : steps.all()[*at].step.done ? Mark::Done : Mark::ToDo;
}

/// The bases that `theirs` may have grown from. A step that this device added and `theirs` holds went from here in
/// one of them, so none before that one counts.
std::vector<std::unique_ptr<const Steps>> possible_bases(std::span<const std::string> bases, const Steps& theirs)
{
    std::vector<std::unique_ptr<const Steps>> all;
    for (const auto& base : bases)
        all.push_back(std::make_unique<const Steps>(base));
    std::size_t first = 0;
    for (const auto& step : theirs.all()) {
        const auto holder = std::ranges::find_if(all, [&](const auto& base) { return base->holds(step); });
        if (holder != all.end())
            first = std::max(first, static_cast<std::size_t>(holder - all.begin()));
    }
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first));
    return all;
}

/// Every step of either side: in the later side's order, and a step of the earlier side's own just after the one
/// that it followed there.
std::vector<Counted> both_sides(const Steps& later, const Steps& earlier)
{
    // What comes after each step of the later side, the first for what comes before them all.
    std::vector<std::vector<const Counted*>> after(later.all().size() + 1);
    std::size_t group = 0;
    for (const auto& step : earlier.all()) {
        if (const auto at = later.position(step))
            group = *at + 1;
        else
            after[group].push_back(&step);
    }
    std::vector<Counted> merged;
    merged.reserve(later.all().size() + earlier.all().size());
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (at > 0)
            merged.push_back(later.all()[at - 1]);
        for (const auto* step : after[at])
            merged.push_back(*step);
    }
    return merged;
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

std::size_t keep_most_steps(std::string& checklist)
{
    if (std::cmp_less(std::ranges::count(checklist, '\n'), most_steps))
        return 0; // a step a line at most
    std::size_t kept = 0;
    std::size_t dropped = 0;
    std::size_t end = 0;
    for (const auto line : text::lines(checklist)) {
        if (read_step(text::trim(line)).text.empty())
            continue;
        if (kept < most_steps) {
            ++kept;
            end = static_cast<std::size_t>(line.data() - checklist.data()) + line.size();
        } else {
            ++dropped;
        }
    }
    if (dropped > 0)
        checklist.resize(end);
    return dropped;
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

    const Steps my_steps(mine);
    const Steps their_steps(theirs);
    const auto possible = possible_bases(bases, their_steps);

    std::vector<Step> steps;
    for (auto& step : later == Later::Mine ? both_sides(my_steps, their_steps) : both_sides(their_steps, my_steps)) {
        const auto my_mark = mark_in(my_steps, step);
        const auto their_mark = mark_in(their_steps, step);
        const auto had = [&](Mark wanted) {
            return [&step, wanted](const auto& base) { return mark_in(*base, step) == wanted; };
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
