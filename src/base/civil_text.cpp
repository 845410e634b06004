/*
 * Writes dates and times by filling digits into a template of zeros, and reads them with a cursor
 * that consumes the text from left to right. A parse function makes one reader for a text, lets it
 * read the fields and then passes the value through finish, which alone tells whether that value
 * may be used. Until then a value may be built from the zeros of a failed read.
 */
#include "base/civil_text.h"

#include "base/text.h"

#include <cstdlib>
#include <expected>

namespace tavix {

namespace {

constexpr std::string_view out_of_range = "input is out of range";
constexpr std::string_view invalid_characters = "input contains invalid characters";
constexpr std::string_view too_short = "premature end of input";
constexpr std::string_view too_long = "trailing input";

/// Reads the fields of a date or time from left to right and remembers the first problem, after
/// which every further read gives 0.
class FieldReader {
public:
    explicit FieldReader(std::string_view text)
        : m_rest(text)
    {}

    Date date()
    {
        const auto year_number = year();
        expect('-');
        const auto month = field(1, months_per_year);
        expect('-');
        const auto day = field(1, 31);
        // Date normalizes a day that its month lacks: 2025-02-30 becomes March 2, whose day isn't
        // 30. This is only noted here, and finish reports it, so a malformed character later in
        // the text takes precedence as the reason.
        const Date date(year_number, month, day);
        m_day_exists = date.day() == day && std::abs(year_number) <= max_year;
        return date;
    }

    TimeOfDay time_of_day()
    {
        const auto hour = field(0, hours_per_day - 1);
        expect(':');
        const auto minute = field(0, minutes_per_hour - 1);
        expect(':');
        // A leap second is read, but no clock here shows one.
        const auto second = std::min(field(0, 60), 59);
        return {hour, minute, second};
    }

    DateTime date_time()
    {
        // The date needs its own statement: as arguments of one call, the two reads could run in
        // either order.
        const auto day = date();
        expect('T');
        return at_time(day, time_of_day());
    }

    void skip_fraction()
    {
        // A point needs at least one digit after it; a text without a point passes unchanged.
        if (take('.')) {
            digits(m_rest.size());
        }
    }

    /// `value`, when the whole text has been read without a problem; else the problem.
    template <typename T>
    std::expected<T, std::string_view> finish(T value)
    {
        // After a problem the rest is already empty, so text left over here means that the fields
        // were read well and something follows them.
        if (!m_rest.empty()) {
            report(too_long);
        }
        if (!m_day_exists) {
            report(out_of_range);
        }
        if (!m_problem.empty()) {
            return std::unexpected(m_problem);
        }
        return value;
    }

private:
    void report(std::string_view problem)
    {
        // Only the first problem is kept. Emptying the rest makes later reads fail at once, and
        // their reports change nothing.
        if (m_problem.empty()) {
            m_problem = problem;
        }
        m_rest = {};
    }

    void report_unexpected() { report(m_rest.empty() ? too_short : invalid_characters); }

    bool take(char character)
    {
        if (!m_rest.starts_with(character)) {
            return false;
        }
        m_rest.remove_prefix(1);
        return true;
    }

    void expect(char character)
    {
        if (!take(character)) {
            report_unexpected();
        }
    }

    // Blanks are skipped before a number but not before a separator or at the end: "2025- 3- 1"
    // reads, "2025 -3-1" doesn't.
    void skip_blanks()
    {
        while (!m_rest.empty() && (m_rest[0] == ' ' || (m_rest[0] >= '\t' && m_rest[0] <= '\r'))) {
            m_rest.remove_prefix(1);
        }
    }

    /// One to `most` digits. A number too large for any field stops growing.
    int digits(std::size_t most)
    {
        // Low enough that one more step, at most 1,000,000,009, still fits an int, and far above
        // max_year, so a capped year is still refused.
        constexpr int ceiling = 100'000'000;
        int value = 0;
        std::size_t count = 0;
        for (; count < std::min(most, m_rest.size()) && text::is_digit(m_rest[count]); ++count) {
            value = std::min(value * 10 + (m_rest[count] - '0'), ceiling);
        }
        if (count == 0) {
            report_unexpected();
        }
        m_rest.remove_prefix(count);
        return value;
    }

    int year()
    {
        // Without a sign the year ends after four digits, so "12025-01-01" fails at the fifth,
        // while "+12025-01-01" reads. This matches what with_date writes.
        skip_blanks();
        if (take('-')) {
            return -digits(m_rest.size());
        }
        return take('+') ? digits(m_rest.size()) : digits(4);
    }

    int field(int lowest, int highest)
    {
        skip_blanks();
        // One digit is enough, so "2025-3-1" reads as 2025-03-01.
        const auto value = digits(2);
        if (value < lowest || value > highest) {
            report(out_of_range);
        }
        return value;
    }

