#pragma once

#include "base/json/document.h"
#include "base/language.h"

#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tavix::labels {

/// One language's translations, by key. Keys without a translation are absent, so English has none.
///
/// A counted text ("{0} days") is written in the language's file as a form for each of the language's plural
/// categories ("one", "few", "other"...), of which `texts()` holds "other" and `counted()` every one.
class Catalogue {
public:
    using Texts = std::unordered_map<std::string_view, std::string_view>;
    using Forms = std::map<std::string_view, std::string_view>;
    using Counted = std::unordered_map<std::string_view, Forms>;

    /// The language's catalogue, which is read at its first use and kept from then on.
    static const Catalogue& of(Language language);

    /// Reads the language's built-in table afresh.
    explicit Catalogue(Language language);

    const Texts& texts() const { return m_texts; }
    const Counted& counted() const { return m_counted; }

    /// The form of a counted text for `count`, if the text is counted in this language.
    std::optional<std::string_view> form(std::string_view key, std::int64_t count) const;

private:
    void add_counted(std::string_view key, json::Node forms);

    /// Holds the bytes that `m_texts` points into.
    std::optional<json::Document> m_document;
    Texts m_texts;
    Counted m_counted;
    Language m_language;
};

} // namespace tavix::labels
