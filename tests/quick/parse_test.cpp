/*
 * Checks how typed text is split into date, time, repeat, place, label and title, and how that
 * reading is told back in words. Most tests are tables: read() parses a text at a fixed moment
 * with a fixed list of labels, and summary() turns the outcome into one line to compare. Tests
 * that turn on the hour pass a moment of their own, and the one on clock changes calls parse()
 * with a time zone. The last test feeds in random jumbles and asks just that the result can be
 * described and stored.
 */
#include "base/json.h"
#include "base/text.h"
#include "quick/quick.h"
#include "support/conventions.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace tavix::quick {
namespace {

// The last day of a 31-day month, so that counting on from it meets shorter months. The 45 seconds
// show that readings cut to the minute: 14 hours later is 00:20.
constexpr DateTime friday_morning(2025, 1, 31, 10, 20, 45);

Quick read(std::string_view typed, DateTime now = friday_morning)
{
    // Each name after the first sets a trap: Work is the start of Workshop, İ and ß change when
    // their case does, and the last é is an e with a separate accent. Readings give a label back
    // in the spelling used here.
    const std::vector<std::string> labels{"Default", "Work", "Workshop", "İş", "Straße", "Cafe\u0301"};
    return parse(typed, now, labels);
}

/// Every field that is set, as "key=value".
std::string summary(const Quick& quick)
{
    std::vector<std::string> fields;
    const auto value = json::to_value(quick);
    for (const auto& [key, field] : *value.as_object()) {
        // Takes the quotes off keys and texts, so {"N":1} shows as {N:1}. A title with a quotation
        // mark of its own would lose it here, so compare such a title directly.
        auto shown = text::replace_all(json::to_text(field), "\"", "");
        // Unset fields, empty texts and false are left out. A number 0 or an empty list would
        // still be shown, so a new field with such a default would turn up in the rows.
        if (!shown.empty() && shown != "null" && shown != "false")
            fields.push_back(key + "=" + shown);
    }
    // Fields keep the order of the JSON object, which in the rows is that of the alphabet: date,
    // end, time, title. Expected texts have to follow it.
    return text::join(fields, " ");
}

// The pairs hold views, so the texts of a row must live until the call is over; literals do.
void expect_readings(std::initializer_list<std::pair<std::string_view, std::string_view>> cases)
{
    // A wrong row doesn't stop the others, and the typed text is printed to tell which one it was.
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(summary(read(typed)), expected) << typed;
}

// Days count from 0 for Sunday to 6 for Saturday and keep the order typed, so "each Fri, tuesday &
// mon" gives [5,2,1]. The first repeat wins: "annually monthly" is yearly, with "monthly" left as
// the title. A count of 0 is no repeat, and the whole text stays.
TEST(QuickParse, ReadsRepeats)
{
    // A day of the month becomes the next date that has it: the 5th is 5 February, but the 30th is
    // 30 March, since February has none. The thirty-first is today and sets no date. With a daily
    // or yearly repeat the day isn't taken, and its words stay in the title.
    expect_readings({
        {"all day All-Day ทั้งวัน", "allDay=true"},
        {"Stand-up every weekday", "repeat=Weekdays title=Stand-up"},
        {"ทุกวันทำงาน", "repeat=Weekdays"},
        {"Gym every mon and wed 7am", "days=[1,3] repeat=Weekly time=07:00 title=Gym"},
        {"each Fri, tuesday & mon", "days=[5,2,1] repeat=Weekly"},
        {"ทุกวันจันทร์และวันพฤหัสบดี", "days=[1,4] repeat=Weekly"},
        {"ทุกวันเสาร์กับวันอาทิตย์", "days=[6,0] repeat=Weekly"},
        {"every 2 weeks", "interval=2 repeat=Weekly"},
        {"ทุก 3 เดือน", "interval=3 repeat=Monthly"},
        {"every 0 days", "title=every 0 days"},
        {"every mon, wed & fri", "days=[1,3,5] repeat=Weekly"},
        {"Yoga every tue/thu", "days=[2,4] repeat=Weekly title=Yoga"},
        {"Cleaning every other Tuesday", "days=[2] interval=2 repeat=Weekly title=Cleaning"},
        {"Gym every other week on Mon and Thu", "days=[1,4] interval=2 repeat=Weekly title=Gym"},
        {"Run every other day", "interval=2 repeat=Daily title=Run"},
        {"Bins fortnightly", "interval=2 repeat=Weekly title=Bins"},
        {"Backup every night at 2am", "repeat=Daily time=02:00 title=Backup"},
        {"Pills every morning", "repeat=Daily time=09:00 title=Pills"},
        {"Call mum every sunday evening", "days=[0] repeat=Weekly time=18:00 title=Call mum"},
        {"Call mum every sunday evening at 7", "days=[0] repeat=Weekly time=19:00 title=Call mum"},
        {"Dinner every evening at 7", "repeat=Daily time=19:00 title=Dinner"},
        {"Every other thing", "title=Every other thing"},
        {"weekly on Mon/Wed/Fri", "days=[1,3,5] repeat=Weekly"},
        {"every year", "repeat=Yearly"},
        {"daily", "repeat=Daily"},
        {"annually monthly", "repeat=Yearly title=monthly"},
        {"ทุกปี", "repeat=Yearly"},
        // The days of a repeat named on its own.
        {"Gym every 2 weeks on Tue and Thu", "days=[2,4] interval=2 repeat=Weekly title=Gym"},
        {"weekly on sat, sun & mon", "days=[6,0,1] repeat=Weekly"},
        {"วิ่ง ทุก 2 สัปดาห์ วันอังคารและวันพฤหัส", "days=[2,4] interval=2 repeat=Weekly title=วิ่ง"},
        {"Rent monthly on the 30th", "date=2025-03-30 repeat=Monthly title=Rent"},
        {"every month on 3rd", "date=2025-02-03 repeat=Monthly"},
        {"ค่าเช่า ทุกเดือน วันที่ ๑๕", "date=2025-02-15 repeat=Monthly title=ค่าเช่า"},
        {"monthly on 15th March", "date=2025-03-15 repeat=Monthly"},
        {"Meet on mon and wed", "date=2025-02-03 title=Meet and wed"},
        {"every day on the 5th", "repeat=Daily title=on the 5th"},
        // The day written as a word, and the "of" that joins it to its repeat.
        {"Pay rent on the first of each month", "date=2025-02-01 repeat=Monthly title=Pay rent"},
        {"Pay rent every month on the first", "date=2025-02-01 repeat=Monthly title=Pay rent"},
        {"Pay rent on the 1st of each month", "date=2025-02-01 repeat=Monthly title=Pay rent"},
        {"monthly on the Twenty-Second", "date=2025-02-22 repeat=Monthly"},
        {"monthly on the twenty first", "date=2025-02-21 repeat=Monthly"},
        {"Rent monthly on the thirty-first", "repeat=Monthly title=Rent"},
        {"monthly on the thirtieth", "date=2025-03-30 repeat=Monthly"},
        {"Every month on the fifth of the month", "date=2025-02-05 repeat=Monthly"},
        {"Pay on the fifth of the month", "title=Pay on the fifth of the month"},
        {"monthly on the first March", "repeat=Monthly title=on the first March"},
        {"yearly on the first", "repeat=Yearly title=on the first"},
        {"Be on the first train tomorrow", "date=2025-02-01 title=Be on the first train"},
        {"ค่าเช่า วันที่ 1 ของทุกเดือน", "date=2025-02-01 repeat=Monthly title=ค่าเช่า"},
        {"ค่าเช่าวันที่ 5 ของทุกเดือน", "date=2025-02-05 repeat=Monthly title=ค่าเช่า"},
    });
}

// N counts the matching days of a month, and -1 means the last. The date is the first match ahead:
// February and March 2025 have four Wednesdays each, so the fifth falls on 30 April. The first
// working day is 3 February, because the 1st is a Saturday. Where today itself matches, as for the
// last Friday, no date is set.
TEST(QuickParse, ReadsTheNthDayOfAMonthlyRepeat)
{
    // Read on Friday 31 January, the last Friday and the last day of its month.
    expect_readings({
        {"Book club monthly on the first Monday",
         "date=2025-02-03 nth={Day:Monday,N:1,Offset:0} repeat=Monthly title=Book club"},
        {"monthly on the 2nd tue", "date=2025-02-11 nth={Day:Tuesday,N:2,Offset:0} repeat=Monthly"},
        {"Pay monthly on the 1st Sat", "date=2025-02-01 nth={Day:Saturday,N:1,Offset:0} repeat=Monthly title=Pay"},
        {"Demo every 2 months on the last Friday",
         "interval=2 nth={Day:Friday,N:-1,Offset:0} repeat=Monthly title=Demo"},
        {"Review the fifth Wednesday of each month",
         "date=2025-04-30 nth={Day:Wednesday,N:5,Offset:0} repeat=Monthly title=Review"},
        {"Rent on the last day of each month", "nth={Day:Day,N:-1,Offset:0} repeat=Monthly title=Rent"},
        {"Payroll monthly on the first working day",
         "date=2025-02-03 nth={Day:WorkDay,N:1,Offset:0} repeat=Monthly title=Payroll"},
        // "every" makes the repeat of its own; "every second Tuesday" may mean every other week.
        {"Standup every first Mon 9am",
         "date=2025-02-03 nth={Day:Monday,N:1,Offset:0} repeat=Monthly time=09:00 title=Standup"},
        {"Board every third Thursday of the month",
         "date=2025-02-20 nth={Day:Thursday,N:3,Offset:0} repeat=Monthly title=Board"},
        {"every second Tuesday", "date=2025-02-04 title=every second"},
        {"ทุกวันจันทร์แรกของเดือน ประชุม", "date=2025-02-03 nth={Day:Monday,N:1,Offset:0} repeat=Monthly title=ประชุม"},
        {"ประชุมวันอังคารที่ 2 ของทุกเดือน", "date=2025-02-11 nth={Day:Tuesday,N:2,Offset:0} repeat=Monthly title=ประชุม"},
        {"ทุกเดือน วันศุกร์สุดท้าย", "nth={Day:Friday,N:-1,Offset:0} repeat=Monthly"},
        // Without a monthly repeat it stays a date, and a day of the month stays one.
        {"Meet on the first Monday", "date=2025-02-03 title=Meet on the first"},
        {"yearly on the first Monday", "date=2025-02-03 repeat=Yearly title=on the first"},
        {"Pay on the first day of each month", "date=2025-02-01 repeat=Monthly title=Pay"},
        {"ทุกวันศุกร์ที่ 15", "days=[5] repeat=Weekly title=ที่ 15"},
    });
    // The reading names the day that the form then shows.
    const auto texts = understood_texts(read("Book club monthly on the first Monday"), Date(friday_morning));
    // The typed "first" comes back as "1st", so the text is made from the reading and not copied
    // from what was typed.
    EXPECT_EQ(text::join(texts, " · "), "Mon 3 Feb · Every month on the 1st Monday");
}

TEST(QuickParse, ReadsEachDayOfAMonthlyRepeatInWords)
{
    // The position gives the day: index 0 is the 1st. The array has a fixed size, so a word left
    // out would not stop the build but leave an empty text at the end.
    constexpr std::array<std::string_view, 31> words{
        "first",        "second",       "third",          "fourth",        "fifth",        "sixth",
        "seventh",      "eighth",       "ninth",          "tenth",         "eleventh",     "twelfth",
        "thirteenth",   "fourteenth",   "fifteenth",      "sixteenth",     "seventeenth",  "eighteenth",
        "nineteenth",   "twentieth",    "twenty-first",   "twenty-second", "twenty-third", "twenty-fourth",
        "twenty-fifth", "twenty-sixth", "twenty-seventh", "twenty-eighth", "twenty-ninth", "thirtieth",
        "thirty-first"};
    // Read on 15 January, so that every day but the 15th is a date ahead.
    for (std::size_t index = 0; index < words.size(); ++index) {
        const auto typed = "Pay monthly on the " + std::string(words[index]);
        // From here the 16th to the 31st fall in January and the 1st to the 14th in February, so
        // no month is too short for its day.
        const auto quick = read(typed, DateTime(2025, 1, 15, 9, 0, 0));
        EXPECT_EQ(quick.title, "Pay") << typed;
        // Index 14 is the 15th, today, for which just the title is checked.
        if (index + 1 != 15) {
            // The day starts at the ninth character of YYYY-MM-DD. Index 8 needs the zero, for
            // "09"; index 9 gives "10" without it.
            EXPECT_EQ(quick.date.value_or("").substr(8), (index < 9 ? "0" : "") + std::to_string(index + 1)) << typed;
        }
    }
    // No month has such a day, so the phrase stays in the title while the repeat beside it is
    // still read.
    EXPECT_EQ(summary(read("monthly on the thirty-second")), "repeat=Monthly title=on the thirty-second");
}

// One month after 31 January is cut to 28 February. A year of the Thai calendar is 543 ahead, so
// 2568 becomes 2025. A date without a year that has gone by moves on a year, as 15 January does to
// 2026; with its year written it stays in the past.
TEST(QuickParse, ReadsDates)
{
    // "friday" may be today, while "next Friday" is a week on; "next sat" is still tomorrow. "sat"
    // and "sun" are also plain words, so they need "on", "this" or "next" to count as days.
    // Numbers are day first, so 5/3 is 5 March, and a day that doesn't exist, such as 31/4, stays
    // in the title.
    expect_readings({
        {"in 0 days", "date=2025-01-31"},
        {"in 1 month", "date=2025-02-28"},
        {"in 14 hours", "date=2025-02-01 time=00:20"},
        {"อีก 2 สัปดาห์", "date=2025-02-14"},
        {"in 4000000000 weeks", "title=in 4000000000 weeks"},
        {"in 4000000000 months", "date=2025-01-31"},
        {"the day after tomorrow", "date=2025-02-02"},
        {"พรุ่งนี้", "date=2025-02-01"},
        {"มะรืนนี้", "date=2025-02-02"},
        {"วันศุกร์นี้", "date=2025-01-31"},
        {"พรุ่งนี้ตอนเย็น", "date=2025-02-01 time=18:00"},
        {"tmr today", "date=2025-02-01 title=today"},
        {"friday", "date=2025-01-31"},
        {"next Friday", "date=2025-02-07"},
        {"ศุกร์หน้า", "date=2025-02-07"},
        {"sat in the sun", "title=sat in the sun"},
        {"on sat", "date=2025-02-01"},
        {"this sun", "date=2025-02-02"},
        {"next sat", "date=2025-02-01"},
        {"mon", "date=2025-02-03"},
        {"2568-01-15", "date=2025-01-15"},
        {"on 3rd March 2027", "date=2027-03-03"},
        {"15 ม.ค.", "date=2026-01-15"},
        {"15 มีนาคม 2568", "date=2025-03-15"},
        {"Sept 5th, 2026", "date=2026-09-05"},
        {"29 feb", "title=29 feb"},
        {"15/1/25", "date=2025-01-15"},
        {"5/3 2pm", "date=2025-03-05 time=14:00"},
        {"31/4", "title=31/4"},
    });
}

// 4 February 2025 is a Tuesday, so "Mon" beside it is left in the title. In "Buy sun cream 2/2"
// the date is a Sunday, but "sun" doesn't stand next to it and stays too. An offset such as +0100
// is not applied to the time. With dots, the four-digit year of 10.02.2025 makes a date, while
// 1.10.24 is left as it is.
TEST(QuickParse, ReadsADateAsPagesAndMailsWriteIt)
{
    // Read on Friday 31 January 2025. A weekday beside the date goes with it; one that isn't its weekday stays.
    expect_readings({
        {"Tuesday, February 4, 2025 10:00 AM – 11:00 AM", "date=2025-02-04 end=11:00 time=10:00"},
        {"Lunch Wed, Feb 5, 2025 at 3:00 PM", "date=2025-02-05 time=15:00 title=Lunch"},
        {"Standup Mon 3 Feb 2025, 09:00–10:30", "date=2025-02-03 end=10:30 time=09:00 title=Standup"},
        {"Call Friday 7/2", "date=2025-02-07 title=Call"},
        {"Mon 4 Feb 2025", "date=2025-02-04 title=Mon"},
        {"Buy sun cream 2/2", "date=2025-02-02 title=Buy sun cream"},
        {"Date: Fri, 31 Jan 2025 18:05:33 +0100", "date=2025-01-31 time=18:05 title=Date: +0100"},
        {"Renew 7 Feb., 2027", "date=2027-02-07 title=Renew"},
        {"Date: Tue, 4 Feb 2025 08:00:00 -0500", "date=2025-02-04 time=08:00 title=Date: -0500"},
        {"Dentist 2025/02/11 13:00", "date=2025-02-11 time=13:00 title=Dentist"},
        {"Zahnarzt 10.02.2025 09:00", "date=2025-02-10 time=09:00 title=Zahnarzt"},
        {"Release 1.10.24 tomorrow", "date=2025-02-01 title=Release 1.10.24"},
        {"ประชุมวันที่ 5 ก.พ.", "date=2025-02-05 title=ประชุม"},
        {"ประชุมวันพุธที่ 5 กุมภาพันธ์ 2568 เวลา 14.00 น.", "date=2025-02-05 time=14:00 title=ประชุม"},
    });
}

TEST(QuickParse, ReadsTimes)
{
    // An hour with no half of the day named goes where it is likelier: 6 becomes 18:00, while 7
    // stays 07:00. In Thai the word for the part of the day sets the offset, so two in the evening
    // count is 18 + 2 = 20:00. An exact hour takes the place of the one that "tonight" stands for,
    // as 21:00 does for 20:00.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"12 pm", "12:00"},
        {"12 AM", "00:00"},
        {"at 9.15 p.m.", "21:15"},
        {"at 6", "18:00"},
        {"at 7", "07:00"},
        {"at 0", "00:00"},
        {"14:05", "14:05"},
        {"8.30 น.", "08:30"},
        {"noon", "12:00"},
        {"เที่ยงคืน", "00:00"},
        {"บ่ายโมง", "13:00"},
        {"บ่ายสองครึ่ง", "14:30"},
        {"หกโมงเช้า", "06:00"},
        {"หกโมงเย็น", "18:00"},
        {"สิบสองโมงเย็น", "00:00"},
        {"สองทุ่ม", "20:00"},
        {"ตีห้า", "05:00"},
        {"18 นาฬิกา", "18:00"},
        {"tonight", "20:00"},
        {"เวลา 14.30 น.", "14:30"},
        {"tonight 9pm", "21:00"},
        {"today evening", "18:00"},
        {"tomorrow evening", "18:00"},
    };
    for (const auto& [typed, time] : cases) {
        EXPECT_EQ(read(typed).time, time) << typed;
        // An empty title shows that each word of the time was taken, "at" and the part of the day
        // included.
        EXPECT_EQ(read(typed).title, "") << typed;
    }
    EXPECT_EQ(summary(read("ประชุม เที่ยงครึ่ง")), "date=2025-01-31 time=12:30 title=ประชุม");
}

