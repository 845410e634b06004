#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace re2 {
class RE2;
}

namespace tavix::quick {

/// One match of a pattern. A group that took no part in it is the empty text.
class Match {
public:
    static constexpr std::size_t max_groups = 10;

    /// The group with that number; 0 is the whole match.
    std::string_view operator[](std::size_t group) const { return m_groups[group]; }

    /// The first of two alternative groups that is not empty.
    std::string_view either(std::size_t first, std::size_t second) const
    {
        return m_groups[m_groups[first].empty() ? second : first];
    }

private:
    friend class Pattern;
    std::array<std::string_view, max_groups + 1> m_groups;
};

/// A regular expression over lower-case text that may name the word lists {EN_DAYS}, {TH_DAYS},
/// {EN_MONTHS}, {EN_ORDINALS}, {TH_MONTHS}, {TH_N} and
/// {TIME}. It may be used from several threads at once.
class Pattern {
public:
    explicit Pattern(std::string_view source);

    /// Calls `visit` with each match, from left to right and never overlapping.
    void for_each_match(std::string_view text, const std::function<void(const Match&)>& visit) const;

private:
    std::shared_ptr<const re2::RE2> m_expression;
};

} // namespace tavix::quick
