#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::quick {

/// What neither a title nor a place ends with.
inline constexpr std::string_view loose_ends = " ,-";

/// A typed text, and which of its parts have been understood. Text that was used once is not used again.
class Sentence {
public:
    explicit Sentence(std::string_view typed);

    /// The text with Thai digits as ASCII digits. All offsets count its bytes.
    std::string_view text() const { return m_text; }

    /// The same bytes as the patterns want them: ASCII letters in lower case.
    std::string_view folded() const { return m_folded; }

    bool is_consumed(std::size_t offset) const { return m_consumed[offset]; }
    bool any_consumed(std::size_t offset, std::size_t length) const;
    void consume(std::size_t offset, std::size_t length);

    /// What is left of the text as it was typed, tidied into a title.
    std::string title() const;

private:
    std::string_view m_typed;
    std::string m_text;
    std::string m_folded;
    std::vector<bool> m_consumed;
};

} // namespace tavix::quick