// The small hours belong to the night before them, so the date moves on a day: "tonight 1am" is 1
// February and "tomorrow night 1am" is 2 February. Evening hours are raised by twelve, so 7 is
// 19:00, and 12 is midnight. In "Meet tomorrow this evening" a day is already set, so the second
// one stays in the title.
TEST(QuickParse, PutsATimeOfTonightInTheEveningOrTheSmallHoursAfterIt)
{
    // Read on Friday 31 January at 10:20.
    expect_readings({
        {"Fireworks tonight at midnight", "date=2025-02-01 time=00:00 title=Fireworks"},
        {"midnight tonight", "date=2025-02-01 time=00:00"},
        {"Party tonight 1am", "date=2025-02-01 time=01:00 title=Party"},
        {"tonight at 12:30am", "date=2025-02-01 time=00:30"},
        {"tonight at 0:30", "date=2025-02-01 time=00:30"},
        {"Dinner tonight at 7", "date=2025-01-31 time=19:00 title=Dinner"},
        {"tonight at 12", "date=2025-02-01 time=00:00"},
        {"tonight 9:30", "date=2025-01-31 time=21:30"},
        {"tonight 12:15", "date=2025-02-01 time=00:15"},
        {"tomorrow evening at 7", "date=2025-02-01 time=19:00"},
        {"Taxi tomorrow night 1am", "date=2025-02-02 time=01:00 title=Taxi"},
        {"Dinner this evening at 7", "date=2025-01-31 time=19:00 title=Dinner"},
        {"Tea this afternoon", "date=2025-01-31 time=14:00 title=Tea"},
        {"Meet tomorrow this evening", "date=2025-02-01 title=Meet this evening"},
        {"คืนนี้ตีสอง", "date=2025-02-01 time=02:00"},
        {"นัดเที่ยงคืนนี้", "date=2025-02-01 time=00:00 title=นัด"},
        // What says its half of the day, or is of the 24-hour clock, stays as written.
        {"tonight 9pm", "date=2025-01-31 time=21:00"},
        {"tonight 21:30", "date=2025-01-31 time=21:30"},
        {"คืนนี้สามทุ่ม", "date=2025-01-31 time=21:00"},
        {"tomorrow morning at 7", "date=2025-02-01 time=07:00"},
        {"today at 7", "date=2025-01-31 time=07:00"},
    });
    // Typed after midnight, tonight is the night under way.
    EXPECT_EQ(summary(read("Party tonight 1am", DateTime(2025, 2, 1, 0, 30, 0))),
              "date=2025-02-01 time=01:00 title=Party");
    // At half past midnight, 20:00 still lies ahead on the same date, so no day is added.
    EXPECT_EQ(summary(read("tonight at 8", DateTime(2025, 2, 1, 0, 30, 0))), "date=2025-02-01 time=20:00");
    // The midnight of 1 February passed half an hour ago, so the next one carries the date of the
    // 2nd.
    EXPECT_EQ(summary(read("midnight tonight", DateTime(2025, 2, 1, 0, 30, 0))), "date=2025-02-02 time=00:00");
}

