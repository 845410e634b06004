// Whole commands, JSON in and out, on an engine that holds the workload. `quick_parse` and `form_view` run at
// every keystroke and may take 1 ms; a paste costs time linear in its length. Beside `list`, `overlaps` may
// take a quarter, and a cycle of the alerts thread with nothing due a tenth.

#include "base/civil_text.h"
#include "commands/alerts/alert_rules.h"
#include "lib/engine.h"
#include "support/items.h"
#include "support/rig.h"
#include "workload.h"

#include <benchmark/benchmark.h>

namespace tavix::bench {
namespace {

using test::must;

/// An engine with the workload, whose alerts until now have all been answered.
class LoadedEngine : public test::Rig {
public:
    LoadedEngine()
        : Rig(iso_date_time(core::local_now(workload_now())), workload_now().pc_zone.name())
    {
        for (auto& item : workload())
            store().lock_items().add(std::move(item));
        engine().alerts().tick();
        for (auto& entry : store().lock_items()) {
            if (entry.item.status == core::Status::Due)
                entry.item.status = entry.item.is_event() ? core::Status::Pending : core::Status::Overdue;
        }
    }

    /// The draft of an event that repeats on the second Tuesday.
    json::Value draft()
    {
        auto draft = *must(call("form_open"))["draft"].as_object();
        draft["event"] = true;
        draft["repeat"] = "Monthly";
        draft["nth"] = json::Object{{"N", 2}, {"Day", "Tuesday"}};
        return draft;
    }

    void measure(benchmark::State& state, std::string_view command, const json::Object& arguments)
    {
        const auto text = json::to_text(json::Value(arguments));
        for ([[maybe_unused]] auto run : state)
            benchmark::DoNotOptimize(must(engine().dispatcher().run("main", command, text)));
    }
};

void quick_parse(benchmark::State& state)
{
    LoadedEngine().measure(state, "quick_parse", {{"text", "Dentist tomorrow 3pm 1h @Clinic #default"}});
}

void quick_parse_paste(benchmark::State& state)
{
    std::string paste;
    while (std::ssize(paste) < state.range(0))
        paste += "Notes for the team on mon 9-11am, see #12 and a@b.c; ประชุมพรุ่งนี้บ่ายสอง ๑๐:๓๐ for 1.5 hours.\n";
    LoadedEngine().measure(state, "quick_parse", {{"text", paste}});
    state.SetBytesProcessed(state.iterations() * std::ssize(paste));
}

void form_view(benchmark::State& state)
{
    LoadedEngine rig;
    rig.measure(state, "form_view", {{"draft", rig.draft()}, {"month", "2026-03-01"}, {"calFor", "date"}});
}

void form_view_paste(benchmark::State& state)
{
    LoadedEngine rig;
    auto draft = *rig.draft().as_object();
    draft["description"] = std::string(static_cast<std::size_t>(state.range(0)), 'x');
    rig.measure(state, "form_view", {{"draft", draft}, {"calFor", "date"}});
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void overlaps(benchmark::State& state)
{
    LoadedEngine rig;
    rig.measure(state, "overlaps", {{"draft", rig.draft()}});
}

void alerts_idle_cycle(benchmark::State& state)
{
    LoadedEngine rig;
    for ([[maybe_unused]] auto run : state) {
        rig.engine().alerts().tick();
        rig.settle();
    }
}

void overlaps_and_alerts_yardstick_list(benchmark::State& state)
{
    LoadedEngine().measure(state, "list", {});
}

void alerts_catch_up_ten_years_hourly(benchmark::State& state)
{
    const auto behind = test::item("2016-03-10T09:30", R"("Repeat":"Hourly","Alert":10)");
    const auto now = workload_now();
    const commands::ClockReading clock{.zone = now.pc_zone, .now = core::local_now(now), .instant = now.instant};
    for ([[maybe_unused]] auto run : state) {
        auto item = behind;
        commands::catch_up(item, clock);
        benchmark::DoNotOptimize(item);
    }
}

BENCHMARK(quick_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(quick_parse_paste)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(form_view)->Unit(benchmark::kMicrosecond);
BENCHMARK(form_view_paste)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(overlaps)->Unit(benchmark::kMillisecond);
BENCHMARK(alerts_idle_cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(overlaps_and_alerts_yardstick_list)->Unit(benchmark::kMillisecond);
BENCHMARK(alerts_catch_up_ten_years_hourly)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix::bench
