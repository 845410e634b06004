/*
 * Reads semantic versions and ranks them. parse_version cuts the text from its end, first the
 * build, then the pre-release, and what is left must be three numbers; a part that doesn't fit
 * gives nullopt. compare_precedence goes the other way, from the numbers to the pre-release
 * identifiers, and stops at the first difference.
 */
#include "updates/version.h"

#include "base/text.h"

#include <algorithm>

namespace tavix::updates {
namespace {

bool is_identifier(std::string_view part)
{
    return !part.empty() &&
           std::ranges::all_of(part, [](char c) { return text::is_ascii_letter(c) || text::is_digit(c) || c == '-'; });
}

/// Numbers rank below words. They are compared as texts, since they may be of any length.
std::weak_ordering compare_identifiers(const std::string& left, const std::string& right)
{
    // The sides are swapped so that a number comes out less: for "7" and "rc" this is false <=>
    // true.
    if (text::all_digits(left) != text::all_digits(right))
        return text::all_digits(right) <=> text::all_digits(left);
    // The longer number is the larger, so "9" ranks below "10", which comparing the texts would
    // reverse.
    if (text::all_digits(left) && left.size() != right.size())
        return left.size() <=> right.size();
    return left <=> right;
}

} // namespace

std::optional<Version> parse_version(std::string_view version)
{
    if (version.starts_with('v'))
        version.remove_prefix(1);

    Version parsed;
    // The build goes first because it may contain a hyphen: in "1.2.0+a-b" no pre-release must be
    // found.
    if (const auto parts = text::split_once(version, '+')) {
        if (!std::ranges::all_of(text::split(parts->second, '.'), is_identifier))
            return std::nullopt;
        parsed.build = parts->second;
        version = parts->first;
    }
    if (const auto parts = text::split_once(version, '-')) {
        const auto identifiers = text::split(parts->second, '.');
        if (!std::ranges::all_of(identifiers, is_identifier))
            return std::nullopt;
        parsed.pre_release.assign(identifiers.begin(), identifiers.end());
        version = parts->first;
    }

    const auto numbers = text::split(version, '.');
    if (numbers.size() != parsed.numbers.size())
        return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto number = text::to_number<std::uint64_t>(numbers[i]);
        if (!number)
            return std::nullopt;
        parsed.numbers[i] = *number;
    }
    return parsed;
}

std::weak_ordering compare_precedence(const Version& left, const Version& right)
{
    if (left.numbers != right.numbers)
        return left.numbers <=> right.numbers;
    // A version without a pre-release ranks above one with it: for 1.2.0-beta and 1.2.0 this is
    // false <=> true, so less. Two without are equivalent.
    if (left.pre_release.empty() || right.pre_release.empty())
        return left.pre_release.empty() <=> right.pre_release.empty();
    // Where one list begins the other, the shorter ranks lower: beta is below beta.1.
    return std::lexicographical_compare_three_way(left.pre_release.begin(), left.pre_release.end(),
                                                  right.pre_release.begin(), right.pre_release.end(),
                                                  compare_identifiers);
}

} // namespace tavix::updates
