#pragma once

#include "base/json.h"
#include "base/text.h"
#include "core/item_json.h"
#include "ics/reader.h"
#include "support/results.h"

#include <gmock/gmock.h>

namespace tavix::test {

/// Reads lines that are given with "|" between them, on a PC in that zone in 2026.
inline ics::ParsedCalendar read_lines(std::string_view lines, std::string_view pc_zone = "UTC")
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)),
                        .pc_zone = zones::Zone::find(pc_zone).value()};
    return must(ics::parse_calendar(text::replace_all(lines, "|", "\r\n"), now));
}

inline std::string vevent(std::string_view lines)
{
    return fmt::format("BEGIN:VEVENT|{}|END:VEVENT|", lines);
}

/// The item's stored values under those of the keys that it has, as "Key:value Key:value" without quotes.
inline std::string stored(const core::Item& item, std::initializer_list<std::string_view> keys)
{
    const auto row = core::item_to_json(item);
    std::vector<std::string> pairs;
    for (const auto key : keys) {
        if (!row[key].is_null())
            pairs.push_back(fmt::format("{}:{}", key, text::replace_all(json::to_text(row[key]), "\"", "")));
    }
    return text::join(pairs, " ");
}

/// The same of the only event in a text; "dropped" when it has none.
inline std::string stored(const ics::ParsedCalendar& calendar, std::initializer_list<std::string_view> keys)
{
    EXPECT_LE(calendar.event_items.size(), 1U);
    return calendar.event_items.empty() ? "dropped" : stored(calendar.event_items.front(), keys);
}

} // namespace tavix::test
