// The next occurrence of a series begun in 1900 may cost 3 times that of one begun last week.

#include "core/occurrences.h"
#include "workload.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace tavix::bench {

namespace {

using core::Repeat;

void next_occurrence(benchmark::State& state, Repeat kind)
{
    const bool counted = state.range(0) != 0;
    const bool from_1900 = state.range(1) != 0;
    const auto now = core::local_now(workload_now());

    core::Item item;
    item.due = at_time(from_1900 ? Date(1900, 1, 1) : Date(now) - days_per_week, TimeOfDay(9, 0));
    item.repeat = kind;
    item.interval = 2;
    if (kind != Repeat::Daily)
        item.days = {Weekday::Monday, Weekday::Thursday};
    if (counted)
        item.times = std::numeric_limits<std::int32_t>::max();

    for ([[maybe_unused]] auto run : state)
        benchmark::DoNotOptimize(core::next_occurrence(item, now));
}

void by_count_and_age(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"counted", "from_1900"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});
}

/// A counted yearly series on every day of the year, each day a rule of its own, as a calendar file may say it, or
/// a shared item say it many times over. Each occurrence counted from the start looks at the rules of its month.
void next_occurrence_by_day_rules(benchmark::State& state)
{
    const auto now = core::local_now(workload_now());
    core::Item item;
    item.due = at_time(state.range(0) != 0 ? Date(1900, 1, 1) : Date(now) - days_per_week, TimeOfDay(9, 0));
    item.repeat = Repeat::Yearly;
    item.times = std::numeric_limits<std::int32_t>::max();
    for (std::uint32_t month = 1; month <= months_per_year; ++month) {
        for (std::int32_t day = 1; day <= 28; ++day)
            item.also.push_back({.n = day, .day = core::Day::Day, .month = month});
    }
    for ([[maybe_unused]] auto run : state)
        benchmark::DoNotOptimize(core::next_occurrence(item, now));
}

BENCHMARK_CAPTURE(next_occurrence, hourly, Repeat::Hourly)->Apply(by_count_and_age);
BENCHMARK_CAPTURE(next_occurrence, daily, Repeat::Daily)->Apply(by_count_and_age);
BENCHMARK_CAPTURE(next_occurrence, weekly, Repeat::Weekly)->Apply(by_count_and_age);
BENCHMARK(next_occurrence_by_day_rules)->ArgName("from_1900")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tavix::bench
