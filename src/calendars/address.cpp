#include "calendars/address.h"

#include "base/text.h"
#include "labels/translate.h"

namespace tavix::calendars {

Result<std::string> check_address(std::string_view typed)
{
    typed = text::trim(typed);
    for (const std::string_view scheme : {"webcal://", "webcals://"}) {
        if (typed.starts_with(scheme))
            return "https://" + std::string(typed.substr(scheme.size()));
    }
    if (typed.starts_with("https://") || typed.starts_with("http://"))
        return std::string(typed);
    return fail(labels::tr("Give the calendar's address, starting with https://, http:// or webcal://."));
}

std::string address_host(std::string_view typed)
{
    const auto pieces = text::split(typed, '/');
    auto host = pieces.size() < 3 ? typed : pieces[2];
    host = host.substr(0, host.find_first_of("?#"));
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    return std::string(host);
}

} // namespace tavix::calendars
