#include "desktop/system_session.h"

#include "base/files.h"
#include "base/text.h"
#include "base/utf8.h"

#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>

namespace tavix::desktop {

namespace {

constexpr auto system_zone_file = "/etc/localtime";

/// The name of the zone file at `path`, which may be a link to it: what follows "zoneinfo/".
std::string zone_of_file(files::Path path)
{
    constexpr std::string_view folder = "zoneinfo/";
    constexpr int most_links = 8;
    // One link at a time, because the zone files are links among themselves: Oslo leads on to Berlin.
    for (int links = 0; links < most_links; ++links) {
        if (const auto start = path.native().rfind(folder); start != std::string::npos)
            return path.native().substr(start + folder.size());
        std::error_code not_a_link;
        path = path.parent_path() / std::filesystem::read_symlink(path, not_a_link);
        if (not_a_link)
            break;
    }
    return {};
}

std::string configured_zone()
{
    const char* variable = std::getenv("TZ");
    std::string_view zone = variable ? variable : system_zone_file;
    if (zone.starts_with(':'))
        zone.remove_prefix(1);
    if (!zone.starts_with('/'))
        return std::string(zone);
    if (auto name = zone_of_file(zone); !name.empty() || zone != system_zone_file)
        return name;
    return std::string(text::trim(files::read("/etc/timezone").value_or("")));
}

} // namespace

std::string SystemSession::zone_name() const
{
    const auto name = configured_zone();
    return name.empty() ? "UTC" : name;
}

int SystemSession::first_weekday() const
{
    const locale_t locale = newlocale(LC_TIME_MASK, "", nullptr);
    if (!locale)
        return 0;
    // The locale names a date on which its weeks begin, and counts its first day from that one.
    constexpr std::uint32_t a_monday = 19971201;
    const auto origin =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale)));
    const int position = static_cast<unsigned char>(*nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale));
    freelocale(locale);
    return ((origin == a_monday ? 1 : 0) + position + 6) % 7;
}

std::string SystemSession::device_name() const
{
    if (const char* name = std::getenv("COMPUTERNAME"))
        return utf8::repaired(name);
    std::array<char, HOST_NAME_MAX + 1> host{};
    gethostname(host.data(), HOST_NAME_MAX);
    return utf8::repaired(host.data());
}

} // namespace tavix::desktop
