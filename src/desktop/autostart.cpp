/*
 * Turns starting at login on and off through a desktop entry file, which itself holds the setting.
 * set_enabled writes or removes the entry, and is_enabled reads it back, looking for the exact
 * line that exec_line would write now. An entry made for another program path therefore counts as
 * off.
 */
#include "desktop/autostart.h"

#include "base/files.h"
#include "base/text.h"
#include "base/utf8.h"
#include "desktop/product.h"

namespace tavix::desktop {

namespace {

/// A desktop entry escapes twice: the argument inside its quotes, then the whole value.
std::string escaped(char byte)
{
    switch (byte) {
    case '\\': return R"(\\\\)";
    case '"':
    case '`':
    // A dollar sign becomes \\$: undoing the value's escapes leaves \$, and undoing the argument's
    // leaves $.
    case '$': return std::string(R"(\\)") + byte;
    case '%': return "%%";
    case '\n': return R"(\n)";
    case '\r': return R"(\r)";
    case '\t': return R"(\t)";
    default: return {byte};
    }
}

std::string exec_line(const std::filesystem::path& program)
{
    std::string line = "Exec=\"";
    for (const char byte : utf8::repaired(program.native()))
        line += escaped(byte);
    return line + "\" --hidden";
}

} // namespace

Autostart::Autostart(const std::filesystem::path& folder, std::filesystem::path program)
    : m_entry(folder / fmt::format("{}.desktop", identifier))
    , m_program(std::move(program))
{}

bool Autostart::is_enabled() const
{
    const auto entry = files::read(m_entry).value_or("");
    // A line that turns the entry off wins wherever it stands, so a matching Exec line does not
    // end the search.
    bool starts_us = false;
    for (const auto line : text::lines(entry)) {
        // The two ways in which the desktops' own settings turn an entry off.
        const auto tight = text::replace_all(line, " ", "");
        if (tight == "Hidden=true" || tight == "X-GNOME-Autostart-enabled=false")
            return false;
        starts_us |= line == exec_line(m_program);
    }
    return starts_us;
}

Result<void> Autostart::set_enabled(bool enabled) const
{
    if (!enabled)
        return files::remove(m_entry);
    // Checked only after the removal branch, so the entry can be removed even when the path is
    // unknown.
    if (m_program.empty())
        return fail("the program's path is not known");
    return files::replace(m_entry, fmt::format("[Desktop Entry]\nType=Application\nName={}\nIcon={}\n{}\n",
                                               product_name, identifier, exec_line(m_program)));
}

} // namespace tavix::desktop
