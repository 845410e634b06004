// A language's first lookup reads its table, and must take under 20 ms.

#include "labels/catalogue.h"

#include <benchmark/benchmark.h>

namespace tavix::bench {

namespace {

void first_translation(benchmark::State& state)
{
    const auto language = static_cast<Language>(state.range(0));
    state.SetLabel(std::string(language_code(language)));
    for ([[maybe_unused]] auto run : state)
        benchmark::DoNotOptimize(labels::Catalogue(language).texts().contains("Today"));
}

BENCHMARK(first_translation)
    ->Arg(std::to_underlying(Language::English))
    ->Arg(std::to_underlying(Language::German))
    ->Arg(std::to_underlying(Language::Thai))
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tavix::bench
