// Loading and committing the item list, beside what RapidJSON alone needs for the same file.

#include "scratch_store.h"
#include "workload.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

namespace tavix::bench {
namespace {

/// Without the byte-order mark, which RapidJSON does not take.
rapidjson::Document parse_rows(const files::Path& path)
{
    const auto text = files::read(path).value();
    rapidjson::Document rows;
    rows.Parse(text.c_str() + text.find('['));
    return rows;
}

/// Times `work` as at the start of the program, on memory that has not been touched yet.
void measure_cold(benchmark::State& state, const auto& prepare, const auto& work)
{
    for ([[maybe_unused]] auto pass : state) {
        prepare();
        malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        work();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void store_load(benchmark::State& state)
{
    ScratchStore scratch(workload());
    measure_cold(state, [&] { scratch.stop(); }, [&] { scratch.restart(); });
}

void store_load_yardstick_rapidjson_parse(benchmark::State& state)
{
    ScratchStore scratch(workload());
    const auto path = scratch.store().items_path();
    std::optional<rapidjson::Document> rows;
    measure_cold(state, [&] { rows.reset(); }, [&] { rows.emplace(parse_rows(path)); });
}

/// In a run's first seconds a commit also parses what the file held at the start, and serialises every item.
void store_commit_unprepared(benchmark::State& state)
{
    ScratchStore scratch(workload());
    measure_cold(state, [&] { scratch.restart(); }, [&] { scratch.store().lock_items().commit().value(); });
}

void store_commit_one_change(benchmark::State& state)
{
    ScratchStore scratch(workload());
    scratch.sign_in();
    auto items = scratch.store().lock_items();
    items.commit().value();
    for ([[maybe_unused]] auto pass : state) {
        items.entries()[workload_size / 2].item.title += '.';
        items.commit().value();
    }
}

void store_commit_yardstick_rapidjson_write_and_flush(benchmark::State& state)
{
    ScratchStore scratch(workload());
    const auto path = scratch.store().items_path();
    const auto rows = parse_rows(path);
    for ([[maybe_unused]] auto pass : state) {
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter writer(text);
        writer.SetIndent(' ', 2);
        rows.Accept(writer);
        files::replace(path, {text.GetString(), text.GetSize()}).value();
    }
}

/// Linear when ten times the items take about ten times as long.
void store_add_then_delete_all(benchmark::State& state)
{
    const auto batch = workload(static_cast<std::size_t>(state.range()));
    for ([[maybe_unused]] auto pass : state) {
        ScratchStore scratch;
        scratch.sign_in();
        auto items = scratch.store().lock_items();
        for (const auto& item : batch)
            items.add(item);
        items.commit().value();
        items.entries().clear();
        items.commit().value();
    }
}

/// The same however much the state holds.
void store_read_sync_state(benchmark::State& state)
{
    ScratchStore scratch;
    const auto fill = [&](store::State& all) { all.dirty.resize(static_cast<std::size_t>(state.range()), "id"); };
    scratch.store().change_sync_state(fill).value();
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(scratch.store().sync_state()->is_signed_in());
}

BENCHMARK(store_load)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(store_load_yardstick_rapidjson_parse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(store_commit_unprepared)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(store_commit_one_change)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(store_commit_yardstick_rapidjson_write_and_flush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(store_add_then_delete_all)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(store_read_sync_state)->Arg(1)->Arg(10'000);

} // namespace
} // namespace tavix::bench
