// Loading and committing the item list, beside what RapidJSON alone needs for the same file.

#include "scratch_store.h"
#include "workload.h"

#include <benchmark/benchmark.h>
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

void store_load(benchmark::State& state)
{
    ScratchStore scratch(workload());
    for ([[maybe_unused]] auto pass : state) {
        scratch.restart();
        state.PauseTiming();
        scratch.stop();
        state.ResumeTiming();
    }
}

void store_load_yardstick_rapidjson_parse(benchmark::State& state)
{
    ScratchStore scratch(workload());
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(parse_rows(scratch.store().items_path()).Size());
}

void store_commit_one_change(benchmark::State& state)
{
    ScratchStore scratch(workload());
    scratch.sign_in();
    auto items = scratch.store().lock_items();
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

BENCHMARK(store_load)->Unit(benchmark::kMillisecond);
BENCHMARK(store_load_yardstick_rapidjson_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(store_commit_one_change)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(store_commit_yardstick_rapidjson_write_and_flush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(store_add_then_delete_all)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(store_read_sync_state)->Arg(1)->Arg(10'000);

} // namespace
} // namespace tavix::bench
