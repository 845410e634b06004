#pragma once

#include "core/clocks.h"
#include "core/item.h"

#include <cstddef>
#include <vector>

namespace tavix::bench {

inline constexpr std::size_t workload_size = 10'000;

/// The present of the workload: noon UTC on 10 March 2026, on a PC in Berlin.
core::Now workload_now();

/// A busy person's items, the same on every run. They are spread over the four years around
/// `workload_now()` and over five zones. Half are events, one in five repeats (daily to yearly, some
/// counted, some with an end date), 60 % have alerts and some are in Thai. Each has an id and a stamp.
std::vector<core::Item> workload(std::size_t size = workload_size);

} // namespace tavix::bench
