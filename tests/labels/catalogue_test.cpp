/*
 * Checks each language in language_codes against the embedded key list: its table must be as long
 * as the list, hold no key from outside it, and keep in each translation the numbered placeholders
 * of its key.
 */
#include "base/json.h"
#include "embedded/translations.h"
#include "labels/catalogue.h"
#include "support/results.h"

#include <gtest/gtest.h>

#include <set>

namespace tavix::labels {
namespace {

std::set<std::string> placeholders(std::string_view text)
{
    std::set<std::string> found;
    for (const auto* placeholder : {"{0}", "{1}", "{2}", "{3}", "{4}"}) {
        if (text.contains(placeholder))
            found.insert(placeholder);
    }
    return found;
}

TEST(Catalogue, EveryLanguageTranslatesEveryKeyWithItsPlaceholders)
{
    const auto keys =
        test::must(json::from_text<std::set<std::string>>(embedded::translations().find("keys.json").value()));
    for (const auto code : language_codes) {
        const auto& texts = Catalogue::of(language_from_code(code).value()).texts();
        // English keeps an empty table, because a key is itself the English text.
        EXPECT_EQ(texts.size(), code == "en" ? 0 : keys.size()) << code;
        for (const auto& [key, text] : texts) {
            EXPECT_TRUE(keys.contains(std::string(key))) << code << ": " << key;
            EXPECT_EQ(placeholders(text), placeholders(key)) << code << ": " << key;
        }
    }
}

} // namespace
} // namespace tavix::labels
