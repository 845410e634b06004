#pragma once

#include "base/json/writer.h"
#include "commands/views/list_row.h"
#include "commands/views/neighbour.h"

#include <optional>
#include <string>
#include <vector>

namespace tavix::commands {

/// The answer of `detail`: the keys of a List row, then its own.
struct Detail {
    ListRow row;
    std::vector<std::string> alerts;
    std::string place;
    bool can_complete = false;
    bool can_snooze = false;
    std::string history;
    std::optional<Neighbour> prev;
    std::optional<Neighbour> next;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Detail", field("alerts", &Detail::alerts), field("place", &Detail::place),
                            field("canComplete", &Detail::can_complete), field("canSnooze", &Detail::can_snooze),
                            field("history", &Detail::history), field("prev", &Detail::prev),
                            field("next", &Detail::next));
    }
};

void to_json(json::Writer& writer, const Detail& detail);

enum class Around : bool { No, Yes };

/// One occurrence of `entry`: the one that starts at `at`, or else the one that the List shows.
/// The entries and the preferences must outlive the detail.
Detail item_detail(Entries entries, const store::ItemEntry& entry, std::optional<DateTime> at, Around around,
                   const ViewPrefs& prefs);

} // namespace tavix::commands
