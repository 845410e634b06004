#pragma once

#include "base/json.h"
#include "base/memory.h"
#include "base/shares.h"

#include <vector>

namespace tavix::json {

namespace detail {

/// Fewer elements than this per thread cost more to hand out than they save.
inline constexpr std::size_t fewest_per_thread = 512;
inline constexpr std::size_t most_threads = 8;

} // namespace detail

/// Reads an array as `read` does, but with its elements shared out among several threads. Only for elements that
/// read independently of each other, and whose reading touches nothing shared but what is safe to share. The result
/// and the mismatch are those of `read`: when several elements fail, it is the first one's.
template <typename T>
Status read_in_parallel(Node node, std::vector<T>& list)
{
    if (!node.is(Kind::Array))
        return invalid_type(node, "a sequence");

    std::vector<Node> elements;
    elements.reserve(node.size());
    for (const auto element : node.elements())
        elements.push_back(element);

    const auto threads = share_count(elements.size(), detail::fewest_per_thread, detail::most_threads);
    std::vector<T> read;
    read.reserve(elements.size());
    memory::prefer_large_pages(read.data(), elements.size() * sizeof(T));
    read.resize(elements.size());
    if (threads == 1) {
        for (std::size_t index = 0; index < elements.size(); ++index)
            TRY(json::read(elements[index], read[index]));
        list = std::move(read);
        return {};
    }

    // Each thread stops at its own first failure; the threads' shares are in order, so the earliest failed share
    // holds the first failure of all.
    std::vector<Status> outcomes(threads);
    run_in_shares(elements.size(), threads, [&](std::size_t share, std::size_t first, std::size_t last) {
        for (auto index = first; index < last; ++index) {
            if (auto status = json::read(elements[index], read[index]); !status) {
                outcomes[share] = std::move(status);
                return;
            }
        }
    });
    for (auto& outcome : outcomes)
        TRY(std::move(outcome));
    list = std::move(read);
    return {};
}

/// Like `from_text`, for a list read with `read_in_parallel`.
template <typename T>
Result<std::vector<T>> list_from_text_in_parallel(std::string_view text)
{
    const auto document = TRY(Document::parse(text));
    std::vector<T> list;
    if (const auto status = read_in_parallel(document.root(), list); !status)
        return fail(document.describe(status.error()));
    return list;
}

} // namespace tavix::json