// A half of the day named once serves both ends where the order allows: "3-5pm" starts at 15:00,
// but "11-1pm" starts at 11:00. An end that comes before its start lies after midnight, and the
// date stays that of the start. At 10:20 a range from 10:00 has begun already, so it goes to
// tomorrow.
TEST(QuickParse, ReadsRangesAndLengths)
{
    // Lengths come out in minutes: 2h30 is 2 * 60 + 30 = 150. One too large to hold stops at
    // 9223372036854775807, the top of a signed 64-bit number, and doesn't wrap around. A length or
    // an end on its own sets no date.
    expect_readings({
        {"3-5pm", "date=2025-01-31 end=17:00 time=15:00"},
        {"11-1pm", "date=2025-01-31 end=13:00 time=11:00"},
        {"10am-2pm", "date=2025-02-01 end=14:00 time=10:00"},
        {"from 9:00 to 10:15", "date=2025-02-01 end=10:15 time=09:00"},
        {"Lunch 11am-1", "date=2025-01-31 end=13:00 time=11:00 title=Lunch"},
        {"10pm-2", "date=2025-01-31 end=02:00 time=22:00"},
        {"13:00-2", "date=2025-01-31 end=14:00 time=13:00"},
        {"23:00-01:00", "date=2025-01-31 end=01:00 time=23:00"},
        {"9:30-9:45", "date=2025-02-01 end=09:45 time=09:30"},
        {"ประชุม 14.00-15.00 น.", "date=2025-01-31 end=15:00 time=14:00 title=ประชุม"},
        {"ประชุม 14.00 - 15.00 นาฬิกา", "date=2025-01-31 end=15:00 time=14:00 title=ประชุม"},
        {"ประชุม 14:00 นาฬิกา", "date=2025-01-31 time=14:00 title=ประชุม"},
        {"until 5pm", "end=17:00"},
        {"for 1.5 hours", "minutes=90"},
        {"2h30", "minutes=150"},
        {"45 min", "minutes=45"},
        {"ครึ่งชั่วโมง", "minutes=30"},
        {"1 ชม 15 นาที", "minutes=75"},
        {"Meet 1 hour 30 minutes", "minutes=90 title=Meet"},
        {"for 2 hrs and 5 mins", "minutes=125"},
        {"1h 30m", "minutes=90"},
        {"ประชุม 1 ชั่วโมงครึ่ง", "minutes=90 title=ประชุม"},
        {"99999999999999999999h", "minutes=9223372036854775807"},
    });
}

