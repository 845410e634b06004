#include "labels/translate.h"

#include "base/text.h"
#include "base/utf8.h"
#include "labels/catalogue.h"

#include <unicode/numberformatter.h>
#include <unicode/uchar.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <span>

namespace tavix::labels {

namespace {

std::atomic<Language> language_in_use = Language::English;

/// Whether the text holds a character that sets the direction of what follows it (an embedding, an override or
/// an isolate), which a title may hold without ending it.
bool sets_direction(std::string_view text)
{
    // U+202A to U+202E are written E2 80 AA to E2 80 AE, U+2066 to U+2069 E2 81 A6 to E2 81 A9.
    constexpr char lead = '\xE2';
    for (auto at = text.find(lead); at != std::string_view::npos && at + 2 < text.size();
         at = text.find(lead, at + 1)) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9))
            return true;
    }
    return false;
}

/// Whether the text holds a letter written against the direction of the language's sentences: one written left
/// to right in Arabic, whose last marks ("Call Ben!") would otherwise go to its other end, and one written right to
/// left in the others, which would take the blanks and numbers after it along with it ("“שרה” 09:00 – 10:00" shown
/// as "“10:00 – 09:00 ”הרש").
bool has_letter_against_the_sentence(std::string_view text)
{
    const bool right_to_left = current_language() == Language::Arabic;
    for (std::size_t offset = 0; offset < text.size();) {
        const auto character = static_cast<UChar32>(utf8::next(text, offset));
        if (!u_isalpha(character))
            continue;
        const auto direction = u_charDirection(character);
        if (right_to_left ? direction == U_LEFT_TO_RIGHT
                          : direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC)
            return true;
    }
    return false;
}

/// Whether the text ends, or begins, with a letter or mark of the Thai script (U+0E00 to U+0E7F, written E0 B8 80
/// to E0 B9 BF).
bool ends_with_thai(std::string_view text)
{
    return text.size() >= 3 && text[text.size() - 3] == '\xE0' &&
           (text[text.size() - 2] == '\xB8' || text[text.size() - 2] == '\xB9');
}

bool begins_with_thai(std::string_view text)
{
    return text.size() >= 3 && text[0] == '\xE0' && (text[1] == '\xB8' || text[1] == '\xB9');
}

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

/// Thai writes its words together but sets a number apart from them by a blank ("วันที่ 1 ของเดือน"), which a
/// value that begins or ends with one needs where it meets a word of the sentence.
bool needs_blank_between(std::string_view before, std::string_view after)
{
    return current_language() == Language::Thai && !before.empty() && !after.empty() &&
           ((is_digit(before.back()) && begins_with_thai(after)) ||
            (ends_with_thai(before) && is_digit(after.front())));
}

/// Whether the byte is one of a letter: an ASCII letter, or any byte of a character beyond ASCII.
bool is_of_a_letter(char byte)
{
    const auto lower = static_cast<unsigned char>(byte) | 0x20U;
    return static_cast<unsigned char>(byte) >= 0x80 || (lower >= 'a' && lower <= 'z');
}

/// The articles before an hour that take a plural "s" in the language: none in most.
std::span<const std::string_view> hour_articles(Language language)
{
    static constexpr std::array<std::string_view, 1> spanish{"las "};
    static constexpr std::array<std::string_view, 2> portuguese{"às ", "das "};
    switch (language) {
    case Language::Spanish: return spanish;
    case Language::Portuguese: return portuguese;
    default: return {};
    }
}

/// Spanish and Portuguese say an hour with an article that agrees with its number: "a la 01:30" and "à 01:30" at one
/// o'clock, as "a las 13:30" and "às 13:30" at any other. So at one o'clock the article that the text before it ends
/// in drops its plural "s".
void agree_with_the_hour(std::string& before, std::string_view value)
{
    if (value.size() < 4 || !value.starts_with("01:") || !is_digit(value[3]))
        return;
    for (const auto article : hour_articles(current_language())) {
        if (!before.ends_with(article))
            continue;
        const auto start = before.size() - article.size();
        if (start == 0 || !is_of_a_letter(before[start - 1]))
            before.erase(before.size() - 2, 1);
        return;
    }
}

