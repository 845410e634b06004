// The answers of the commands a person waits on outside the calendar, with the workload and 5,000 items in Recently
// deleted. Each should come well within a frame or two; only those that save the whole list may take longer.

#include "base/civil_text.h"
#include "lib/engine.h"
#include "support/rig.h"
#include "workload.h"

#include <benchmark/benchmark.h>

#include <ranges>

namespace tavix::bench {
namespace {

using test::must;

constexpr std::size_t deleted_size = 5'000;

/// An engine with the workload saved, and as many more items deleted.
class BusyEngine : public test::Rig {
public:
    BusyEngine()
        : Rig(iso_date_time(core::local_now(workload_now())), workload_now().pc_zone.name())
    {
        auto all = workload(workload_size + deleted_size);
        {
            auto items = store().lock_items();
            for (auto& item : all)
                items.add(std::move(item));
            items.commit().value();
        }
        json::Array ids;
        for (const auto& entry : store().lock_items().entries() | std::views::drop(workload_size))
            ids.emplace_back(static_cast<std::int64_t>(entry.number.value));
        must(call("delete", json::Object{{"ids", ids}}));
        settle();
    }

    /// The number of an item in the middle of the list.
    std::int64_t middle() { return store().lock_items().entries()[workload_size / 2].number.value; }

    void measure(benchmark::State& state, std::string_view command, const json::Object& arguments)
    {
        const auto text = json::to_text(json::Value(arguments));
        for ([[maybe_unused]] auto run : state)
            benchmark::DoNotOptimize(must(engine().dispatcher().run("main", command, text)));
    }
};

void deleted_open(benchmark::State& state)
{
    BusyEngine().measure(state, "deleted", {});
}

/// One item deleted and put back: two saves of the list, each with Recently deleted's file.
void delete_and_restore(benchmark::State& state)
{
    BusyEngine rig;
    for ([[maybe_unused]] auto run : state) {
        const auto number = rig.middle();
        const auto id = *rig.item(ItemNumber(number)).id;
        must(rig.call("delete", json::Object{{"ids", json::Array{number}}}));
        must(rig.call("restore", json::Object{{"id", id}}));
        rig.settle();
    }
}

void detail_open(benchmark::State& state)
{
    BusyEngine rig;
    rig.measure(state, "detail", {{"id", rig.middle()}, {"around", true}});
}

/// What an open detail window asks again each minute and after each change, on a desktop screen.
void detail_again(benchmark::State& state)
{
    BusyEngine rig;
    const auto shown = must(rig.call("detail", json::Object{{"id", rig.middle()}, {"around", false}}));
    rig.measure(state, "detail", {{"id", rig.middle()}, {"at", shown["at"]}, {"around", false}});
}

void form_open_item(benchmark::State& state)
{
    BusyEngine rig;
    must(rig.call("open_form", json::Object{{"id", rig.middle()}, {"copy", false}}));
    rig.measure(state, "form_open", {});
}

void form_save_item(benchmark::State& state)
{
    BusyEngine rig;
    must(rig.call("open_form", json::Object{{"id", rig.middle()}, {"copy", false}}));
    const auto draft = must(rig.call("form_open"))["draft"];
    for ([[maybe_unused]] auto run : state) {
        must(rig.call("form_save", json::Object{{"id", rig.middle()}, {"draft", draft}}));
        rig.settle();
    }
}

void settings_open(benchmark::State& state)
{
    BusyEngine().measure(state, "settings", {});
}

BENCHMARK(deleted_open)->Unit(benchmark::kMillisecond);
BENCHMARK(delete_and_restore)->Unit(benchmark::kMillisecond);
BENCHMARK(detail_open)->Unit(benchmark::kMillisecond);
BENCHMARK(detail_again)->Unit(benchmark::kMillisecond);
BENCHMARK(form_open_item)->Unit(benchmark::kMillisecond);
BENCHMARK(form_save_item)->Unit(benchmark::kMillisecond);
BENCHMARK(settings_open)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix::bench