TEST(QuickParse, LeavesWhatIsNoTimeInTheTitle)
{
    // Two bare hours are no range, and 13pm and 24 are no hours. The "am" in "amplifiers" must not
    // turn the 2 into a time, and the é of "améliorations" has to count as a letter for the same
    // reason.
    for (const std::string_view typed : {"3-5", "13pm", "at 24", "evening", "Order 2 amplifiers", "2 améliorations",
                                         "Pack 3-5 ampoules", "ซื้อ ๒ ชิ้น", "ตอนเย็น", "บ่ายเจ็ด"})
        EXPECT_EQ(summary(read(typed)), "title=" + std::string(typed));
    // Thai is written without spaces between words, so a Thai letter straight after "pm" does end
    // the time.
    EXPECT_EQ(summary(read("3pmที่บ้าน")), "date=2025-01-31 time=15:00 title=ที่บ้าน");
}

TEST(QuickParse, PutsABareTimeOnItsNextReturn)
{
    EXPECT_EQ(read("at 3", DateTime(2025, 1, 31, 14, 59, 59)).date, "2025-01-31");
    // A time that is exactly now counts as gone, so it moves to tomorrow; one second earlier it
    // was still today.
    EXPECT_EQ(read("at 3", DateTime(2025, 1, 31, 15, 0, 0)).date, "2025-02-01");
    // 23:30:40 and two hours make 01:30:40 on the next day; the seconds are dropped, not rounded.
    EXPECT_EQ(summary(read("in 2 hours", DateTime(2025, 1, 31, 23, 30, 40))), "date=2025-02-01 time=01:30");
    // A part of the day that has gone by today leaves the time to the form.
    EXPECT_EQ(summary(read("Call tonight", DateTime(2025, 1, 31, 22, 30, 0))), "date=2025-01-31 title=Call");
    // 18:00 itself counts as gone by, so just the date is kept. In the next check 20:00 is a
    // minute away and is set.
    EXPECT_EQ(summary(read("today evening", DateTime(2025, 1, 31, 18, 0, 0))), "date=2025-01-31");
    EXPECT_EQ(summary(read("คืนนี้", DateTime(2025, 1, 31, 19, 59, 0))), "date=2025-01-31 time=20:00");
    // How late it is now doesn't matter to a part of tomorrow, so 09:00 is kept.
    EXPECT_EQ(summary(read("tomorrow morning", DateTime(2025, 1, 31, 22, 30, 0))), "date=2025-02-01 time=09:00");
    // The next 29 February is four years off, which no date without a year reaches.
    EXPECT_EQ(read("29 feb", DateTime(2028, 3, 1, 9, 0, 0)).date, std::nullopt);
    // From here 29 February 2028 is 366 days off and isn't reached. From 1 March 2027, the last
    // case below, it is 365 days off and is.
    EXPECT_EQ(read("29 feb", DateTime(2027, 2, 28, 9, 0, 0)).date, std::nullopt);
    EXPECT_EQ(read("29 feb", DateTime(2027, 12, 31, 23, 50, 0)).date, "2028-02-29");
    EXPECT_EQ(read("29/2", DateTime(2027, 3, 1, 0, 5, 0)).date, "2028-02-29");
}