/// The language's way of writing counts, made at its first use and kept; null where the library has none.
const icu::number::LocalizedNumberFormatter* count_format(Language language)
{
    // Never destroyed: other threads may still be writing texts while the process ends.
    static std::array<const icu::number::LocalizedNumberFormatter*, language_codes.size()> formats;
    static std::array<std::once_flag, language_codes.size()> made;

    const auto index = std::to_underlying(language);
    std::call_once(made[index], [&] {
        auto status = U_ZERO_ERROR;
        const auto tag = std::string(language_code(language)) + "-u-nu-latn";
        const auto locale = icu::Locale::forLanguageTag(tag.c_str(), status);
        if (U_SUCCESS(status))
            formats[index] =
                new icu::number::LocalizedNumberFormatter(icu::number::NumberFormatter::withLocale(locale));
    });
    return formats[index];
}

} // namespace

std::string count_text(std::int64_t count)
{
    // No language groups fewer than four digits.
    constexpr std::int64_t least_grouped = 1000;
    const auto* const format = count_format(current_language());
    if ((count > -least_grouped && count < least_grouped) || format == nullptr)
        return std::to_string(count);
    auto status = U_ZERO_ERROR;
    const auto formatted = format->formatInt(count, status);
    std::string text;
    formatted.toString(status).toUTF8String(text);
    return U_SUCCESS(status) ? text : std::to_string(count);
}

std::string desktop_text(std::string_view text)
{
    return text::stating_direction(text, current_language() == Language::Arabic);
}

Language current_language()
{
    return language_in_use.load(std::memory_order_relaxed);
}

void set_current_language(Language language)
{
    language_in_use.store(language, std::memory_order_relaxed);
}

std::string_view tr(std::string_view key)
{
    if (const auto language = current_language(); language != Language::English) {
        const auto& texts = Catalogue::of(language).texts();
        if (const auto found = texts.find(key); found != texts.end())
            return found->second;
    }
    return key.substr(0, key.find('|'));
}

std::string reason_after_colon(std::string_view reason)
{
    std::string begun(reason);
    if (current_language() != Language::German || reason.empty())
        return begun;
    // Only a word of the sentence's own: a link, an address or a name set first stays as it is written.
    const auto word = reason.substr(0, reason.find(' '));
    std::size_t offset = 0;
    const auto first = static_cast<UChar32>(utf8::next(word, offset));
    for (std::size_t at = 0; at < word.size();) {
        if (!u_isalpha(static_cast<UChar32>(utf8::next(word, at))))
            return begun;
    }
    if (!u_islower(first))
        return begun;
    std::string capital;
    utf8::append(capital, static_cast<char32_t>(u_toupper(first)));
    return capital.append(reason.substr(offset));
}

std::string fill_placeholders(std::string_view pattern, std::span<const std::string_view> values,
                              std::span<const bool> reasons)
{
    std::string filled;
    for (auto open = pattern.find('{'); open != std::string_view::npos; open = pattern.find('{')) {
        const auto close = pattern.find('}', open);
        const auto index = close == std::string_view::npos
                               ? std::nullopt
                               : text::to_number<std::size_t>(pattern.substr(open + 1, close - open - 1));
        if (index && *index < values.size()) {
            filled.append(pattern.substr(0, open));
            const bool begins_after_colon = *index < reasons.size() && reasons[*index] && filled.ends_with(": ");
            const auto value = begins_after_colon ? reason_after_colon(values[*index]) : std::string(values[*index]);
            agree_with_the_hour(filled, value);
            if (needs_blank_between(filled, value))
                filled += ' ';
            // Kept apart, so that a value's own direction marks never turn the rest of the sentence around, nor a
            // value written the other way the sentence's words and numbers beside it.
            if (sets_direction(value) || has_letter_against_the_sentence(value))
                filled.append("\u2068").append(value).append("\u2069");
            else
                filled.append(value);
            pattern.remove_prefix(close + 1);
            if (needs_blank_between(value, pattern))
                filled += ' ';
        } else {
            filled.append(pattern.substr(0, open + 1));
            pattern.remove_prefix(open + 1);
        }
    }
    filled += pattern;
    return filled;
}

std::string_view tr_form(std::int64_t count, std::string_view key)
{
    if (const auto language = current_language(); language != Language::English) {
        if (const auto form = Catalogue::of(language).form(key, count))
            return *form;
    }
    return tr(key);
}

std::string_view tr_count_form(std::int64_t count, std::string_view one, std::string_view many)
{
    if (count == 1)
        return tr(one);
    if (const auto language = current_language(); language != Language::English) {
        if (const auto form = Catalogue::of(language).form(many, count))
            return *form;
    }
    return tr(many);
}

std::string tr_count(std::int64_t count, std::string_view one, std::string_view many)
{
    const auto number = count_text(count);
    return fill_placeholders(tr_count_form(count, one, many), std::array<std::string_view, 1>{number});
}

} // namespace tavix::labels
