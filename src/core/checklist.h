#pragma once

#include "base/json/form.h"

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

/// The checklist with every step to do again.
std::string unticked(std::string checklist);

} // namespace tavix::core
