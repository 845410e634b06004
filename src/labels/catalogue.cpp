/*
 * Sorts a language's embedded JSON into lookup tables of views into the parsed document. Strings
 * go to `m_texts`; objects go through `add_counted`, which keeps their plural forms for `form` and
 * puts "other" among the plain texts. Empty entries are dropped, so they count as untranslated.
 */
#include "labels/catalogue.h"

#include "embedded/translations.h"
#include "labels/plural.h"

#include <array>
#include <mutex>
#include <stdexcept>

namespace tavix::labels {

const Catalogue& Catalogue::of(Language language)
{
    // Never destroyed: other threads may still hold texts while the process ends.
    static std::array<const Catalogue*, language_codes.size()> catalogues;
    static std::array<std::once_flag, language_codes.size()> loaded;

    const auto index = std::to_underlying(language);
    // If the constructor throws, the flag stays unset and the next call tries again.
    std::call_once(loaded[index], [&] { catalogues[index] = new Catalogue(language); });
    return *catalogues[index];
}

Catalogue::Catalogue(Language language)
    : m_language(language)
{
    if (language == Language::English)
        return;

    const auto file = fmt::format("{}.json", language_code(language));
    auto document = json::Document::parse(embedded::translations().find(file).value_or(""));
    if (!document || !document->root().is(json::Kind::Object))
        throw std::logic_error(fmt::format("the translations in {} are not a JSON object", file));

    // The document moves into its member first, because the views taken from here on must point
    // into the one that stays.
    const auto table = m_document.emplace(*std::move(document)).root();
    m_texts.reserve(table.size());
    for (const auto [key, text] : table.members()) {
        if (text.is(json::Kind::String) && !text.text().empty())
            m_texts[key] = text.text();
        if (text.is(json::Kind::Object))
            add_counted(key, text);
    }
}

void Catalogue::add_counted(std::string_view key, json::Node forms)
{
    auto& kept = m_counted[key];
    for (const auto [category, form] : forms.members()) {
        if (form.is(json::Kind::String) && !form.text().empty())
            kept[category] = form.text();
    }
    // `form` falls back on "other" for a category that has no form, so a text without "other" is
    // dropped whole and stays untranslated.
    if (const auto other = kept.find("other"); other != kept.end())
        m_texts[key] = other->second;
    else
        m_counted.erase(key);
}

std::optional<std::string_view> Catalogue::form(std::string_view key, std::int64_t count) const
{
    const auto found = m_counted.find(key);
    if (found == m_counted.end())
        return std::nullopt;
    const auto& forms = found->second;
    const auto chosen = forms.find(plural_category(m_language, count));
    return chosen != forms.end() ? chosen->second : forms.at("other");
}

} // namespace tavix::labels
