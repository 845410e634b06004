// Prints data/places/names.json: the names of the zone table's countries and cities in every language
// but English, and each language's order of countries, all from ICU's CLDR data.
//
//     place-names data/places > names.json

#include "base/files.h"
#include "base/json.h"
#include "base/language.h"
#include "base/text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace tavix;

/// A key with the English name that serves where a language has no other.
struct Place {
    std::string key;
    std::string english;
};

using Names = std::map<std::string, std::vector<std::string>>;

std::string to_utf8(const icu::UnicodeString& text)
{
    std::string bytes;
    return text.toUTF8String(bytes);
}

Result<std::vector<Place>> read_places(const std::string& path, std::size_t key_column, std::size_t name_column)
{
    const auto table = TRY(files::read(path));
    std::vector<Place> places;
    for (const auto line : text::lines(table)) {
        if (line.starts_with('#'))
            continue;
        const auto columns = text::split(line, '\t');
        const auto name = columns.at(name_column);
        places.push_back(
            {std::string(columns.at(key_column)), text::replace_all(name.substr(name.rfind('/') + 1), "_", " ")});
    }
    return places;
}

void add_name(Names& names, const Place& place, const icu::UnicodeString& name)
{
    auto translated = to_utf8(name);
    names[place.key].push_back(translated == place.english ? "" : std::move(translated));
}

Result<void> add_countries(Names& names, const std::vector<Place>& countries, const icu::Locale& locale)
{
    auto status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status))
        return fail("no collation for {}: {}", locale.getName(), u_errorName(status));

    std::vector<std::string> order;
    std::map<std::string, icu::UnicodeString> name_of;
    for (const auto& country : countries) {
        add_name(names, country, icu::Locale("", country.key.c_str()).getDisplayCountry(locale, name_of[country.key]));
        order.push_back(country.key);
    }
    std::ranges::stable_sort(order, [&](const std::string& left, const std::string& right) {
        return collator->compare(name_of[left], name_of[right], status) == UCOL_LESS;
    });
    names["#order"].push_back(text::join(order, " "));
    return {};
}

Result<void> add_cities(Names& names, const std::vector<Place>& zones, const icu::Locale& locale)
{
    auto status = U_ZERO_ERROR;
    const std::unique_ptr<icu::TimeZoneNames> zone_names(icu::TimeZoneNames::createInstance(locale, status));
    if (U_FAILURE(status))
        return fail("no zone names for {}: {}", locale.getName(), u_errorName(status));

    for (const auto& zone : zones) {
        // CLDR files a renamed zone under its first name, and does not know the newest zones at all.
        icu::UnicodeString id;
        icu::UnicodeString city;
        auto known = U_ZERO_ERROR;
        icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(zone.key), id, known);
        if (U_SUCCESS(known))
            zone_names->getExemplarLocationName(id, city);
        add_name(names, zone, city);
    }
    return {};
}

/// JSON with one key to a line, so that a change of the data shows as a small change of the file.
Result<std::string> names_file(const std::string& folder)
{
    const auto countries = TRY(read_places(folder + "/iso3166.tab", 0, 1));
    const auto zones = TRY(read_places(folder + "/zone.tab", 2, 2));

    Names names;
    for (const auto code : std::span(language_codes).subspan(1)) {
        const auto locale = icu::Locale::createCanonical(std::string(code).c_str());
        TRY(add_countries(names, countries, locale));
        TRY(add_cities(names, zones, locale));
    }

    std::vector<std::string> lines;
    for (const auto& [key, texts] : names)
        lines.push_back(fmt::format("  {}: {}", json::to_text(key), json::to_text(texts)));
    return fmt::format("{{\n{}\n}}\n", text::join(lines, ",\n"));
}

} // namespace

int main(int count, char** arguments)
{
    const auto file = count == 2 ? names_file(arguments[1]) : fail("usage: place-names FOLDER");
    if (!file) {
        fmt::print(stderr, "{}\n", file.error().text);
        return 1;
    }
    fmt::print("{}", *file);
    return 0;
}
