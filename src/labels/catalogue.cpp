#include "labels/catalogue.h"

#include "embedded/translations.h"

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
    std::call_once(loaded[index], [&] { catalogues[index] = new Catalogue(language); });
    return *catalogues[index];
}

Catalogue::Catalogue(Language language)
{
    if (language == Language::English)
        return;

    const auto file = fmt::format("{}.json", language_code(language));
    auto document = json::Document::parse(embedded::translations().find(file).value_or(""));
    if (!document || !document->root().is(json::Kind::Object))
        throw std::logic_error(fmt::format("the translations in {} are not a JSON object", file));

    const auto table = m_document.emplace(*std::move(document)).root();
    m_texts.reserve(table.size());
    for (const auto [key, text] : table.members()) {
        if (text.is(json::Kind::String) && !text.text().empty())
            m_texts[key] = text.text();
    }
}

} // namespace tavix::labels