TEST(QuickParse, CountsTimeFromNowOnTheRealClock)
{
    // The zone has to be known where the test runs, as the result is used straight away.
    const auto new_york = *zones::Zone::find("America/New_York");
    // Turns a clock reading in New York into an instant, so that the parser adds real time and not
    // clock time. No labels are passed.
    const auto at = [&](DateTime clock, std::string_view typed) {
        return summary(parse(typed, Moment{new_york.instant_of(clock), new_york}, {}));
    };
    // The clocks go from 02:00 to 03:00, and back from 02:00 to 01:00.
    EXPECT_EQ(at(DateTime(2026, 3, 8, 1, 30, 0), "in 2 hours"), "date=2026-03-08 time=04:30");
    // An hour after 01:30 would be 02:30, which this day doesn't have; half an hour leads to 03:00
    // and the other half to 03:30.
    EXPECT_EQ(at(DateTime(2026, 3, 8, 1, 30, 0), "in 1 hour"), "date=2026-03-08 time=03:30");
    // 75 minutes lead from 00:45 to 02:00, when the clocks go back to 01:00, and the other 75 lead
    // to 02:15.
    EXPECT_EQ(at(DateTime(2026, 11, 1, 0, 45, 0), "in 150 min"), "date=2026-11-01 time=02:15");
    EXPECT_EQ(at(DateTime(2026, 11, 1, 22, 0, 0), "in 3 hours"), "date=2026-11-02 time=01:00");
    // Hours and minutes together, and half hours.
    EXPECT_EQ(at(DateTime(2026, 3, 8, 1, 30, 0), "in 1 hour 30 minutes"), "date=2026-03-08 time=04:00");
    // 1.5 hours are 90 minutes: 30 up to the change and 60 from 03:00 on.
    EXPECT_EQ(at(DateTime(2026, 3, 8, 1, 30, 0), "Call in 1.5 hours"), "date=2026-03-08 time=04:00 title=Call");
    EXPECT_EQ(at(DateTime(2026, 3, 8, 23, 0, 0), "โทร อีก 2 ชั่วโมงครึ่ง"), "date=2026-03-09 time=01:30 title=โทร");
}

