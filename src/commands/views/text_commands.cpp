/*
 * Registers commands that answer with finished wording: the texts of the current language, the
 * rows of a place picker, the present time, and lists of times and lengths. Each handler builds
 * its answer afresh from the context's clock, the zone list or the labels and keeps nothing
 * between calls. language and places look up the current language when called, so their answers
 * match the language set at that moment.
 */
#include "commands/context.h"
#include "commands/registry.h"
#include "commands/views/bindings.h"
#include "labels/alert_texts.h"
#include "labels/catalogue.h"
#include "labels/date_texts.h"
#include "labels/translate.h"
#include "zones/places.h"

#include <algorithm>
#include <tuple>

namespace tavix::commands {

namespace {

struct LanguageTexts {
    std::string_view code;
    labels::Catalogue::Texts texts;
    labels::Catalogue::Counted counted;

    static constexpr auto json_form()
    {
        return json::record("Language", json::field("code", &LanguageTexts::code),
                            json::field("texts", &LanguageTexts::texts),
                            json::field("counted", &LanguageTexts::counted));
    }
};

/// One row of the place picker.
struct PlaceRow {
    std::string label;
    /// The label and the English names, for the user to find the place in either language.
    std::string search;
    // Borrowed from the zone entry, as is the zone, while label and search are owned. The entry's
    // characters must outlive the row.
    std::string_view country;
    std::string_view zone;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("Place", field("label", &PlaceRow::label), field("search", &PlaceRow::search),
                            field("country", &PlaceRow::country), field("zone", &PlaceRow::zone));
    }
};

LanguageTexts language()
{
    const auto language = labels::current_language();
    const auto& catalogue = labels::Catalogue::of(language);
    return {.code = language_code(language), .texts = catalogue.texts(), .counted = catalogue.counted()};
}

PlaceRow place_row(const zones::ZoneEntry& entry, Language language, Instant now)
{
    auto label = zones::zone_text(entry, language, now);
    // Must run before the label is moved into the row below, since the search text copies it.
    // Where a country has no English name, the entry's own country value takes its place.
    auto search =
        fmt::format("{} {} {} {}", label, zones::country_name(entry.country, Language::English).value_or(entry.country),
                    zones::city_from_zone(entry.zone), entry.comment);
    return {.label = std::move(label), .search = std::move(search), .country = entry.country, .zone = entry.zone};
}

/// Every zone of the world, in the current language's order of countries.
std::vector<PlaceRow> places(Context& context)
{
    const auto language = labels::current_language();
    const auto zones = zones::load_zones();

    // Sorted by position, then name, then index into the zones. The index makes every tuple
    // distinct, so zones of one country keep their loaded order although the sort is not stable:
    // indexes 4 and 9 stay 4, then 9.
    std::vector<std::tuple<std::size_t, std::string_view, std::size_t>> order;
    for (const auto& entry : zones) {
        order.emplace_back(zones::country_position(entry.country, language),
                           zones::country_name(entry.country, language).value_or(""), order.size());
    }
    std::ranges::sort(order);

    // Read once, so that all rows are worded for the same moment.
    const auto now = context.clock.now();
    std::vector<PlaceRow> rows;
    for (const auto& [position, name, index] : order)
        rows.push_back(place_row(zones[index], language, now));
    return rows;
}

std::string now_text(Context& context)
{
    return labels::full_time_text(core::local_now(context.now()));
}

// Answers one text for each instant, in the same order. An instant that has no text gives an empty
// one, so that the caller can still match texts to instants by position.
std::vector<std::string> times(Context& context, const std::vector<std::int64_t>& instants)
{
    const auto now = context.now();
    // Sized beforehand because the transform writes through begin() and adds no elements.
    std::vector<std::string> texts(instants.size());
    std::ranges::transform(instants, texts.begin(),
                           [&](std::int64_t instant) { return labels::instant_text(instant, now).value_or(""); });
    return texts;
}

std::vector<std::string> lengths(const std::vector<std::int32_t>& minutes)
{
    std::vector<std::string> texts(minutes.size());
    std::ranges::transform(minutes, texts.begin(), labels::duration_text);
    return texts;
}

} // namespace

void bind_text_commands(Registry& registry)
{
    registry.task("language", language);
    registry.task("places", places);
    registry.task("now_text", now_text);
    // The names in braces stand for the arguments other than the context, so they change together
    // with the handler's signature.
    registry.task("times", times, {"ms"});
    registry.task("lengths", lengths, {"minutes"});
}

} // namespace tavix::commands
