#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tavix {

/// How many threads share out `count` independent pieces of work, each thread taking at least `fewest`.
inline std::size_t share_count(std::size_t count, std::size_t fewest, std::size_t most)
{
    const auto hardware = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    return std::max<std::size_t>(std::min({count / fewest, hardware, most}), 1);
}

/// Runs `work(share, first, last)` for each of `shares` consecutive shares of the pieces [0, count), the first on
/// this thread and the others on threads of their own, and returns once all are done.
template <typename Work>
void run_in_shares(std::size_t count, std::size_t shares, const Work& work)
{
    const auto run = [&](std::size_t share) { work(share, count * share / shares, count * (share + 1) / shares); };
    std::vector<std::jthread> others;
    others.reserve(shares - 1);
    for (std::size_t share = 1; share < shares; ++share)
        others.emplace_back(run, share);
    run(0);
}

} // namespace tavix
