#pragma once

#include "base/result.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tavix::ics {

/// The largest text that is read as a calendar: a hundred thousand events or more.
inline constexpr std::size_t max_calendar_bytes = std::size_t{64} * 1024 * 1024;

/// One content line. Its texts point into the `Document` that it came from.
struct Property {
    std::string_view name;   ///< Trimmed and in upper case.
    std::string_view params; ///< As written, without the leading ";". See `find_param`.
    std::string_view value;  ///< As written: neither trimmed nor unescaped.
};

/// What stands between a BEGIN line and its END line.
struct Component {
    std::string_view name; ///< Trimmed and in upper case; empty for the root.
    std::vector<Property> properties;
    std::vector<Component> children;
};

/// A calendar file's bytes as text: UTF-8, or UTF-16 when its first bytes tell so (`charsets::utf16_by_start`).
/// Folding counts octets, so a fold may fall inside a character: such a fold is joined first. A property's value
/// that is still not UTF-8 then is read in the charset that the property names (`CHARSET`, as old calendar files
/// wrote texts), and what is left ill-formed as Windows' Latin-1.
std::string calendar_text(std::string_view bytes);

/// Whether a calendar file's bytes are UTF-8 once the folds that fall inside a character are joined.
bool is_utf8_calendar(std::string_view bytes);

/// Whether the last calendar that the text begins is ended too. A server that stopped half-way, a download broken
/// off or a file copied while it was being written gives the first part of a calendar as if it were all of it.
bool ends_whole(std::string_view text);

/// An iCalendar text, unfolded and cut into its components.
class Document {
public:
    /// Skips lines that cannot be read and closes components left open. Only a text too large or
    /// too deeply nested for any real calendar is refused.
    static Result<Document> parse(std::string_view text);

    Document(Document&&) = default;
    Document& operator=(Document&&) = default;

    const Component& root() const { return m_root; }

private:
    Document() = default;

    // A vector, since a short string would move its bytes away from the views into it.
    std::vector<char> m_lines;
    Component m_root;
};

/// The first property called `name` (given in upper case), or null.
const Property* find_property(const Component& component, std::string_view name);

/// The value of the first parameter called `name` (given in upper case), without its quotes.
std::optional<std::string_view> find_param(const Property& property, std::string_view name);

} // namespace tavix::ics