    std::string_view m_rest;
    // Views one of the constants above, so the reason that finish returns outlives the reader.
    std::string_view m_problem;
    // Stays true when only a time of day is read, so finish then has no date to refuse.
    bool m_day_exists = true;
};

std::expected<Date, std::string_view> read_date(std::string_view text)
{
    FieldReader reader(text);
    return reader.finish(reader.date());
}

/// Writes two digits over the zeros that stand `from_end` characters before the end of the text.
void put_two_digits(std::string& text, std::size_t from_end, int value)
{
    // The value must lie in 0 to 99, or the characters written aren't digits.
    const auto position = text.size() - from_end;
    text[position] = static_cast<char>('0' + value / 10);
    text[position + 1] = static_cast<char>('0' + value % 10);
}

/// Fills in the date of `zeros`, a text that begins with "0000-00-00".
std::string with_date(std::string zeros, Date date)
{
    // Subtracting from the size turns a place counted from the front into one counted from the
    // end: size - 5 is index 5, the month, whatever follows the date.
    const auto size = zeros.size();
    put_two_digits(zeros, size - 5, date.month());
    put_two_digits(zeros, size - 8, date.day());
    // The width of 5 includes the sign: -5 gives "-0005" and 12025 gives "+12025", so the text can
    // grow longer than its template.
    if (date.year() < 0 || date.year() > 9999) {
        return zeros.replace(0, 4, fmt::format("{:+05}", date.year()));
    }
    put_two_digits(zeros, size, static_cast<int>(date.year() / 100));
    put_two_digits(zeros, size - 2, static_cast<int>(date.year() % 100));
    return zeros;
}

/// Fills in the time of `zeros`, a text that ends with "00:00:00".
std::string with_time(std::string zeros, TimeOfDay time)
{
    put_two_digits(zeros, 8, time.hour());
    put_two_digits(zeros, 5, time.minute());
    put_two_digits(zeros, 2, time.second());
    return zeros;
}

std::optional<int> one_or_two_digits(std::string_view text, int limit)
{
    if (text.size() > 2 || !tavix::text::all_digits(text)) {
        return std::nullopt;
    }
    // The limit itself is excluded: with 24, "7" gives 7 and "23" gives 23, but "24" gives
    // nothing.
    const int value = (text.size() == 2 ? (text.front() - '0') * 10 : 0) + (text.back() - '0');
    return value < limit ? std::optional(value) : std::nullopt;
}

} // namespace

std::string iso_date(Date date)
{
    return with_date("0000-00-00", date);
}

std::string iso_date_time(DateTime time)
{
    // The time's places count from the end, so a longer year in front doesn't shift them.
    return with_time(with_date("0000-00-00T00:00:00", Date(time)), time_of(time));
}

std::string iso_time(TimeOfDay time)
{
    return with_time("00:00:00", time);
}

std::string hour_minute_text(TimeOfDay time)
{
    std::string text = "00:00";
    put_two_digits(text, 5, time.hour());
    put_two_digits(text, 2, time.minute());
    return text;
}

Result<Date> parse_date(std::string_view text)
{
    const auto date = read_date(text);
    if (!date) {
        return fail("{} isn't a date: {}", text, date.error());
    }
    return *date;
}

Result<DateTime> parse_at(std::string_view text)
{
    // No fraction is skipped here, so "2025-03-01T09:30:00.5" fails as trailing input.
    FieldReader reader(text);
    const auto time = reader.finish(reader.date_time());
    if (!time) {
        return fail("{} isn't a time: {}", text, time.error());
    }
    return *time;
}

Result<DateTime> parse_stored_time(std::string_view text)
{
    FieldReader reader(text);
    const auto time = reader.date_time();
    reader.skip_fraction();
    // Only the success of finish matters here, as the time is already at hand.
    // "2025-03-01T09:30:00.250" gives 09:30:00.
    if (reader.finish(time)) {
        return time;
    }
    // Starts again with a new reader, since the first has used up its text. If this fails too, the
    // reason given is the one from reading a bare date.
    const auto date = read_date(text);
    if (!date) {
        return fail("{}: {}", text, date.error());
    }
    return DateTime(*date);
}

std::optional<TimeOfDay> parse_time_of_day(std::string_view text)
{
    // The reader's leniency applies here too: "9:5:60" gives 09:05:59.
    FieldReader reader(text);
    const auto time = reader.finish(reader.time_of_day());
    return time ? std::optional(*time) : std::nullopt;
}

std::optional<TimeOfDay> parse_hour_minute(std::string_view hour, std::string_view minute)
{
    const auto hour_number = one_or_two_digits(hour, hours_per_day);
    const auto minute_number = one_or_two_digits(minute, minutes_per_hour);
    if (!hour_number || !minute_number) {
        return std::nullopt;
    }
    return TimeOfDay(*hour_number, *minute_number);
}

} // namespace tavix