// A place runs on over spaces until a comma, a label or another understood part, so "Cafe Roma" is
// taken whole. An @ inside a mail address starts no place, though the one in "Meet@Cafe" does. A
// label has to match as a whole word: "#workshop" isn't Work, and "#work2" is none at all.
TEST(QuickParse, TakesPlaceAndLabelOutOfTheTitle)
{
    expect_readings({
        {"", ""},
        {"Buy   milk - today,", "date=2025-01-31 title=Buy milk"},
        {"ประชุม ๑๐:๓๐", "date=2025-01-31 time=10:30 title=ประชุม"},
        // As an input method types in its full-width mode; the title keeps what was typed.
        {"Tea ｔｏｍｏｒｒｏｗ　３ｐｍ", "date=2025-02-01 time=15:00 title=Tea"},
        {"ＡＢＣ社 ３:３０pm ＃ｗｏｒｋ", "date=2025-01-31 label=Work time=15:30 title=ＡＢＣ社"},
        {"Lunch @Cafe Roma #work", "label=Work location=Cafe Roma title=Lunch"},
        {"Lunch @Cafe tomorrow with Al", "date=2025-02-01 location=Cafe title=Lunch with Al"},
        {"Lunch @", "title=Lunch @"},
        {"#workshop plan", "label=Workshop title=plan"},
        {"#work2 #WORK, go", "label=Work title=#work2, go"},
        {"Lunch @Cafe, tomorrow with Al", "date=2025-02-01 location=Cafe title=Lunch with Al"},
        {"Meet @ 3pm", "date=2025-01-31 time=15:00 title=Meet"},
        {"Email bob@example.com tomorrow", "date=2025-02-01 title=Email bob@example.com"},
        {"Ask ann@corp.com @Office", "location=Office title=Ask ann@corp.com"},
        {"Meet@Cafe", "location=Cafe title=Meet"},
        // Lower-casing makes the first name longer and the second shorter.
        {"İİ #İş.Call", "label=İş title=İİ .Call"},
        {"#STRAẞE sweep", "label=Straße title=sweep"},
        // A label's name in another form: composed where the name is decomposed, full width, an invisible
        // character inside; a mark after a word makes it another word.
        {"#CAFÉ lunch", "label=Cafe\u0301 title=lunch"},
        {"#ｗｏｒｋ go", "label=Work title=go"},
        {"#Wor\u200Bk go", "label=Work title=go"},
        {"#strasse", "label=Straße"},
        {"#Worke\u0301 go", "title=#Worke\u0301 go"},
    });
}

