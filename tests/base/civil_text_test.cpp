/*
 * Pins how civil dates and times are written and read back, and the wording of the errors for text
 * that is neither.
 */
#include "base/civil_text.h"
#include "support/results.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using test::error_of;

TEST(CivilText, EveryDateTimeReadsBack)
{
    EXPECT_EQ(iso_date_time(DateTime(2025, 3, 1, 9, 30, 5)), "2025-03-01T09:30:05");
    // Years below 0 and above 9999 don't fit the plain four-digit form, and must still read back
    // as written.
    for (const int year : {-262'142, -1, 0, 987, 9999, 10'000, 262'142}) {
        const DateTime time(year, 12, 31, 23, 59, 59);
        EXPECT_EQ(parse_at(iso_date_time(time)), time);
        EXPECT_EQ(parse_date(iso_date(Date(time))), Date(time));
    }
}

TEST(CivilText, SaysWhyATextIsNoDate)
{
    // A fifth year digit without a sign is an invalid character; after a sign, extra digits are
    // read and fail by their range.
    const std::pair<const char*, const char*> cases[] = {
        {"", "premature end of input"},
        {"2025-03", "premature end of input"},
        {"2025/03/01", "input contains invalid characters"},
        {"20250-03-01", "input contains invalid characters"},
        {"2025-13-01", "input is out of range"},
        {"2025-02-30", "input is out of range"},
        {"+99999999999999999999-01-01", "input is out of range"},
        {"2025-03-01 ", "trailing input"},
    };
    for (const auto& [text, reason] : cases)
        EXPECT_EQ(error_of(parse_date(text)), fmt::format("{} isn't a date: {}", text, reason));
    // Blanks before a number and single digits are accepted, unlike the trailing blank above.
    EXPECT_EQ(parse_date(" 2025- 3-1"), Date(2025, 3, 1));
    EXPECT_EQ(error_of(parse_at("2025-03-01T09:30")), "2025-03-01T09:30 isn't a time: premature end of input");
}

TEST(CivilText, AStoredTimeMayBeABareDateOrHaveAFraction)
{
    EXPECT_EQ(parse_stored_time("2025-03-01"), DateTime(2025, 3, 1));
    // The fraction is cut off: 15.250 seconds read as 15.
    EXPECT_EQ(parse_stored_time("2025-03-01T09:30:15.250"), DateTime(2025, 3, 1, 9, 30, 15));
    EXPECT_EQ(error_of(parse_stored_time("2025-03-01T24:00:00")), "2025-03-01T24:00:00: trailing input");
}

TEST(CivilText, AnHourAndAMinuteHaveOneOrTwoDigits)
{
    EXPECT_EQ(parse_hour_minute("7", "05"), TimeOfDay(7, 5));
    EXPECT_EQ(parse_hour_minute("23", "59"), TimeOfDay(23, 59));
    // The minute "0" is valid, so a failure here comes from the hour; "009" has too many digits
    // though its value would fit.
    for (const auto* hour : {"24", "", "009", "+9", " 9"})
        EXPECT_FALSE(parse_hour_minute(hour, "0")) << hour;
    EXPECT_FALSE(parse_hour_minute("0", "60"));
}

} // namespace
} // namespace tavix
