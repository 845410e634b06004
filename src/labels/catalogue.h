#pragma once

#include "base/json/document.h"
#include "base/language.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace tavix::labels {

/// One language's translations, by key. Keys without a translation are absent, so English has none.
class Catalogue {
public:
    using Texts = std::unordered_map<std::string_view, std::string_view>;

    /// The language's catalogue, which is read at its first use and kept from then on.
    static const Catalogue& of(Language language);

    /// Reads the language's built-in table afresh.
    explicit Catalogue(Language language);

    const Texts& texts() const { return m_texts; }

private:
    /// Holds the bytes that `m_texts` points into.
    std::optional<json::Document> m_document;
    Texts m_texts;
};

} // namespace tavix::labels
