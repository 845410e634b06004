#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::updates {

/// A semantic version, such as "1.2.0-beta.1+a1b2c3d".
struct Version {
    std::array<std::uint64_t, 3> numbers{}; ///< Major, minor and patch.
    std::vector<std::string> pre_release;
    std::string build;
};

/// Reads a semantic version, with or without a leading "v".
std::optional<Version> parse_version(std::string_view version);

/// Orders versions by their precedence, in which the build takes no part.
std::weak_ordering compare_precedence(const Version& left, const Version& right);

} // namespace tavix::updates
