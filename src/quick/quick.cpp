#include "quick/quick.h"

#include "base/civil_text.h"
#include "quick/rules.h"
#include "quick/sentence.h"
#include "quick/tags.h"

#include <utility>

namespace tavix::quick {
namespace {

/// The order decides: the days of "every mon and wed" are taken before "mon" can be read as a date.
const std::vector<Rule>& all_rules()
{
    static const auto rules = [] {
        auto table = repeat_rules();
        for (const auto& group : {date_rules(), time_rules()})
            table.insert(table.end(), group.begin(), group.end());
        return table;
    }();
    return rules;
}

/// The hours of a night: from the evening to the small hours after its midnight.
constexpr TimeOfDay night_start(17, 0);
constexpr TimeOfDay night_end(6, 0);

/// "Tonight at 7" is 19:00 and "tonight at 1" or "midnight tonight" the small hours that follow, on the next
/// day, but for a night already under way: typed at half past midnight, "tonight at 1" is in half an hour, and
/// "midnight tonight" the next one.
void place_in_the_night(QuickState& state, const Now& now)
{
    if (!state.night || !state.time)
        return;
    if (state.plain_hour) {
        const auto hour = state.time->hour() % 12;
        const auto evening = TimeOfDay(hour + 12, state.time->minute());
        const auto small_hours = TimeOfDay(hour, state.time->minute());
        state.time = evening >= night_start ? evening : small_hours;
    }
    // A repeat's times stay on its days: "every Friday night at 1" is early on Fridays.
    const auto clock = time_of(now.clock);
    const bool night_under_way = state.date == now.today() && clock < night_end && *state.time > clock;
    if (state.date && *state.time < night_end && !night_under_way)
        state.date = *state.date + 1;
}

QuickState run_rules(Sentence& sentence, const Now& now)
{
    QuickState state;
    const auto folded = sentence.folded();
    for (const auto& rule : all_rules()) {
        rule.pattern.for_each_match(folded, [&](const Match& match) {
            const auto offset = static_cast<std::size_t>(match[0].data() - folded.data());
            if (!sentence.any_consumed(offset, match[0].size()) && rule.handle(match, state, now))
                sentence.consume(offset, match[0].size());
        });
    }
    return state;
}

} // namespace

std::optional<std::vector<Weekday>> Quick::weekdays() const
{
    if (!days)
        return std::nullopt;
    std::vector<Weekday> list;
    for (const auto number : *days)
        list.push_back(Weekday::Sunday + number);
    return list;
}

DateTime Now::later(std::int64_t seconds) const
{
    return moment.zone.clock_at(moment.instant + std::chrono::seconds(seconds));
}

Quick parse(std::string_view typed, DateTime now, std::span<const std::string> label_names)
{
    return parse(typed, Moment{zones::utc_instant(now)}, label_names);
}

Quick parse(std::string_view typed, const Moment& moment, std::span<const std::string> label_names)
{
    const Now now{moment};
    Sentence sentence(typed);
    auto state = run_rules(sentence, now);
    place_in_the_night(state, now);
    // "Tonight" typed at ten is later tonight, not two hours ago: the form keeps its own time then.
    if (state.date == now.today() && state.part_of_day <= time_of(now.clock))
        state.part_of_day.reset();
    fill(state.time, state.part_of_day);
    // A bare time means its next return; under a repeat, the form's own day stands.
    if (state.time && !state.repeat)
        fill(state.date, now.today() + (*state.time > time_of(now.clock) ? 0 : 1));

    Quick quick;
    quick.location = take_place(sentence);
    quick.label = take_label(sentence, label_names);
    quick.title = sentence.title();
    quick.date = state.date.transform(iso_date);
    quick.time = state.time.transform(hour_minute_text);
    quick.minutes = state.minutes;
    quick.end = state.end.transform(hour_minute_text);
    quick.all_day = state.all_day;
    quick.repeat = state.repeat;
    quick.interval = state.interval;
    quick.nth = state.nth;
    if (state.days) {
        quick.days.emplace();
        for (const auto day : *state.days)
            quick.days->push_back(std::to_underlying(day));
    }
    return quick;
}

} // namespace tavix::quick
