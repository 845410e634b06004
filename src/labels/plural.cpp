#include "labels/plural.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tavix::labels {

namespace {

constexpr std::array<std::string_view, 6> categories{"zero", "one", "two", "few", "many", "other"};

/// The language's rules, made at their first use and kept; null where the library has none.
const icu::PluralRules* rules_of(Language language)
{
    // Never destroyed: other threads may still be choosing forms while the process ends.
    static std::array<const icu::PluralRules*, language_codes.size()> rules;
    static std::array<std::once_flag, language_codes.size()> made;

    const auto index = std::to_underlying(language);
    std::call_once(made[index], [&] {
        UErrorCode status = U_ZERO_ERROR;
        const auto locale = icu::Locale::forLanguageTag(std::string(language_code(language)).c_str(), status);
        std::unique_ptr<icu::PluralRules> made_rules(icu::PluralRules::forLocale(locale, status));
        if (U_SUCCESS(status))
            rules[index] = made_rules.release();
    });
    return rules[index];
}

} // namespace

std::string_view plural_category(Language language, std::int64_t count)
{
    const auto* const rules = rules_of(language);
    if (rules == nullptr)
        return count == 1 ? categories[1] : categories.back();

    // Doubles hold every whole number up to 2^53 exactly; the rules look only at a number's lower digits.
    const auto keyword = rules->select(static_cast<double>(count));
    const auto* const found = std::ranges::find_if(categories, [&](std::string_view category) {
        return keyword == icu::UnicodeString(category.data(), static_cast<int32_t>(category.size()), US_INV);
    });
    return found == categories.end() ? categories.back() : *found;
}

} // namespace tavix::labels