// Marks around an understood part go with it, but a comma between two parts of the title is kept
// once: "Meet, tomorrow, Bob" becomes "Meet, Bob". An "of" goes when it joins two understood
// parts, as in "tomorrow of 3pm", and stays before other words, as in "of course".
TEST(QuickParse, TakesTheWordsAndMarksOfAnUnderstoodPartWithIt)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Meet tomorrow.", "Meet"},
        {"Meet tomorrow?!", "Meet"},
        {"Meet \"today\" with Bob", "Meet with Bob"},
        {"Call Bob 3pm, Rm 4", "Call Bob, Rm 4"},
        {"Meet, tomorrow, Bob", "Meet, Bob"},
        {"Tomorrow, call Bob", "call Bob"},
        {"Meet at noon", "Meet"},
        {"Lunch at 12 noon", "Lunch"},
        {"กินข้าวตอนเที่ยง", "กินข้าว"},
        {"Meet at 3-5pm", "Meet"},
        {"Wow !", "Wow !"},
        {"Is it on?", "Is it on?"},
        {"Best of today", "Best of"},
        {"Call mum tomorrow of course", "Call mum of course"},
        {"Lunch tomorrow of 3pm", "Lunch"},
    };
    // Just the title is compared, so a wrong date or time wouldn't show here.
    for (const auto& [typed, title] : cases)
        EXPECT_EQ(read(typed).title, title) << typed;
}

