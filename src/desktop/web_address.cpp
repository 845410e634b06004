/*
 * Accepts http and https addresses that have something after the prefix and hold no control
 * character, double quote or white space. The prefix must be in lower case.
 */
#include "desktop/web_address.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tavix::desktop {

namespace {

bool is_forbidden(char32_t character)
{
    const bool is_control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
    return is_control || character == '"' || text::is_space(character);
}

bool continues_after(std::string_view text, std::string_view start)
{
    return text.starts_with(start) && text.size() > start.size();
}

} // namespace

bool is_web_address(std::string_view text)
{
    // `utf8::next` moves `offset` on, so the loop has no step of its own.
    for (std::size_t offset = 0; offset < text.size();) {
        if (is_forbidden(utf8::next(text, offset)))
            return false;
    }
    return continues_after(text, "http://") || continues_after(text, "https://");
}

} // namespace tavix::desktop
