#include "core/ids.h"

#include <cstdint>

namespace tavix::core {

namespace {

constexpr std::uint64_t share_bit = std::uint64_t{1} << 50;

} // namespace

LabelId share_label_id(std::string_view share_id)
{
    // FNV-1a, cut to 48 bits, with a bit above them that no own label's id reaches.
    constexpr std::uint64_t offset_basis = 0xcbf29ce484222325;
    constexpr std::uint64_t prime = 0x100000001b3;
    constexpr std::uint64_t kept_bits = (std::uint64_t{1} << 48) - 1;

    auto hash = offset_basis;
    for (const char byte : share_id) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * prime;
    }
    return LabelId{(hash & kept_bits) | share_bit};
}

bool is_share_label(LabelId label)
{
    return (label.value & share_bit) != 0;
}

} // namespace tavix::core
