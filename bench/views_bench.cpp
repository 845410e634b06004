// `list` may take 3 times as long as RapidJSON takes to write its answer, and 12 times as long for 10 times the
// items. A month of `calendar`, and `detail` with both neighbours, may take as long as libical takes merely to
// expand the same events over the same six weeks.

#include "base/json.h"
#include "commands/views/detail.h"
#include "commands/views/grid.h"
#include "commands/views/list_model.h"
#include "ics/writer.h"
#include "workload.h"

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace tavix::bench {

namespace {

using namespace commands;

std::vector<store::ItemEntry> entries_of(std::vector<core::Item> items)
{
    std::vector<store::ItemEntry> entries;
    entries.reserve(items.size());
    for (auto& item : items)
        entries.push_back({.item = std::move(item), .number = ItemNumber(entries.size() + 1)});
    return entries;
}

/// The workload with its reminders made events.
std::vector<core::Item> events()
{
    auto items = workload();
    for (auto& item : items) {
        // Past reminders come out of the workload as Done or Overdue, so the status is levelled
        // here. Those without an event then get one of an hour: due 09:15, end 10:15.
        item.status = core::Status::Pending;
        if (!item.event)
            item.event = {.end = item.due + seconds_per_hour};
    }
    return items;
}

// Each call makes a new store::State, so a benchmark that calls this inside its loop times every
// run with one that no earlier run has touched.
ViewPrefs default_prefs()
{
    return {workload_now(), {}, std::make_shared<store::State>(), {}};
}

Period this_month()
{
    return {CalendarView::Month, core::today(workload_now())};
}

std::string list_answer(Entries entries)
{
    const auto prefs = default_prefs();
    return json::to_text(list_model(entries, prefs));
}

void list(benchmark::State& state)
{
    const auto entries = entries_of(workload(state.range(0)));
    for ([[maybe_unused]] auto run : state)
        benchmark::DoNotOptimize(list_answer(entries));
}

void list_yardstick_rapidjson_write(benchmark::State& state)
{
    rapidjson::Document answer;
    // Parsed before the loop, so that only the writing is timed. The answer is that of the default
    // 10,000 items, so it compares with `list` at that size and not at 100,000.
    answer.Parse(list_answer(entries_of(workload())).c_str());
    for ([[maybe_unused]] auto run : state) {
        // A buffer keeps what was written to it and a writer takes one whole document, so each run
        // needs new ones.
        rapidjson::StringBuffer text;
        rapidjson::Writer writer(text);
        answer.Accept(writer);
        benchmark::DoNotOptimize(text.GetString());
    }
}

void calendar_month(benchmark::State& state)
{
    const auto entries = entries_of(events());
    for ([[maybe_unused]] auto run : state) {
        const auto prefs = default_prefs();
        benchmark::DoNotOptimize(json::to_text(calendar_grid(entries, this_month(), prefs)));
    }
    // Counted once, after the timing, to stand beside the libical yardstick's counter of the same
    // name.
    state.counters["occurrences"] = std::ssize(PeriodOccurrences(entries, this_month(), default_prefs()).events());
}

/// A hostile calendar's events, each repeating every hour, as a month shows them.
void calendar_month_of_hourly_series(benchmark::State& state)
{
    auto items = events();
    items.resize(static_cast<std::size_t>(state.range(0)));
    for (auto& item : items) {
        item.repeat = core::Repeat::Hourly;
        item.interval = 1;
        // Moves the start to 400 days before today and keeps the time of day: 14:30 becomes 14:30
        // on 3 February 2025. About 400 * 24 = 9,600 occurrences of each series then lie before
        // today.
        item.due = DateTime(core::today(workload_now()) - 400) + (item.due - DateTime(Date(item.due)));
        // Worked out from the new start, so it has to follow the line above. Half an hour within
        // an hourly step keeps a series from overlapping itself.
        item.event = {.end = item.due + 30 * seconds_per_minute};
        // A count or an end date from the workload would end the series early: 31 hourly times are
        // over in 30 hours, long before the month shown.
        item.end_date.reset();
        item.times.reset();
    }
    const auto entries = entries_of(std::move(items));
    for ([[maybe_unused]] auto run : state) {
        const auto prefs = default_prefs();
        benchmark::DoNotOptimize(json::to_text(calendar_grid(entries, this_month(), prefs)));
    }
}

/// The month's frame, which a step shows while presses come in a hurry: each day's count without its chips.
void calendar_month_frame(benchmark::State& state)
{
    const auto entries = entries_of(events());
    for ([[maybe_unused]] auto run : state) {
        const auto prefs = default_prefs();
        // Differs from `calendar_month` in the last argument alone, so the gap between their times
        // is what the chips cost.
        benchmark::DoNotOptimize(json::to_text(calendar_grid(entries, this_month(), prefs, WithChips::No)));
    }
}

/// The month's answer made ready to cross to the page, where its few dashes beyond ASCII become escapes.
void calendar_month_for_page(benchmark::State& state)
{
    const auto answer = json::to_text(calendar_grid(entries_of(events()), this_month(), default_prefs()));
    for ([[maybe_unused]] auto run : state) {
        benchmark::DoNotOptimize(json::bytes_beyond_ascii(answer));
        benchmark::DoNotOptimize(json::ascii_escaped(answer));
    }
    state.counters["bytes"] = static_cast<double>(answer.size());
}

void detail_with_neighbours(benchmark::State& state)
{
    const auto entries = entries_of(events());
    // The first one-off event of today. There must be one, as the result is dereferenced at once:
    // 10,000 items over 1,460 days make about seven a day, and four in five don't repeat.
    const auto& shown = *std::ranges::find_if(entries, [](const store::ItemEntry& entry) {
        return Date(entry.item.due) == core::today(workload_now()) && !entry.item.repeats();
    });
    for ([[maybe_unused]] auto run : state) {
        const auto prefs = default_prefs();
        benchmark::DoNotOptimize(json::to_text(item_detail(entries, shown, std::nullopt, Around::Yes, prefs)));
    }
}

void calendar_yardstick_libical_expand(benchmark::State& state)
{
    const auto ical_time = [](Date date) {
        const auto seconds = to_unix_ms(zones::utc_instant(date)) / 1000;
        return icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
    };
    const auto from = ical_time(this_month().first());
    // Midnight after the last day, as midnight at its start would leave that day's events out.
    const auto to = ical_time(this_month().last() + 1);
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> calendar(
        icalparser_parse_string(ics::write_calendar("Workload", events(), workload_now().instant).c_str()),
        icalcomponent_free);

    int occurrences = 0;
    // Captures nothing, because libical takes a plain function pointer; the total reaches it
    // through the void pointer.
    const auto count = [](icalcomponent*, icaltime_span*, void* total) { ++*static_cast<int*>(total); };
    for ([[maybe_unused]] auto run : state) {
        // Set back for every run, so that the counter below tells the occurrences of one pass and
        // not of all runs together.
        occurrences = 0;
        for (auto* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event != nullptr;
             event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
            icalcomponent_foreach_recurrence(event, from, to, count, &occurrences);
    }
    state.counters["occurrences"] = occurrences;
}

// The two sizes, 10,000 and 100,000, give the ratio for the limit on ten times the items.
BENCHMARK(list)->Arg(workload_size)->Arg(10 * workload_size)->Unit(benchmark::kMillisecond);
BENCHMARK(list_yardstick_rapidjson_write)->Unit(benchmark::kMillisecond);
BENCHMARK(calendar_month)->Unit(benchmark::kMillisecond);
BENCHMARK(calendar_month_of_hourly_series)->Arg(workload_size)->Unit(benchmark::kMillisecond);
BENCHMARK(calendar_month_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(calendar_month_for_page)->Unit(benchmark::kMillisecond);
BENCHMARK(detail_with_neighbours)->Unit(benchmark::kMillisecond);
BENCHMARK(calendar_yardstick_libical_expand)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tavix::bench
