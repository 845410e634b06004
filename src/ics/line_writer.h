#pragma once

#include <string>
#include <string_view>

namespace tavix::ics {

/// Builds an iCalendar text, folding its lines at 75 bytes and ending each in CR LF.
class LineWriter {
public:
    /// Adds a whole content line, which must hold no line break.
    void add(std::string_view line);

    /// Adds a property with a TEXT value. Whatever the value holds, it stays one line.
    void add_text(std::string_view name, std::string_view value);

    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

} // namespace tavix::ics
