#include "labels/date_texts.h"

#include "base/civil_text.h"
#include "core/occurrences.h"
#include "labels/calendar_names.h"
#include "labels/translate.h"

#include <cstdlib>

namespace tavix::labels {

namespace {

void append_number(std::string& text, std::int64_t number, std::size_t width)
{
    const auto digits = std::to_string(number);
    if (number >= 0 && digits.size() < width) {
        text.append(width - digits.size(), '0');
    }
    text += digits;
}

/// Appends the field that a specifier's letter stands for; false for a letter that stands for none. The day of the
/// month is written as `day` where that is given: a day that no month of that name has, or one written in words.
bool append_field(std::string& text, char letter, DateTime time, std::optional<std::string_view> day, std::size_t width)
{
    switch (letter) {
    case 'A':
    case 'a': text += weekday_name(weekday_of(Date(time)), letter == 'A' ? Length::Long : Length::Short); return true;
    case 'B':
    case 'b': text += month_name(time.month(), letter == 'B' ? Length::Long : Length::Short); return true;
    case 'Y': append_number(text, time.year(), 4); return true;
    case 'm': append_number(text, time.month(), width); return true;
    case 'd':
        if (day)
            text += *day;
        else
            append_number(text, time.day(), width);
        return true;
    case 'H': append_number(text, time.hour(), width); return true;
    case 'M': append_number(text, time.minute(), width); return true;
    default: return false;
    }
}

/// `format_date_time` with the day of the month given apart, where it is.
std::string format_fields(DateTime time, std::optional<std::string_view> day, std::string_view pattern)
{
    const auto layout = tr(pattern);
    std::string text;
    text.reserve(2 * layout.size());
    for (std::size_t index = 0; index < layout.size(); ++index) {
        if (layout[index] == '%') {
            const bool unpadded = layout.substr(index).starts_with("%-");
            const auto letter = index + (unpadded ? 2 : 1);
            if (letter < layout.size() && append_field(text, layout[letter], time, day, unpadded ? 1 : 2)) {
                index = letter;
                continue;
            }
        }
        text += layout[index];
    }
    return text;
}

std::string all_day_text(const core::Span& span)
{
    const Date first(span.start);
    const auto last = Date(span.end) - 1;
    if (last == first) {
        return trf("{0}   All day", format_date(first, "%a %-d %b %Y"));
    }
    // A day and a month alone would be read in the year that the span gives once: at its end in most languages, at
    // its start in those that write the year first.
    if (first.year() == last.year())
        return trf("{0} – {1}   All day", format_date(first, "%a %-d %b|span start, the same year"),
                   format_date(last, "%a %-d %b %Y|span end, the same year"));
    return trf("{0} – {1}   All day", format_date(first, "%a %-d %b %Y"), format_date(last, "%a %-d %b %Y"));
}

std::string timed_text(const core::Span& span)
{
    auto text = full_time_text(span.start);
    if (span.end != span.start) {
        text += " – ";
        if (Date(span.end) == Date(span.start))
            text += hour_minute_text(time_of(span.end));
        else
            text += span.end.year() == span.start.year() ? format_date_time(span.end, "%a %-d %b %H:%M")
                                                         : full_time_text(span.end);
    }
    return text;
}

} // namespace

std::string format_date(Date date, std::string_view pattern)
{
    return format_date_time(date, pattern);
}

std::string format_date_time(DateTime time, std::string_view pattern)
{
    return format_fields(time, std::nullopt, pattern);
}

std::string format_day_of_month(int day, int month, std::string_view pattern)
{
    return format_fields(DateTime(Date(2000, month, 1)), month_day_number(day), pattern);
}

std::string format_date_in_sentence(DateTime time, std::string_view pattern)
{
    return format_fields(time, month_day_number(time.day()), pattern);
}

std::string month_day_number(int day)
{
    return day == 1 ? std::string(tr("1|the first day of a month, in a sentence")) : std::to_string(day);
}

std::string full_time_text(DateTime time)
{
    return format_date_time(time, "%a %-d %b %Y   %H:%M");
}

std::string day_text(Date date, Date today)
{
    if (date == today) {
        return std::string(tr("Today"));
    }
    if (date == today + 1) {
        return std::string(tr("Tomorrow"));
    }
    return format_date(date, date.year() == today.year() ? "%a %-d %b" : "%-d %b %Y");
}

std::string day_at_time(DateTime time, Date today)
{
    // It stands inside a line ("Synced {0}"), where the words for today and tomorrow are written small.
    const Date date(time);
    const auto day = date == today       ? std::string(tr("today|inside a line"))
                     : date == today + 1 ? std::string(tr("tomorrow|inside a line"))
                                         : day_text(date, today);
    return trf("{0} at {1}", day, hour_minute_text(time_of(time)));
}

std::optional<std::string> instant_text(std::int64_t unix_milliseconds, const core::Now& now)
{
    const auto time = now.pc_zone.clock_at(from_unix_ms(unix_milliseconds));
    if (std::abs(time.year()) > max_year) {
        return std::nullopt;
    }
    return day_at_time(time, core::today(now));
}

std::string span_text(const core::Item& item, DateTime start)
{
    if (!item.is_event()) {
        return full_time_text(start);
    }
    const auto span = core::occurrence_span(item, start);
    auto text = item.is_all_day() ? all_day_text(span) : timed_text(span);
    if (const auto years = start.year() - item.due.year(); item.repeat == core::Repeat::Yearly && years > 0) {
        text += "  ·  ";
        text += tr_count(years, "1 year", "{0} years");
    }
    return text;
}

} // namespace tavix::labels
