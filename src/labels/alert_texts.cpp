#include "labels/alert_texts.h"

#include "base/civil_text.h"
#include "labels/translate.h"

#include <vector>

namespace tavix::labels {

namespace {

/// Whether a length stands alone or just before a word that governs it ("before"), whose case a language may give
/// the part next to it: Hindi "1 घंटा", but "1 घंटे पहले".
enum class LengthPlace : std::uint8_t { Alone, BeforeAWord };

std::string length_text(std::int32_t minutes, LengthPlace place)
{
    std::vector<std::string> parts;
    const auto add_part = [&](int count, std::string_view one, std::string_view many) {
        if (count > 0) {
            parts.push_back(tr_count(count, one, many));
        }
    };
    const auto last_is_hours = minutes % minutes_per_hour == 0;
    add_part(minutes / minutes_per_day, "1 day", "{0} days");
    add_part(minutes / minutes_per_hour % hours_per_day,
             place == LengthPlace::BeforeAWord && last_is_hours ? "1 hour|just before a word" : "1 hour", "{0} hours");
    add_part(minutes % minutes_per_hour, "1 minute", "{0} minutes");
    // Each language joins the parts as it joins a list of amounts: "1 hora y 30 minutos", "ساعة و30 دقيقة".
    std::string text = parts.empty() ? std::string() : parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index) {
        text = trf(index + 1 == parts.size() ? "{0} {1}|the last two parts of a length" : "{0} {1}|parts of a length",
                   text, parts[index]);
    }
    return text;
}

std::string days_before_text(std::int64_t days)
{
    if (days == 0) {
        return std::string(tr("On the day"));
    }
    if (days > days_per_week && days % days_per_week == 0) {
        return trf_count(days / days_per_week, "{0} weeks before", days / days_per_week);
    }
    return tr_count(days, "1 day before", "{0} days before");
}

std::string with_time(std::string_view day, TimeOfDay time)
{
    return trf("{0} at {1}", day, hour_minute_text(time));
}

std::string minutes_before_text(std::int32_t minutes, core::ItemKind kind)
{
    if (kind == core::ItemKind::AllDayEvent) {
        // These minutes count back from the day's midnight, and read better as a day and a time.
        const auto time = TimeOfDay::from_minutes(-std::int64_t{minutes});
        return with_time(days_before_text((std::int64_t{minutes} + time.minute_of_day()) / minutes_per_day), time);
    }
    return minutes == 0 ? std::string(tr("At the start"))
                        : trf("{0} before", length_text(minutes, LengthPlace::BeforeAWord));
}

} // namespace

std::string duration_text(std::int32_t minutes)
{
    return length_text(minutes, LengthPlace::Alone);
}

std::string alert_text(std::optional<core::AlertOffset> alert, core::ItemKind kind)
{
    if (!alert) {
        return std::string(tr("No alert"));
    }
    const auto time = TimeOfDay::from_minutes(alert->minute_of_day);
    switch (alert->kind) {
    case core::AlertOffset::Kind::DaysBeforeAt: return with_time(days_before_text(alert->amount), time);
    case core::AlertOffset::Kind::MonthsBeforeAt:
        return with_time(tr_count(alert->amount, "1 month before", "{0} months before"), time);
    case core::AlertOffset::Kind::MinutesBefore: break;
    }
    return minutes_before_text(alert->amount, kind);
}

} // namespace tavix::labels
