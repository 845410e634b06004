#pragma once

#include "base/json/form.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A checklist is one text with a step a line: "- [ ] to do", "- [x] done", or any other line, to do.
namespace tavix::core {

struct Step {
    std::string text;
    bool done = false;

    static constexpr auto json_form()
    {
        return json::record("Step", json::required("text", &Step::text), json::required("done", &Step::done));
    }

    bool operator==(const Step&) const = default;
};

/// The steps of a checklist text; lines without any text are passed over.
std::vector<Step> checklist_steps(std::string_view checklist);

/// The most steps of a checklist that an item keeps of what another member of a shared label sent. The form draws
/// three controls for each step and the detail window one: 5,000 steps kept every window, the alerts' too, from
/// answering for over half a minute.
inline constexpr std::size_t most_steps = 1'000;

/// Ends the checklist after its first `most_steps` steps, each line kept as it was; gives how many were left out.
std::size_t keep_most_steps(std::string& checklist);

/// The checklist text of these steps, a line each; steps without any text are left out.
std::string checklist_text(const std::vector<Step>& steps);

/// The checklist with every step to do again.
std::string unticked(std::string checklist);

/// Which of two versions of a checklist was saved later.
enum class Later { Mine, Theirs };

/// Folds two versions of a checklist that were changed apart. `bases` are the versions that `mine` grew from since
/// the two sides parted, oldest first, of which `theirs` grew from one; most often there is just the one. A step
/// ticked, unticked, added or removed on one side holds; where both sides changed one step, the later side's change
/// stands. Steps are told apart by their text, so a step reworded is one removed and one added. When one side kept
/// what the other had, the other comes back word for word.
std::string merge_checklists(std::span<const std::string> bases, std::string_view mine, std::string_view theirs,
                             Later later);

} // namespace tavix::core
