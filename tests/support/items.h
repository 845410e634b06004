#pragma once

#include "base/civil_text.h"
#include "core/clocks.h"
#include "core/item_json.h"
#include "support/results.h"

#include <string>
#include <vector>

namespace tavix::test {

/// "2025-03-01T09:30:00", "2025-03-01T09:30" or a bare date.
inline DateTime at(std::string text)
{
    constexpr std::size_t without_seconds = std::size("2025-03-01T09:30") - 1;
    return must(parse_stored_time(text.size() == without_seconds ? text + ":00" : text));
}

inline Date on(std::string_view text)
{
    return must(parse_date(text));
}

/// An item from its time and any further stored members: `item("2025-03-01T09:30", R"("Repeat":"Daily")")`.
inline core::Item item(std::string due, std::string_view members = {})
{
    return must(json::from_text<core::Item>(
        fmt::format(R"({{"Due":"{}"{}{}}})", iso_date_time(at(std::move(due))), members.empty() ? "" : ",", members)));
}

/// The present when the clock of a PC in that zone shows that time.
inline core::Now now_at(std::string time, const std::string& pc_zone = "UTC")
{
    const auto zone = zones::Zone::of_pc(pc_zone);
    return {.instant = zone.first_instant(at(std::move(time))).value(), .pc_zone = zone};
}

} // namespace tavix::test
