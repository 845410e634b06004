#include "base/civil_text.h"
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
    if (!quick.minutes)
        return quick.time;
    const auto length = labels::duration_text(capped(*quick.minutes));
    return quick.time ? *quick.time + " · " + length : length;
}

std::string repeat_text(const Quick& quick, core::Repeat repeat, Date first)
{
    core::Item item;
    item.due = first;
    item.repeat = repeat;
    item.interval = capped(quick.interval.value_or(1));
    item.days = quick.weekdays();
    return labels::capitalize_first(labels::repeat_sentence(item));
}

} // namespace

std::vector<std::string> understood_texts(const Quick& quick, Date today)
{
    std::vector<std::string> texts;
    const auto date = quick.date ? parse_date(*quick.date).value_or(today) : today;
    if (quick.date)
        texts.push_back(labels::day_text(date, today));
    if (quick.all_day)
        texts.emplace_back(labels::tr("All day"));
    if (auto time = time_text(quick))
        texts.push_back(*std::move(time));
    if (quick.repeat)
        texts.push_back(repeat_text(quick, *quick.repeat, date));
    if (quick.location)
        texts.push_back("📍 " + *quick.location);
    if (quick.label)
        texts.push_back("#" + *quick.label);
    return texts;
}

} // namespace tavix::quick
