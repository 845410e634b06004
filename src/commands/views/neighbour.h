#pragma once

#include "base/json/form.h"
#include "commands/views/view_prefs.h"

#include <optional>
#include <string>

namespace tavix::commands {

/// Names one occurrence of one item.
struct Neighbour {
    ItemNumber id;
    std::string at;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Neighbour", field("id", &Neighbour::id), field("at", &Neighbour::at));
    }
};

enum class Direction : std::int8_t { Backward = -1, Forward = 1 };

/// The occurrence before or after the one that starts at `start`, in the order of the month view and at most
/// a year away. Of a repeating item only the occurrence that the List shows counts.
std::optional<Neighbour> neighbour(Entries entries, const store::ItemEntry& entry, DateTime start, Direction direction,
                                   const ViewPrefs& prefs);

} // namespace tavix::commands
