#pragma once

#include "commands/views/view_prefs.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Which rows the List has, and in what order. No text is made here.
namespace tavix::commands {

/// The List's sections, in its order.
enum class Section : std::uint8_t { Past, Today, Tomorrow, NextWeek, NextMonth, Later, Done };

/// Why the List normally leaves a row out.
enum class Unlisted : std::uint8_t { No, Over, HiddenCalendar, SameName };

std::string_view section_name(Section section);
std::string_view unlisted_reason(Unlisted unlisted);

/// One occurrence of an item and where the List puts it.
struct RowPlace {
    const store::ItemEntry* entry = nullptr;
    /// On the item's clock.
    DateTime start;
    /// The section and the start on the PC's clock in one number, by which the rows are ordered.
    std::int64_t rank = 0;
    /// The rank of the item's main row, which settles ties.
    std::int64_t main_rank = 0;
    Section section = Section::Past;
    Unlisted unlisted = Unlisted::No;
    /// It is the occurrence after a reminder's current one, which is still to be done.
    bool upcoming = false;
    /// It lies further ahead than the List shows at first.
    bool beyond = false;
};

/// The place of an item's main row, by itself. Only `Unlisted::Over` can be told without the other rows.
RowPlace main_place(const store::ItemEntry& entry, const ViewPrefs& prefs);

/// A main row for each entry and an upcoming row where there is one, by section and local start.
/// Rows that tie keep the order of their items.
std::vector<RowPlace> row_places(Entries entries, const ViewPrefs& prefs);

} // namespace tavix::commands
