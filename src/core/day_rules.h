#pragma once

#include "core/item.h"

#include <vector>

// The calendar arithmetic under the repeat rules. Dates only: no times of day, no zones.
namespace tavix::core {

/// The weekday on which weeks begin, for the whole process. Applying the settings sets it.
Weekday first_day_of_week();
void set_first_day_of_week(Weekday weekday);

/// The first day of the week that holds `date`, the week beginning on `first`.
Date week_start(Date date, Weekday first = first_day_of_week());

/// Whether the dates of the series depend on the day its weeks begin: some weekday of its rule other than that of
/// `due`, every second week or more. Each day of that rule comes before the start in some kinds of week and after
/// it in others.
bool counts_weeks(const Item& item);

/// The day on which the series' weeks begin: its own, or else the first day of the week.
Weekday weeks_begin(const Item& item);

/// Gives a series whose dates depend on the day its weeks begin the day that its dates were reckoned from until
/// now, its own or `former`'s or else the first day of the week, so that they stay where they are whatever that
/// setting becomes. Another series keeps none.
void keep_week_start(Item& item, const Item* former = nullptr);

int days_in_month(Month month);

/// The same day that many months later or earlier, or the last day of a shorter month.
Date add_months(Date date, std::int64_t months);

/// The weekdays of a weekly or hourly rule: `days`, else all seven (hourly) or the weekday of `due`.
std::vector<Weekday> rule_weekdays(const Item& item);

/// The weekdays as an item keeps them: each once, in the given order, and none for an empty list.
std::optional<std::vector<Weekday>> distinct_days(const std::vector<Weekday>& days);

/// The day rule "on this date": its day of the month and, for a yearly repeat, its month.
NthDay day_rule_of(Date date, Repeat repeat);

/// The date that the rule names in a month. An offset or a missing fifth weekday can leave the month.
Date resolve_nth_day(const NthDay& rule, Month month);

/// False only for a fifth weekday that the month lacks.
bool nth_day_in_month(const NthDay& rule, Month month);

/// A Saturday or Sunday moved to the Friday before or the Monday after, as `weekend` says.
Date weekend_shift(Date date, Weekend weekend);

/// The day that `nth`, or else `month_day`, gives a monthly or yearly rule in that month.
Date main_month_day(const Item& item, Month month);

/// All days that a monthly or yearly rule picks for that month, in order and each once.
std::vector<Date> month_days(const Item& item, Month month);

/// The month from which a monthly or yearly rule counts its periods. It is not the month of `due`
/// when an offset or a weekend moved that day over the month's edge.
Month anchor_month(const Item& item);

/// The date that a series is shown as counting from: `due` before any weekend shift.
Date anchor_date(const Item& item);

/// Whether a series with this rule may start on that date.
bool is_rule_day(const Item& item, Date date);

/// The first date of a series that the user asked to begin on `picked`: the first rule day from
/// there on, moved off a weekend when the rule says so. A rule without any day gives `picked`.
Date first_rule_day(const Item& item, Date picked);

} // namespace tavix::core