TEST(QuickParse, SaysWhatItUnderstood)
{
    // The parts are joined with a bar because a part may hold a middle dot itself, as "15:00 · 1
    // hour" does.
    const auto said = [](std::string_view typed) {
        return text::join(understood_texts(read(typed), Date(friday_morning)), " | ");
    };
    EXPECT_EQ(said("Dentist tomorrow 3pm 1h @Clinic #work"), "Tomorrow | 15:00 · 1 hour | 📍 Clinic | #Work");
    EXPECT_EQ(said("9-11am every mon and wed"), "09:00 – 11:00 | Every Monday and Wednesday");
    // All day wins over the end time, which is then not mentioned.
    EXPECT_EQ(said("Fair today all day until 5pm"), "Today | All day");
    EXPECT_EQ(said("Work until 17:30"), "Until 17:30");
    // The day that a repeat moves the date on to, as the form's date field holds it.
    EXPECT_EQ(said("Call mum tomorrow 6pm every sunday"), "Sun 2 Feb | 18:00 | Every Sunday");
    // Tomorrow is Saturday 1 February, so the first weekday from there is Monday 3 February.
    EXPECT_EQ(said("Stand-up tomorrow 9am every weekday"), "Mon 3 Feb | 09:00 | Every weekday");
    EXPECT_EQ(said("Rent tomorrow monthly"), "Tomorrow | Every month on day 1");
    // Comes last because the checks above expect English; the language stays changed while this
    // object lives.
    const test::Conventions thai(Language::Thai);
    EXPECT_EQ(said("โทรหาแม่ พรุ่งนี้ 6 โมงเย็น ทุกวันอาทิตย์"), "อา. 2 ก.พ. | 18:00 | ทุกวันอาทิตย์");
}

TEST(QuickParse, AnswersAnyJumbleOfItsOwnWords)
{
    // Besides whole words there are lone marks, single letters, digits and halves of Thai words,
    // which together make broken dates, ranges and labels. 4294967296 is 2^32, one more than 32
    // bits hold.
    const std::vector<std::string_view> pieces{
        " ",    " ", "-",   ":",   ".",   "/", "@", "#",   "0",  "12", "๕",  "İ",          "every ", "in ", "am",
        "for ", "h", "mon", "feb", "โมง", "9", "ตี", "at ", "ทุก", "วัน", "to", "4294967296", "work",   "days"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. The remainder
    // is used below because the standard's distributions may give different numbers in different
    // libraries.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string typed;
        // Draws 0 to 11 pieces, so the empty text comes up too.
        for (auto count = random() % 12; count > 0; --count)
            typed += pieces[random() % pieces.size()];
        const auto quick = read(typed);
        // The texts are not looked at; the call just has to get through whatever was read.
        understood_texts(quick, Date(friday_morning));
        // What was written has to be readable again; that both are equal isn't checked.
        EXPECT_TRUE(json::from_text<Quick>(json::to_text(quick))) << typed;
    }
}

} // namespace
} // namespace tavix::quick
