/*
 * Turns the pieces of text that patterns capture into numbers, weekdays, times and dates. Small
 * readers handle one word or number each, and make_time and make_date combine their optional
 * results, so a part that could not be read makes the whole empty. Names are looked up by how they
 * begin, while numbers must be digits to their end. Nothing here changes letter case, so English
 * words must arrive in lower case. No state is kept between calls, and the current day comes in as
 * an argument.
 */
#include "quick/readers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace tavix::quick {
namespace {

using Spellings = std::initializer_list<std::string_view>;

/// The position of the first entry that has a spelling with which `text` begins.
template <std::size_t Count>
std::optional<std::uint32_t> find_by_stem(const std::array<Spellings, Count>& entries, std::string_view text)
{
    for (std::uint32_t index = 0; index < Count; ++index) {
        // A stem covers the longer forms too: "thu" finds "thurs" and "thursday". Empty text
        // begins with no stem and so gives none.
        if (std::ranges::any_of(entries[index], [&](auto stem) { return text.starts_with(stem); }))
            return index;
    }
    return std::nullopt;
}

std::optional<Date> existing_date(std::int64_t year, std::uint32_t month, std::uint32_t day)
{
    // The month and day are read back and compared with those asked for, so 31 April, which no
    // date can return, gives none.
    const Date date(year, month, day);
    if (std::cmp_not_equal(date.month(), month) || std::cmp_not_equal(date.day(), day))
        return std::nullopt;
    return date;
}

// Years above 2400 count as Buddhist era, so 2568 becomes 2025. Two digits are always put in the
// 2000s: 68 is 2068, not the short form of 2568.
std::uint32_t gregorian_year(std::uint32_t written)
{
    constexpr std::uint32_t last_gregorian_year = 2400;
    constexpr std::uint32_t buddhist_era_lead = 543;
    if (written > last_gregorian_year)
        return written - buddhist_era_lead;
    return written < 100 ? written + 2000 : written;
}

} // namespace

std::optional<std::uint32_t> group_number(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // A partly read text such as "12x" is refused, and so is an empty one, which from_chars
    // reports as an error.
    if (error != std::errc{} || end != text.end())
        return std::nullopt;
    return value;
}

std::optional<double> group_float(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // The same error covers values too large and too small, and leaves the value unset. If
        // only zeros stand before the point, the number was too small and counts as 0.
        const bool below_one = text.find_first_not_of('0') == text.find('.');
        return below_one ? 0 : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc{} || end != text.end())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> thai_number(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> words{"หนึ่ง", "สอง", "สาม", "สี่",  "ห้า",    "หก",
                                                            "เจ็ด", "แปด", "เก้า", "สิบ", "สิบเอ็ด", "สิบสอง"};
    // Whole words are compared, so ten cannot be taken for the start of eleven. Digits have no
    // limit of twelve here.
    if (const auto word = std::ranges::find(words, text); word != words.end())
        return static_cast<std::uint32_t>(word - words.begin()) + 1;
    return group_number(text);
}

