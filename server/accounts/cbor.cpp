/*
 * Looks up one key in a CBOR map without decoding the whole. A view of the bytes is passed along
 * by reference and each value read is taken off its front, so keys and values have to be taken in
 * turn. Byte strings that are found are views into the caller's bytes and last no longer than
 * those do. What follows the wanted pair is not checked.
 */
#include "server/accounts/cbor.h"

#include <utility>

namespace tavix::server::cbor {

namespace {

constexpr int deepest_nesting = 8;

// In the order of the head's top three bits: take_head casts them to this type, and the
// comparisons by rank rest on it.
enum class Major { Unsigned, Negative, Bytes, Text, Array, Map, Tag, Simple };

struct Entry {
    Major major;
    std::uint64_t argument;
    std::string_view content; ///< Of a byte string or a text.

    std::optional<std::int64_t> integer() const
    {
        if (major > Major::Negative || !std::in_range<std::int64_t>(argument))
            return std::nullopt;
        const auto magnitude = static_cast<std::int64_t>(argument);
        // A negative number is held as -1 minus the argument: 6 stands for -7. The largest
        // argument let through gives the least int64, so nothing overflows.
        return major == Major::Unsigned ? magnitude : -1 - magnitude;
    }
};

std::optional<Entry> take_head(std::string_view& bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const unsigned info = first & 31U;
    // 24 to 27 mean that 1, 2, 4 or 8 bytes follow, highest first. In 0x19 0x01 0x00 the info is
    // 25, so two bytes follow and make 256.
    const std::size_t width = info < 24 ? 0 : std::size_t{1} << (info - 24);
    if (info > 27 || bytes.size() <= width)
        return std::nullopt;

    Entry entry{static_cast<Major>(first >> 5), width == 0 ? info : 0};
    for (const char byte : bytes.substr(1, width))
        entry.argument = entry.argument << 8 | static_cast<unsigned char>(byte);
    bytes.remove_prefix(1 + width);
    return entry;
}

/// Takes one whole value off the front, passing over what it holds.
std::optional<Entry> take(std::string_view& bytes, int depth = 0)
{
    auto entry = take_head(bytes);
    if (!entry || entry->major <= Major::Negative || entry->major == Major::Simple)
        return entry;
    // Each element takes at least one byte, so a count above the bytes left can't be met. The
    // depth limit bounds the recursion below.
    if (entry->major == Major::Tag || entry->argument > bytes.size() || depth == deepest_nesting)
        return std::nullopt;

    if (entry->major <= Major::Text) {
        entry->content = bytes.substr(0, entry->argument);
        bytes.remove_prefix(entry->argument);
        return entry;
    }
    for (auto left = entry->argument * (entry->major == Major::Map ? 2 : 1); left > 0; --left) {
        if (!take(bytes, depth + 1))
            return std::nullopt;
    }
    return entry;
}

std::optional<Entry> find(std::string_view bytes, const auto& is_wanted)
{
    const auto map = take_head(bytes);
    for (auto left = map && map->major == Major::Map ? map->argument : 0; left > 0; --left) {
        const auto key = take(bytes);
        const auto value = key ? take(bytes) : std::nullopt;
        // A malformed key or value ends the search with nothing. Of duplicate keys the first
        // counts.
        if (!value || is_wanted(*key))
            return value;
    }
    return std::nullopt;
}

std::optional<Entry> find_numbered(std::string_view map, std::int64_t key)
{
    return find(map, [&](const Entry& entry) { return entry.integer() == key; });
}

std::optional<std::string_view> bytes_of(const std::optional<Entry>& value)
{
    return value && value->major == Major::Bytes ? std::optional(value->content) : std::nullopt;
}

} // namespace

std::optional<std::string_view> find_bytes(std::string_view map, std::string_view key)
{
    return bytes_of(find(map, [&](const Entry& entry) { return entry.major == Major::Text && entry.content == key; }));
}

std::optional<std::string_view> find_bytes(std::string_view map, std::int64_t key)
{
    return bytes_of(find_numbered(map, key));
}

std::optional<std::int64_t> find_integer(std::string_view map, std::int64_t key)
{
    const auto value = find_numbered(map, key);
    return value ? value->integer() : std::nullopt;
}

} // namespace tavix::server::cbor
