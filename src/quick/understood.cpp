#include "base/civil_text.h"
#include "core/day_rules.h"
#include "core/item.h"
#include "labels/alert_texts.h"
#include "labels/date_texts.h"
#include "labels/repeat_texts.h"
#include "labels/translate.h"
#include "labels/wording.h"
#include "quick/quick.h"

#include <algorithm>
#include <limits>

namespace tavix::quick {
namespace {

std::int32_t capped(std::int64_t number)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(number, std::numeric_limits<std::int32_t>::max()));
}

std::optional<std::string> time_text(const Quick& quick)
{
    if (quick.time && quick.end)
        return *quick.time + " – " + *quick.end;
    if (!quick.minutes) {
        // "until 5pm" alone ends the form's own time there; a day-long item has no end of its own.
        if (quick.end && !quick.all_day)
            return labels::trf("Until {0}|the end of a time", *quick.end);
        return quick.time;
    }
    const auto length = labels::duration_text(capped(*quick.minutes));
    return quick.time ? *quick.time + " · " + length : length;
}

/// The repeat as the form takes it, from the day that the sentence names.
core::Item repeat_rule(const Quick& quick, core::Repeat repeat, Date named)
{
    core::Item rule;
    rule.due = named;
    rule.repeat = repeat;
    rule.interval = capped(quick.interval.value_or(1));
    rule.days = quick.weekdays();
    rule.nth = quick.nth;
    rule.due = core::first_rule_day(rule, named);
    return rule;
}

} // namespace

std::vector<std::string> understood_texts(const Quick& quick, Date today)
{
    const auto named = quick.date ? parse_date(*quick.date).value_or(today) : today;
    // A repeat can move the day on to its first, which is the one that the form shows and saves.
    const auto rule = quick.repeat.transform([&](core::Repeat repeat) { return repeat_rule(quick, repeat, named); });
    std::vector<std::string> texts;
    if (quick.date)
        texts.push_back(labels::day_text(rule ? Date(rule->due) : named, today));
    if (quick.all_day)
        texts.emplace_back(labels::tr("All day"));
    if (auto time = time_text(quick))
        texts.push_back(*std::move(time));
    if (rule)
        texts.push_back(labels::capitalize_first(labels::repeat_sentence(*rule)));
    if (quick.location)
        texts.push_back("📍 " + *quick.location);
    if (quick.label)
        texts.push_back("#" + *quick.label);
    return texts;
}

} // namespace tavix::quick