std::optional<std::uint32_t> ordinal_number(std::string_view word)
{
    static constexpr std::array<std::string_view, 19> ordinals{
        "first",     "second",    "third",       "fourth",     "fifth",     "sixth",      "seventh",
        "eighth",    "ninth",     "tenth",       "eleventh",   "twelfth",   "thirteenth", "fourteenth",
        "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
    constexpr std::size_t units = 9;
    // These two do not begin with "twenty" or "thirty", so the split into tens and units below
    // would miss them.
    if (word == "twentieth" || word == "thirtieth")
        return word.starts_with("tw") ? 20U : 30U;
    std::uint32_t tens = 0;
    if (word.starts_with("twenty") || word.starts_with("thirty")) {
        tens = word.starts_with("tw") ? 20U : 30U;
        // "thirty" has six letters as well, so one length serves both. "twenty-first" leaves
        // "first", which gives 20 + 0 + 1 = 21.
        word.remove_prefix(std::string_view("twenty").size());
        if (word.starts_with('-') || word.starts_with(' '))
            word.remove_prefix(1);
    }
    // After a tens word only "first" to "ninth" may follow, or "twenty-tenth" would read as 30.
    const auto last = ordinals.begin() + static_cast<std::ptrdiff_t>(tens > 0 ? units : ordinals.size());
    if (const auto found = std::find(ordinals.begin(), last, word); found != last)
        return tens + static_cast<std::uint32_t>(found - ordinals.begin()) + 1;
    return std::nullopt;
}

TimeOfDay part_of_day_time(std::string_view word)
{
    if (word == "morning" || word == "เช้า")
        return {9, 0};
    if (word == "afternoon" || word == "บ่าย")
        return {14, 0};
    if (word == "evening" || word == "เย็น")
        return {18, 0};
    // Empty text ends here too, so a caller with an optional group must check it first, as
    // every_listed_day does.
    return {20, 0};
}

std::optional<std::uint32_t> month_number(std::string_view name)
{
    static const std::array<Spellings, 12> months{{
        {"jan", "ม.ค", "มกรา"},
        {"feb", "ก.พ", "กุมภา"},
        {"mar", "มี.ค", "มีนา"},
        {"apr", "เม.ย", "เมษา"},
        {"may", "พ.ค", "พฤษภา"},
        {"jun", "มิ.ย", "มิถุนา"},
        {"jul", "ก.ค", "กรกฎา"},
        {"aug", "ส.ค", "สิงหา"},
        {"sep", "ก.ย", "กันยา"},
        {"oct", "ต.ค", "ตุลา"},
        {"nov", "พ.ย", "พฤศจิกา"},
        {"dec", "ธ.ค", "ธันวา"},
    }};
    // The position counts from 0 and months from 1, so the table must stay in calendar order.
    const auto index = find_by_stem(months, name);
    return index ? std::optional(*index + 1) : std::nullopt;
}

std::optional<Weekday> weekday_number(std::string_view name)
{
    // The position is cast straight to Weekday, so the order must follow that type's numbering,
    // with Sunday at 0.
    static const std::array<Spellings, 7> weekdays{{
        {"sun", "อาทิตย์"},
        {"mon", "จันทร์"},
        {"tue", "อังคาร"},
        {"wed", "พุธ"},
        {"thu", "พฤหัส"},
        {"fri", "ศุกร์"},
        {"sat", "เสาร์"},
    }};
    const auto index = find_by_stem(weekdays, name);
    return index ? std::optional(static_cast<Weekday>(*index)) : std::nullopt;
}

std::optional<TimeOfDay> make_time(std::optional<std::uint32_t> hour, std::optional<std::uint32_t> minute)
{
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return TimeOfDay(static_cast<int>(*hour), static_cast<int>(*minute));
}

Meridiem meridiem_of(std::string_view text)
{
    // A single letter decides, which covers "pm" and "p.m." alike. The text should therefore be
    // just a time, as a "p" in any other word would count.
    if (text.contains('p'))
        return Meridiem::Pm;
    return text.contains('a') ? Meridiem::Am : Meridiem::None;
}

std::optional<TimeOfDay> read_time(std::string_view text, Meridiem implied)
{
    const auto digits = text.substr(0, text.find_first_not_of("0123456789:."));
    const auto separator = digits.find_first_of(":.");
    const auto hour = group_number(digits.substr(0, separator));
    // Without a separator the minute is 0, but "9:" has an empty minute and gives no time.
    const auto minute = separator == std::string_view::npos ? 0 : group_number(digits.substr(separator + 1));

    const auto own = meridiem_of(text);
    const auto meridiem = own == Meridiem::None ? implied : own;
    if (meridiem == Meridiem::None)
        return make_time(hour, minute);
    // With a half of the day known, even if only implied, an hour such as 13 is refused rather
    // than read on the 24-hour clock.
    if (!hour || *hour > 12)
        return std::nullopt;
    // The remainder makes 12 the start of its half: "12am" is 0:00, "12pm" is 12:00 and "9.30pm"
    // is 21:30.
    return make_time(*hour % 12 + (meridiem == Meridiem::Pm ? 12 : 0), minute);
}

std::optional<Date> make_date(std::optional<std::uint32_t> day, std::optional<std::uint32_t> month,
                              std::optional<std::uint32_t> year, Date today)
{
    if (!day || !month)
        return std::nullopt;
    // A written year is taken at its word, even when the date is already past.
    if (year)
        return existing_date(gregorian_year(*year), *month, *day);
    const auto this_year = existing_date(today.year(), *month, *day);
    if (this_year && *this_year >= today)
        return this_year;
    // Its next return within a year: a 29 February typed in the year before a leap year is the coming one.
    const auto next_year = existing_date(today.year() + 1, *month, *day);
    // On 10 March 2025, "5 March" becomes 5 March 2026. On 10 January 2027, 29 February gives
    // none, as its return in 2028 is more than a year away.
    if (next_year && *next_year < Date(today.year() + 1, today.month(), today.day()))
        return next_year;
    return std::nullopt;
}

} // namespace tavix::quick
