/*
 * Turns bytes into base64 text and back by passing bits through one 32-bit buffer, eight at a time
 * on the byte side and six on the text side. The two unpadded routines serve both alphabets; the
 * standard pair adds or strips "=" around them, and the URL pair calls them directly. Input that
 * can't be decoded gives no value, not a partial one.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace tavix::base64 {

namespace {

struct Alphabet {
    std::string_view digits;
    std::array<std::int8_t, 256> values{};

    constexpr explicit Alphabet(std::string_view characters)
        : digits(characters)
    {
        // -1 marks a byte that isn't a digit of the alphabet, which the decoder tests for.
        values.fill(-1);
        for (std::size_t value = 0; value < digits.size(); ++value)
            values[static_cast<unsigned char>(digits[value])] = static_cast<std::int8_t>(value);
    }
};

constexpr Alphabet standard{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
constexpr Alphabet for_urls{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"};

std::string encode_unpadded(std::string_view bytes, const Alphabet& alphabet)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char byte : bytes) {
        // Bits already written stay in the buffer until they fall off its top; the mask with 63
        // hides them.
        bits = bits << 8 | static_cast<unsigned char>(byte);
        for (count += 8; count >= 6; count -= 6)
            text += alphabet.digits[bits >> (count - 6) & 63];
    }
    // Zeros fill up the last digit: "M" (0x4D) gives 19, then 01 widened to 010000, so "TQ".
    if (count > 0)
        text += alphabet.digits[bits << (6 - count) & 63];
    return text;
}

std::optional<std::string> decode_unpadded(std::string_view text, const Alphabet& alphabet)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char digit : text) {
        const auto value = alphabet.values[static_cast<unsigned char>(digit)];
        if (value < 0)
            return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count);
        }
    }
    // A lone last digit has too few bits for a byte, and spare bits must be zero, or "TR" would
    // read as "M" just as "TQ" does.
    const auto spare_bits = bits & ((1U << count) - 1);
    if (count == 6 || spare_bits != 0)
        return std::nullopt;
    return bytes;
}

} // namespace

std::string encode(std::string_view bytes)
{
    auto text = encode_unpadded(bytes, standard);
    text.resize((text.size() + 3) / 4 * 4, '=');
    return text;
}

std::optional<std::string> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // A third "=" would stay and be refused, being outside the alphabet.
    for (int padding = 0; padding < 2 && text.ends_with('='); ++padding)
        text.remove_suffix(1);
    return decode_unpadded(text, standard);
}

std::string encode_url(std::string_view bytes)
{
    return encode_unpadded(bytes, for_urls);
}

std::optional<std::string> decode_url(std::string_view text)
{
    return decode_unpadded(text, for_urls);
}

} // namespace tavix::base64
