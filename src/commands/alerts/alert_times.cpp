/*
 * Resolves a start on an item's clock to a moment, and from that tells whether a timed event is
 * still to begin; also words times and reads typed amounts.
 */
#include "commands/alerts/alert_times.h"

#include "base/civil_text.h"
#include "commands/editing/draft.h"
#include "commands/editing/series.h"
#include "labels/date_texts.h"
#include "labels/translate.h"

namespace tavix::commands {

std::optional<Instant> start_moment(const core::Item& item, DateTime start, const core::Now& now)
{
    // An item without a zone follows the PC's, so its moment shifts when that zone changes.
    return zones::zone_to_utc(item.zone.value_or(now.pc_zone), start);
}

std::optional<DateTime> upcoming_start(const core::Item& item, const core::Now& now)
{
    if (item.kind() != core::ItemKind::TimedEvent)
        return std::nullopt;
    const auto start = alerting_start(item, now);
    const auto moment = start_moment(item, start, now);
    // Moments decide where there is one, since a clock turned back shows readings twice; otherwise
    // readings are compared. At exactly 09:00, a 09:00 start is no longer ahead.
    const bool ahead = moment ? *moment > now.instant : start > core::now_in_zone(item.zone, now);
    return ahead ? std::optional(start) : std::nullopt;
}

std::string day_and_time_text(DateTime time, Date today, std::string_view wording)
{
    return labels::trf(wording, labels::day_text(Date(time), today), hour_minute_text(time_of(time)));
}

Result<std::int32_t> parse_span_amount(std::string_view typed)
{
    if (const auto amount = parse_int(typed, 999))
        return *amount;
    // Repeats the limit passed above, so change both together.
    return fail(labels::tr("Enter a number from 1 to 999."));
}

} // namespace tavix::commands
