#include "base/civil_text.h"
#include "base/utf8.h"
#include "calendar_texts.h"
#include "core/alert.h"
#include "core/occurrences.h"
#include "ics/component.h"
#include "ics/stamps.h"
#include "ics/values.h"

#include <chrono>

namespace tavix::test {
namespace {

using Case = std::pair<std::string_view, std::string_view>;

TEST(Reader, UnfoldsLinesAndForgivesTheirFaults)
{
    const Case cases[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "BEGIN:VEVENT\nDTSTART:20240310|SUMMARY:ab\n cd|\tef|  gh\nEND:VEVENT",
         "Title:abcdef gh"},
        {" begin:vevent|\xC2\xA0|dtstart:20240310|no colon|summary: a\\, b\\;\\nc\\|END:VTODO", "Title:a, b;\\nc\\\\"},
        {"END:X|BEGIN:VEVENT|DTSTART:20240310|SUMMARY;ALTREP=\"cid:x;y\":a:b", "Title:a:b"},
        {"BEGIN:VEVENT|DTSTART:20240310|SUMMARY:  ", "Title:(No title)"},
        {"BEGIN:VEVENT\rDTSTART:20240310\rSUMMARY:ab\r cd\r\rEND:VEVENT", "Title:abcd"},
        {"BEGIN:VEVENT|DTSTART:20240310|SUMMARY:a\rb", "Title:a\\rb"},
        {"BEGIN:VCALENDAR|BEGIN:VTIMEZONE|BEGIN:VEVENT|DTSTART:20240310", "dropped"},
        {"BEGIN:VEVENT|SUMMARY:no start", "dropped"},
        {"BEGIN:VEVENT|DTSTART:20240310|STATUS: cancelled ", "dropped"},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(stored(read_lines(lines), {"Title"}), expected) << lines;
}

TEST(Reader, KeepsABackslashThatEscapesNothingAsATextsOwn)
{
    // A program that writes a note without escaping it leaves paths such as "C:\\Users" in it.
    const Case cases[] = {
        {"C:\\Users\\Anna\\Plans.txt", "C:\\Users\\Anna\\Plans.txt"},
        {"tab\\there \\2nd \\ end\\", "tab\\there \\2nd \\ end\\"},
        {"\\\u00E9t\u00E9", "\\\u00E9t\u00E9"},
        {"a\\\\b\\;c\\,d\\ne\\Nf", "a\\b;c,d\ne\nf"},
        {"\\\"quoted\\\" \\: \\.", "\"quoted\" : ."},
        {"split \\\r\n ,escape", "split ,escape"},
    };
    for (const auto& [value, expected] : cases) {
        const auto document =
            must(ics::Document::parse(fmt::format("BEGIN:VEVENT\r\nDESCRIPTION:{}\r\nEND:VEVENT\r\n", value)));
        EXPECT_EQ(ics::text_value(document.root().children.front(), "DESCRIPTION"), expected) << value;
    }
}

TEST(Reader, KeepsTheEventsAfterAComponentThatIsNotClosed)
{
    // An END closes the component that it names, with those opened in it; one that names none open
    // closes the last opened.
    const auto calendar =
        read_lines("BEGIN:VCALENDAR|" + vevent("UID:a|DTSTART:20240310T090000Z|BEGIN:VALARM|TRIGGER:-PT5M") +
                   vevent("UID:b|DTSTART:20240311T090000Z|BEGIN:X-PLACE|X-ROOM:1") +
                   vevent("UID:c|DTSTART:20240312T090000Z|BEGIN:VALARM|TRIGGER:-PT9M|END:X") +
                   vevent("UID:d|DTSTART:20240313T090000Z") + "END:VCALENDAR");
    std::vector<std::string> events;
    for (const auto& item : calendar.event_items)
        events.push_back(stored(item, {"Uid", "Alert"}));
    EXPECT_THAT(events, testing::ElementsAre("Uid:a Alert:5", "Uid:b", "Uid:c Alert:9", "Uid:d"));
}

TEST(Reader, BeginsAComponentAfterOneOfItsKindThatWasLeftOpen)
{
    // A file joined to one whose last line has no line end, or that was cut before its END, goes on
    // with a component of the kind left open. No component of the standard holds one of its own kind.
    const auto calendar = [](std::string_view uid) {
        return fmt::format("BEGIN:VCALENDAR|VERSION:2.0|{}END:VCALENDAR",
                           vevent(fmt::format("UID:{}|DTSTART:20240310T090000Z", uid)));
    };
    const std::pair<std::string, std::string_view> cases[] = {
        {calendar("a") + calendar("b") + "|", "Uid:a|Uid:b"},
        {calendar("a") + "\xEF\xBB\xBF" + calendar("b"), "Uid:a|Uid:b"},
        {"BEGIN:VCALENDAR|BEGIN:VEVENT|UID:a|DTSTART:20240310T090000Z|" + calendar("b"), "Uid:a|Uid:b"},
        {"BEGIN:VCALENDAR|BEGIN:VEVENT|UID:a|DTSTART:20240310T090000Z|" +
             vevent("UID:b|DTSTART:20240311T090000Z|BEGIN:VALARM|TRIGGER:-PT5M|BEGIN:VALARM|TRIGGER:-PT9M|"
                    "END:VALARM") +
             vevent("UID:c|DTSTART:20240312T090000Z") + "END:VEVENT|END:VCALENDAR",
         "Uid:a|Uid:b Alert:[5,9]|Uid:c"},
    };
    for (const auto& [lines, expected] : cases) {
        std::vector<std::string> events;
        for (const auto& item : read_lines(lines).event_items)
            events.push_back(stored(item, {"Uid", "Alert"}));
        EXPECT_EQ(text::join(events, "|"), expected) << lines;
    }
}

TEST(Reader, ReadsTheQuotedPrintableTextsOfOldCalendarFilesAsTheyWereWritten)
{
    // vCalendar 1.0 writes texts beyond ASCII and line breaks as quoted-printable, and breaks a long
    // value with an "=" at the end of a line that goes on at the start of the next.
    const auto calendar = must(ics::parse_calendar(
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260310T090000Z\r\n"
        "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 mit J=C3=B6rg\r\n"
        "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:First=0D=0ASecond, a lo=\r\nng one=0D=0A=0D=0A=\r\n"
        "x=3D1 =zz a=\r\n=20end=20\r\n"
        "LOCATION;CHARSET=ISO-8859-1;ENCODING=quoted-printable:Z=FCrich\r\nURL:https://example.com/?a=\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n",
        {}));
    EXPECT_EQ(stored(calendar, {"Title", "Description", "Location"}),
              "Title:Café mit Jörg Description:First\\nSecond, a long one\\n\\nx=1 =zz a end Location:Zürich");
}

TEST(Reader, ReadsTheQuotedPrintableTextsOfOldCalendarFilesInTheCharsetThatTheyName)
{
    // Phones wrote their texts in the charset of their language and named it; UTF-8 stays UTF-8 whatever is named, but
    // for bytes of ASCII alone, which a charset written in ASCII's letters reads otherwise; a name that isn't known
    // leaves Windows' Latin-1, and Latin-1's name stands for Windows' as on the web.
    struct Case {
        std::string_view charset;
        std::string_view written;
        std::string_view title;
    };
    const Case cases[] = {
        {"SHIFT_JIS", "=89=EF=8Bc=82=CC=8F=80=94=F5", "会議の準備"},
        {"ISO-8859-2", "Krak=F3w =B3=B1ka", "Kraków łąka"},
        {"windows-1251", "=C2=F1=F2=F0=E5=F7=E0", "Встреча"},
        {"Big5", "=B6}=B7|", "開會"},
        {"ISO-8859-1", "Caf=E9 =80", "Café €"},
        {"UTF-8", "Caf=C3=A9", "Café"},
        {"ISO-8859-1", "Caf=C3=A9", "Café"},
        {"ISO-2022-JP", "=1B$B2q5D=1B(B", "会議"},
        {"hz-gb-2312", "~{;aRi~}", "会议"},
        {"UTF-16BE", "=00M=00e=00e=00t=4F=1A", "Meet会"},
        {"X-UNKNOWN", "Caf=C3=A9 J=F6rg", "Café Jörg"},
    };
    for (const auto& [charset, written, title] : cases) {
        const auto calendar = must(ics::parse_calendar(
            fmt::format("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260310T090000Z\r\n"
                        "SUMMARY;CHARSET={};ENCODING=QUOTED-PRINTABLE:{}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                        charset, written),
            {}));
        EXPECT_EQ(stored(calendar, {"Title"}), fmt::format("Title:{}", title)) << charset;
    }
}

TEST(Reader, ReadsTheBase64TextsOfOldCalendarFilesInTheCharsetThatTheyName)
{
    // Some phones wrote their texts in base64 (`ENCODING`), folded as they liked; a value that isn't base64 is kept.
    const Case cases[] = {
        {"SUMMARY;ENCODING=BASE64;CHARSET=SHIFT_JIS:ie+LYw==", "Title:会議"},
        {"SUMMARY;CHARSET=UTF-8;ENCODING=b:Q2Fmw6k=|DESCRIPTION;ENCODING=BASE64;CHARSET=ISO-8859-2:S3Jha/N3IL\r\n"
         " Oxa2ENCkRydWdp\r\n",
         "Title:Café Description:Kraków łąka\\nDrugi"},
        {"SUMMARY;ENCODING=BASE64:Q2Fm6Q==", "Title:Café"},
        {"SUMMARY;ENCODING=BASE64:not base64", "Title:not base64"},
    };
    for (const auto& [lines, expected] : cases) {
        const auto calendar =
            must(ics::parse_calendar("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260310T090000Z\r\n" +
                                         text::replace_all(lines, "|", "\r\n") + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                                     {}));
        EXPECT_EQ(stored(calendar, {"Title", "Description"}), expected) << lines;
    }
}

TEST(Reader, ReadsTheEightBitTextsOfOldCalendarFilesInTheCharsetThatTheyName)
{
    // Phones wrote texts in the charset of their language as they were, too; a fold goes on with the same text.
    // Bytes of no named charset, or of one that isn't theirs, are read as Windows' Latin-1, and UTF-8 stays itself.
    const Case cases[] = {
        {"SUMMARY;CHARSET=SHIFT_JIS:\x89\xEF\x8B\x63\x82\xCC\x8F\x80\x94\xF5", "Title:会議の準備"},
        {"SUMMARY;ENCODING=8BIT;CHARSET=ISO-8859-2:Krak\xF3w \xB3\xB1ka", "Title:Kraków łąka"},
        {"SUMMARY;ALTREP=\"cid:a;b\";CHARSET=KOI8-R:\xF7\xD3\xD4\xD2\xC5\xDE\xC1", "Title:Встреча"},
        {"SUMMARY:a|DESCRIPTION;CHARSET=Big5:\xBB\x4F\r\n \xA5\x5F|LOCATION;CHARSET=windows-1251:\xCA\xE8\xE5\xE2",
         "Title:a Description:臺北 Location:Киев"},
        {"SUMMARY;CHARSET=GBK:\xBB\xE1\xD2\xE9|DESCRIPTION:Caf\xE9", "Title:会议 Description:Café"},
        {"SUMMARY;CHARSET=UTF-8:Caf\xE9 \x80", "Title:Café €"},
        {"SUMMARY;X-NAME=J\xF6rg;CHARSET=KOI8-R:\xEB\xC9\xC5\xD7", "Title:Киев"},
        {"SUMMARY;CHARSET=SHIFT_JIS:Caf\xC3\xA9|DESCRIPTION;CHARSET=X-NONE:J\xF6rg", "Title:Café Description:Jörg"},
    };
    for (const auto& [lines, expected] : cases) {
        const auto bytes = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20260310T090000Z\r\n" +
                           text::replace_all(lines, "|", "\r\n") + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const auto text = ics::calendar_text(bytes);
        EXPECT_TRUE(utf8::is_valid(text)) << lines;
        EXPECT_EQ(stored(must(ics::parse_calendar(text, {})), {"Title", "Description", "Location"}), expected) << lines;
    }
}

TEST(Reader, EndsAQuotedPrintableValueThatEndsInASoftBreakWhereTheNextPropertyBegins)
{
    // Some writers end a value with the "=" of a line that goes on, then write the next property; another line of
    // the value that only looks like a property's, in the words of a person, is the value's.
    const auto calendar = must(ics::parse_calendar(
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
        "SUMMARY;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9=\r\nDTSTART:20260310T090000Z\r\n"
        "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Agenda=0D=0A=\r\nLocation: Room 4=0D=0A=\r\nNOTE: bring maps=\r\n"
        "LOCATION;ENCODING=QUOTED-PRINTABLE\r\n :Z=C3=BC=\r\nrich=\r\nX-OWN-NOTE:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        {}));
    EXPECT_EQ(stored(calendar, {"Title", "Due", "Description", "Location"}),
              "Title:Café Due:2026-03-10T09:00:00 Description:Agenda\\nLocation: Room 4\\nNOTE: bring maps "
              "Location:Zürich");
}

TEST(Reader, JoinsTheSoftBreaksOfAValueOnceWhateverItsParameters)
{
    // Each piece of a line is looked through once for the colon that ends its name, however long its parameters.
    std::string text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260310T090000Z\n"
                       "DESCRIPTION;ENCODING=QUOTED-PRINTABLE;X-A=" +
                       std::string(400'000, 'a') + ":x=\n";
    for (int line = 0; line < 50'000; ++line)
        text += "ab=\n";
    text += "END:VEVENT\nEND:VCALENDAR\n";
    const auto started = std::chrono::steady_clock::now();
    const auto calendar = must(ics::parse_calendar(text, {}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_EQ(calendar.event_items.size(), 1U);
    EXPECT_EQ(calendar.event_items.front().description.size(), 100'001U);
}

TEST(Reader, JoinsTheFoldedLinesOfAFileWhoseLinesEndInSeveralCarriageReturns)
{
    const auto text =
        ics::calendar_text("BEGIN:VEVENT\r\r\nDTSTART:20240310\r\r\nSUMMARY:Caf\xC3\r\r\n \xA9 with the\r\r\n"
                           "  team\r\r\nEND:VEVENT\r\r\n");
    EXPECT_EQ(stored(must(ics::parse_calendar(text, {})), {"Title"}), "Title:Café with the team");
}

TEST(Reader, ReadsAFileInUtf16WithOrWithoutItsByteOrderMark)
{
    // Some programs of the PC write UTF-16, not all of them with a mark: a text that begins with a character of ASCII
    // tells its byte order by the zero beside it.
    const std::u16string text = u"BEGIN:VEVENT\r\nDTSTART:20240310\r\nSUMMARY:Café 会议\r\nEND:VEVENT\r\n";
    for (const bool little_end : {true, false}) {
        std::string bytes;
        for (const char16_t unit : text) {
            const auto high = static_cast<char>(unit >> 8);
            const auto low = static_cast<char>(unit & 0xFF);
            bytes += little_end ? std::string{low, high} : std::string{high, low};
        }
        for (const auto& mark : {std::string(), std::string(little_end ? "\xFF\xFE" : "\xFE\xFF")}) {
            const auto calendar = must(ics::parse_calendar(ics::calendar_text(mark + bytes), {}));
            EXPECT_EQ(stored(calendar, {"Title"}), "Title:Café 会议") << little_end << mark.size();
        }
    }
}

TEST(Reader, ReadsTheEventsOfEveryCalendarInAFile)
{
    const auto calendar = read_lines("BEGIN:VCALENDAR|END:VCALENDAR|"
                                     "BEGIN:VCALENDAR|X-WR-CALNAME:Team|BEGIN:VTIMEZONE|TZID:Here|BEGIN:STANDARD|"
                                     "DTSTART:19700101T000000|TZOFFSETTO:+0530|END:STANDARD|END:VTIMEZONE|" +
                                     vevent("UID:a|DTSTART;TZID=Here:20240310T090000|SUMMARY:A") +
                                     vevent("UID:b|DTSTART:20240311T090000Z|SUMMARY:B") +
                                     "END:VCALENDAR|BEGIN:VCALENDAR|METHOD: cancel |" +
                                     vevent("UID:b|SEQUENCE:1|DTSTART:20240311T090000Z") +
                                     "END:VCALENDAR|BEGIN:VCALENDAR|X-WR-CALNAME:Other|BEGIN:VTIMEZONE|TZID:Here|"
                                     "BEGIN:STANDARD|DTSTART:19700101T000000|TZOFFSETTO:+0100|END:STANDARD|"
                                     "END:VTIMEZONE|" +
                                     vevent("UID:c|DTSTART;TZID=Here:20240312T090000|SUMMARY:C"));
    std::vector<std::string> events;
    for (const auto& item : calendar.event_items)
        events.push_back(stored(item, {"Title", "Due", "Zone"}));
    EXPECT_EQ(calendar.calendar_name, "Team");
    EXPECT_THAT(events, testing::ElementsAre("Title:A Due:2024-03-10T09:00:00 Zone:Asia/Kolkata",
                                             "Title:C Due:2024-03-12T09:00:00 Zone:Africa/Lagos"));
}

TEST(Reader, ReadsTheEventsThatAFileHasOutsideItsCalendars)
{
    // As a program that adds events to the end of a file writes them.
    const auto calendar = read_lines(vevent("UID:a|DTSTART:20240310T090000Z|SUMMARY:Before") + "BEGIN:VCALENDAR|" +
                                     vevent("UID:b|DTSTART:20240311T090000Z|SUMMARY:Inside") + "END:VCALENDAR|" +
                                     vevent("UID:c|DTSTART:20240312T090000Z|SUMMARY:After"));
    std::vector<std::string> events;
    for (const auto& item : calendar.event_items)
        events.push_back(stored(item, {"Title"}));
    EXPECT_THAT(events, testing::UnorderedElementsAre("Title:Before", "Title:Inside", "Title:After"));

    // A copy of one of the calendar's events after its end, whole or broken off, changes nothing of it.
    const auto inside = "BEGIN:VCALENDAR|" +
                        vevent("UID:a|DTSTART:20240311T090000Z|RRULE:FREQ=WEEKLY|SUMMARY:Standup") + "END:VCALENDAR|";
    for (const auto& copy : {vevent("UID:a|DTSTART:20240311T090000Z|SUMMARY:Standup"),
                             std::string("BEGIN:VEVENT|UID:a|DTSTART:20240311T090000Z|SUMMARY:Stand")}) {
        const auto read = read_lines(inside + copy);
        ASSERT_EQ(read.event_items.size(), 1U) << copy;
        EXPECT_EQ(stored(read.event_items.front(), {"Uid", "Title", "Repeat"}), "Uid:a Title:Standup Repeat:Weekly");
    }
}

TEST(Reader, RefusesWhatNoRealCalendarComesNear)
{
    std::string nested;
    for (int depth = 0; depth < 100'000; ++depth)
        nested += "BEGIN:X\n";
    EXPECT_THAT(error_of(ics::parse_calendar(nested, {})), testing::HasSubstr("nested too deeply"));
    EXPECT_THAT(error_of(ics::parse_calendar(std::string(ics::max_calendar_bytes + 1, 'x'), {})),
                testing::HasSubstr("too large"));
}

TEST(Reader, RefusesACalendarThatNamesMoreTimesThanAnyRealOne)
{
    // That many after the start, one each `step` seconds.
    const auto times = [](std::size_t count, std::int64_t step) {
        std::string listed;
        for (std::int64_t number = 1; number <= static_cast<std::int64_t>(count); ++number)
            listed += fmt::format("{}{}Z", number == 1 ? "" : ",",
                                  ics::time_stamp(DateTime(2024, 1, 1, 0, 0, 0) + number * step));
        return listed;
    };
    const auto calendar = [](std::size_t count, const std::string& lines) {
        std::string text = "BEGIN:VCALENDAR\n";
        for (std::size_t number = 0; number < count; ++number)
            text += fmt::format("BEGIN:VEVENT\nUID:{}\nDTSTART:20240101T000000Z\n{}END:VEVENT\n", number, lines);
        return text + "END:VCALENDAR\n";
    };
    const auto most = ics::max_calendar_times;
    // Events one by one; series with the most extra dates that each keeps, 2,000, which multiply what a few bytes
    // give; and a series that leaves out every one of its starts for years, each of which is looked at when it is
    // shown.
    const auto with_extra_dates = "RDATE:" + times(2'000, seconds_per_hour) + "\n";
    const auto series_within = most / 2'001;
    const struct {
        std::string within;
        std::string beyond;
        std::size_t events_within;
    } cases[] = {
        {calendar(most, ""), calendar(most + 1, ""), most},
        {calendar(series_within, with_extra_dates), calendar(series_within + 1, with_extra_dates),
         series_within * 2'001},
        {calendar(1, "RRULE:FREQ=DAILY\nEXDATE:" + times(most - 1, seconds_per_day) + "\n"),
         calendar(1, "RRULE:FREQ=DAILY\nEXDATE:" + times(most, seconds_per_day) + "\n"), 1},
    };
    for (const auto& [within, beyond, events_within] : cases) {
        EXPECT_EQ(must(ics::parse_calendar(within, {})).event_items.size(), events_within);
        EXPECT_THAT(error_of(ics::parse_calendar(beyond, {})), testing::HasSubstr("too large"));
    }
}

TEST(Reader, TakesTheCalendarsNameAndRefreshInterval)
{
    EXPECT_EQ(read_lines("BEGIN:VCALENDAR|X-WR-CALNAME:  Team\\, A  ").calendar_name, "Team, A");
    EXPECT_EQ(read_lines("BEGIN:VCALENDAR|X-WR-CALNAME:  ").calendar_name, std::nullopt);

    const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
        {"REFRESH-INTERVAL:PT5M", 15},  {"REFRESH-INTERVAL:-PT2H", 15},
        {"REFRESH-INTERVAL:P1W", 1440}, {"X-PUBLISHED-TTL:PT2H|REFRESH-INTERVAL:PT1H30M15S", 90},
        {"X-PUBLISHED-TTL:PT2H", 120},  {"REFRESH-INTERVAL:abc|X-PUBLISHED-TTL:PT2H", {}},
    };
    for (const auto& [lines, minutes] : cases)
        EXPECT_EQ(read_lines(lines).refresh_minutes, minutes) << lines;
}

TEST(Reader, ReadsDurations)
{
    const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
        {"-PT15M", -900},
        {" ++P1D", 86'400},
        {"P1DT2H", 93'600},
        {"P2W", 1'209'600},
        // The calendar format reads its letters in either case.
        {"-pt15m", -900},
        {"p0dt0h30m0s", 1'800},
        {"P", 0},
        {"P1DT3", 86'400},
        {"P1T2H", 43'200},
        {"P1M", {}},
        {"PT1D", {}},
        {"1D", {}},
        {"PTH", {}},
        {"P9223372036854775807W", {}},
        {"PT9223372036854775S1S", {}},
        {"PT99999999999999999999S", {}},
    };
    for (const auto& [value, seconds] : cases)
        EXPECT_EQ(ics::parse_duration(value).transform(&std::chrono::seconds::count), seconds) << value;
}

TEST(Reader, PlacesStartsAndEnds)
{
    const Case cases[] = {
        {"DTSTART;VALUE=DATE:20240310|DTEND;VALUE=DATE:20240311", "Due:2024-03-10T00:00:00 AllDay:true"},
        {"DTSTART;TZID=Europe/Berlin:20240310|DTEND:20240313", "Due:2024-03-10T00:00:00 End:2024-03-12 AllDay:true"},
        {"DTSTART:20240310T090000|DTEND:20240310T090000", "Due:2024-03-10T09:00:00"},
        {"DTSTART:20240310T090000|DURATION:PT1H", "Due:2024-03-10T09:00:00 End:2024-03-10T10:00:00"},
        {"DTSTART:20240310T090000|DTEND:soon|DURATION:PT1H", "Due:2024-03-10T09:00:00"},
        {"DTSTART:20240310T090000|DURATION:P999999999D", "Due:2024-03-10T09:00:00"},
        {"DTSTART:20240310T090000Z", "Due:2024-03-10T16:00:00"},
        {"DTSTART;TZID=UTC:20240310T090000", "Due:2024-03-10T16:00:00"},
        {"DTSTART;TZID=EST5EDT:20241103T013000", "Due:2024-11-03T12:30:00"},
        {"DTSTART;TZID=EST5EDT:20240310T023000", "Due:2024-03-10T02:30:00"},
        {"DTSTART;TZID=US/Eastern:20241103T013000", "Due:2024-11-03T01:30:00 Zone:America/New_York Country:US"},
        {"DTSTART;TZID= Europe/Paris :20241103T013000", "Due:2024-11-03T01:30:00 Zone:Europe/Paris Country:FR"},
        {"DTSTART;TZID=europe/berlin:20240310T090000", "Due:2024-03-10T09:00:00"},
        {"DTSTART;TZID=/etc/localtime:20240310T090000", "Due:2024-03-10T09:00:00"},
        {"DTSTART;tzid=\"/x/20070129_1/America/New_York\":20240310T010000|DTEND:20240310T093000Z",
         "Due:2024-03-10T01:00:00 End:2024-03-10T05:30:00 Zone:America/New_York Country:US"},
        {"DTSTART;VALUE=DATE:20240310T000000|DTEND;VALUE=DATE:20240311T000000",
         "Due:2024-03-10T00:00:00 End:2024-03-11T00:00:00"},
        {"DTSTART;VALUE=DATE:20240310T090000Z", "Due:2024-03-10T16:00:00"},
        {"DTSTART;VALUE=DATE-TIME:20240310", "Due:2024-03-10T00:00:00 AllDay:true"},
        {"DTSTART:20240310T0930", "dropped"},
        {"DTSTART:20230229", "dropped"},
        {"DTSTART:99991231T230000Z", "dropped"},
    };
    for (const auto& [lines, expected] : cases) {
        EXPECT_EQ(stored(read_lines(vevent(lines), "Asia/Bangkok"), {"Due", "End", "AllDay", "Zone", "Country"}),
                  expected)
            << lines;
    }
}

TEST(Reader, CountsTheDaysOfADurationOnTheClockThatItsStartIsWrittenOn)
{
    // On a New York PC, the day of a start in UTC or in a fixed offset that meets the clocks going
    // forward lasts 24 hours; on the PC's own clock or the zone's it lasts a day of that clock.
    const Case cases[] = {
        {"DTSTART:20250309T023000Z|DURATION:P1D", "Due:2025-03-08T21:30:00 End:2025-03-09T22:30:00"},
        {"DTSTART:20250309T023000Z|DURATION:P1DT1H", "Due:2025-03-08T21:30:00 End:2025-03-09T23:30:00"},
        {"DTSTART;TZID=Etc/GMT+5:20250308T213000|DURATION:P1W", "Due:2025-03-08T21:30:00 End:2025-03-15T22:30:00"},
        {"DTSTART:20250308T213000|DURATION:P1D", "Due:2025-03-08T21:30:00 End:2025-03-09T21:30:00"},
        {"DTSTART;TZID=America/New_York:20250308T213000|DURATION:P1D",
         "Due:2025-03-08T21:30:00 End:2025-03-09T21:30:00"},
        {"DTSTART:20250309T023000Z|DURATION:P99999999999D", "Due:2025-03-08T21:30:00"},
        // Its hours are real time on any clock: twelve hours over a night whose clock goes on or back.
        {"DTSTART;TZID=America/New_York:20250308T220000|DURATION:PT12H",
         "Due:2025-03-08T22:00:00 End:2025-03-09T11:00:00"},
        {"DTSTART;TZID=Europe/Berlin:20251025T220000|DURATION:P1DT12H",
         "Due:2025-10-25T22:00:00 End:2025-10-27T10:00:00"},
        {"DTSTART;TZID=America/New_York:20251101T220000|DURATION:PT12H|BEGIN:VALARM|TRIGGER;RELATED=END:-PT13H|"
         "END:VALARM",
         "Due:2025-11-01T22:00:00 End:2025-11-02T09:00:00 Alert:60"},
        // A floating start has only its clock's hours.
        {"DTSTART:20251101T220000|DURATION:PT12H|BEGIN:VALARM|TRIGGER;RELATED=END:-PT13H|END:VALARM",
         "Due:2025-11-01T22:00:00 End:2025-11-02T10:00:00 Alert:0"},
        // A series whose rules no item can hold is its first time alone, which lasts as long as a single event.
        {"DTSTART;TZID=America/New_York:20250308T220000|DURATION:PT12H|RRULE:FREQ=DAILY|RRULE:FREQ=WEEKLY|"
         "BEGIN:VALARM|TRIGGER;RELATED=END:-PT13H|END:VALARM",
         "Due:2025-03-08T22:00:00 End:2025-03-09T11:00:00 Alert:60"},
        // An hour from a time that the clock shows twice would end at the same reading.
        {"DTSTART;TZID=America/New_York:20251102T013000|DURATION:PT1H",
         "Due:2025-11-02T01:30:00 End:2025-11-02T02:30:00"},
        // An alarm a day before the end rings at the start.
        {"DTSTART:20250309T023000Z|DURATION:P1D|BEGIN:VALARM|TRIGGER;RELATED=END:-P1D|END:VALARM",
         "Due:2025-03-08T21:30:00 End:2025-03-09T22:30:00 Alert:0"},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(stored(read_lines(vevent(lines), "America/New_York"), {"Due", "End", "Alert"}), expected) << lines;
}

TEST(Reader, KeepsATimeInUtcAtItsMomentWhereThePcsClockShowsItTwice)
{
    // New York's clocks go back from 02:00 to 01:00 on 2 November 2025 and on 1 November 2026.
    struct Case {
        std::string_view times;
        std::string_view moments;
    };
    const Case cases[] = {
        {"DTSTART:20251102T060000Z|DTEND:20251102T070000Z", "2025-11-02T06:00:00Z 2025-11-02T07:00:00Z"},
        {"DTSTART:20261101T041500Z|DTEND:20261101T064500Z", "2026-11-01T04:15:00Z 2026-11-01T06:45:00Z"},
        {"DTSTART:20261101T054500Z|DURATION:PT30M", "2026-11-01T05:45:00Z 2026-11-01T06:15:00Z"},
        // The first pass, and a time that the clock shows once, stay on the PC's clock.
        {"DTSTART:20251102T050000Z|DTEND:20251102T053000Z", "2025-11-02T05:00:00Z 2025-11-02T05:30:00Z on the PC"},
        {"DTSTART:20251103T140000Z|DTEND:20251103T150000Z", "2025-11-03T14:00:00Z 2025-11-03T15:00:00Z on the PC"},
    };
    const auto new_york = zones::Zone::find("America/New_York").value();
    for (const auto& [times, moments] : cases) {
        const auto calendar = read_lines(vevent(fmt::format("UID:a|{}|SUMMARY:Call", times)), new_york.name());
        ASSERT_EQ(calendar.event_items.size(), 1U) << times;
        const auto& item = calendar.event_items.front();
        const auto clock = item.zone.value_or(new_york);
        const auto moment = [&](DateTime time) {
            return iso_date_time(zones::utc_clock(*zones::zone_to_utc(clock, time))) + "Z";
        };
        const auto end = item.event->end ? moment(*item.event->end) : "no end";
        EXPECT_EQ(fmt::format("{} {}{}", moment(item.due), end, item.zone ? "" : " on the PC"), moments) << times;
    }
}

TEST(Reader, KeepsEveryAlarmThatRingsAtOrBeforeTheStartInAlertOrder)
{
    const auto alerts = [](std::string_view times, std::initializer_list<std::string_view> alarms) {
        auto lines = std::string(times);
        for (const auto alarm : alarms)
            lines += fmt::format("|BEGIN:VALARM|{}|END:VALARM", alarm);
        return stored(read_lines(vevent(lines)), {"Alert"});
    };
    const auto* const hour = "DTSTART:20240310T090000|DTEND:20240310T100000";
    const std::pair<std::string, std::string_view> cases[] = {
        {alerts(hour, {"TRIGGER:-P30D", "TRIGGER:-PT15M", "TRIGGER:PT0S", "TRIGGER;RELATED=START:-PT15M30S"}),
         "Alert:[0,15,30d 09:00]"},
        // Beyond 28 days, days back to a time of day, as Tavix writes them, up to a year.
        {alerts(hour, {"TRIGGER:-P35DT1H", "TRIGGER;VALUE=DATE-TIME:20240201T060000Z", "TRIGGER:-P5W"}),
         "Alert:[35d 09:00,35d 08:00,38d 06:00]"},
        {alerts(hour, {"TRIGGER:-P400D"}), "Alert:40320"},
        // A year back, more days than an alert can count when a 29 February lies between, as Tavix writes its
        // alerts twelve months before.
        {alerts(hour, {"TRIGGER:-P366D", "TRIGGER:-P366DT90M"}), "Alert:[12m 09:00,12m 07:30]"},
        {alerts("DTSTART;VALUE=DATE:20240725|DTEND;VALUE=DATE:20240728", {"TRIGGER:-P365DT900M"}), "Alert:12m 09:00"},
        {alerts(hour, {"TRIGGER:PT10M", "TRIGGER;RELATED=END:-PT30M", "TRIGGER;VALUE=DATE-TIME:20240310T100000Z"}), ""},
        // Relative to the end, at a time of its own, in any letter case, and whatever it does.
        {alerts(hour, {"TRIGGER;RELATED=END:-PT75M", "ACTION:AUDIO|TRIGGER;VALUE=DATE-TIME:20240310T083000Z",
                       "ACTION:EMAIL|TRIGGER;related=end;value=duration:-PT2H", "TRIGGER;VALUE=DATE:20240310"}),
         "Alert:[15,30,60]"},
        // A time or a duration by its form, whatever VALUE says.
        {alerts(hour, {"TRIGGER:20240310T081500", "TRIGGER;VALUE=DATE-TIME:-PT20M"}), "Alert:[20,45]"},
        {alerts("DTSTART:20240310T090000|DURATION:PT0S", {"TRIGGER;RELATED=END:-PT5M"}), "Alert:5"},
        {alerts("DTSTART:20240310T090000", {"TRIGGER;RELATED=END:-PT5M", "TRIGGER;RELATED=NEITHER:-PT9M"}), "Alert:5"},
        // A time of its own rings once: not for every occurrence of a series, nor further ahead than any alert.
        {alerts("DTSTART:20240310T090000|RRULE:FREQ=DAILY", {"TRIGGER;VALUE=DATE-TIME:20240310T083000Z"}), ""},
        {alerts(hour, {"TRIGGER;VALUE=DATE-TIME:19760401T005545Z"}), ""},
        // An alarm that does nothing stands in for a program's default alarms.
        {alerts(hour, {"ACTION:NONE|TRIGGER:-PT5M", "ACTION: none |TRIGGER;VALUE=DATE-TIME:19760401T005545Z"}), ""},
        {alerts("DTSTART;VALUE=DATE:20240310", {"TRIGGER:-P1D", "TRIGGER:PT9H", "TRIGGER:P1D"}), "Alert:[-540,1440]"},
        {alerts(
             "DTSTART;VALUE=DATE:20240310|DTEND;VALUE=DATE:20240312",
             {"TRIGGER;RELATED=END:-P1DT15H", "TRIGGER;RELATED=END:-PT1H", "TRIGGER;VALUE=DATE-TIME:20240309T180000"}),
         "Alert:[-540,360]"},
    };
    for (const auto& [read, expected] : cases)
        EXPECT_EQ(read, expected);

    // A time of its own rings at that time, also where the event's clock changes in between.
    struct Own {
        std::string_view start;
        std::string_view trigger;
        std::string_view rings;
    };
    constexpr std::string_view new_york = "DTSTART;TZID=America/New_York:20261101T100000";
    const Own times_of_their_own[] = {
        {"DTSTART;TZID=Europe/Berlin:20260329T090000", ":20260329T003000Z", "2026-03-29T00:30:00"},
        {new_york, ":20261101T043000Z", "2026-11-01T04:30:00"},
        {new_york, ":20261031T153000Z", "2026-10-31T15:30:00"},
        {new_york, ":20261025T153000Z", "2026-10-25T15:30:00"},
        {new_york, ";TZID=Europe/Berlin:20261101T053000", "2026-11-01T04:30:00"},
        // A floating time is on the PC's clock, as the start is.
        {"DTSTART:20261101T100000", ":20261101T003000", "2026-11-01T04:30:00"},
        // Before a start that the clock skips, which the clock shows later than the alarm.
        {"DTSTART;TZID=America/New_York:20240310T023000", ":20240310T072500Z", "2024-03-10T07:25:00"},
        {"DTSTART;TZID=America/New_York:20240310T023000|DURATION:PT10M", ":20240310T073500Z", "none"},
    };
    const auto pc_zone = zones::Zone::find("America/New_York").value();
    for (const auto& [start, trigger, rings] : times_of_their_own) {
        const auto calendar =
            read_lines(vevent(fmt::format("{}|BEGIN:VALARM|TRIGGER;VALUE=DATE-TIME{}|END:VALARM", start, trigger)),
                       pc_zone.name());
        const auto& item = calendar.event_items.at(0);
        const auto clock = item.zone.value_or(pc_zone);
        const auto at = item.alerts.empty()
                            ? std::nullopt
                            : zones::zone_to_utc(clock, core::alert_time(item.alerts[0], item.due, clock));
        EXPECT_EQ(at ? iso_date_time(zones::utc_clock(*at)) : "none", rings) << start << trigger;
    }

    // Those that ring after the start are counted where their event is kept, but for alarms that do
    // nothing and times of their own on a series, which ring for none of its occurrences.
    const auto late = read_lines(
        vevent("UID:a|DTSTART:20240310T090000|DURATION:PT1H|RRULE:FREQ=DAILY|BEGIN:VALARM|TRIGGER:PT10M|END:VALARM|"
               "BEGIN:VALARM|ACTION:EMAIL|TRIGGER;RELATED=END:-PT10M|END:VALARM|"
               "BEGIN:VALARM|ACTION:NONE|TRIGGER:PT5M|END:VALARM|"
               "BEGIN:VALARM|TRIGGER;VALUE=DATE-TIME:20240310T100000Z|END:VALARM") +
        vevent("UID:a|RECURRENCE-ID:20240311T090000|DTSTART:20240311T100000|BEGIN:VALARM|TRIGGER:PT1M|END:VALARM") +
        vevent("UID:a|RECURRENCE-ID:20240312T090000|STATUS:CANCELLED|DTSTART:20240312T090000|"
               "BEGIN:VALARM|TRIGGER:PT1M|END:VALARM") +
        vevent("UID:b|DTSTART;VALUE=DATE:20240310|BEGIN:VALARM|TRIGGER;RELATED=END:PT9H|END:VALARM|"
               "BEGIN:VALARM|TRIGGER:PT23H59M|END:VALARM") +
        vevent("UID:c|DTSTART:20240310T090000|STATUS:CANCELLED|BEGIN:VALARM|TRIGGER:PT1M|END:VALARM"));
    EXPECT_EQ(late.alarms_after_start, 4U);
}

TEST(Reader, TakesSeparateOccurrencesOutOfTheirSeries)
{
    const auto calendar = read_lines(
        vevent("UID:u|RECURRENCE-ID:20240110T020000Z|DTSTART:20240111T100000|RRULE:FREQ=DAILY;COUNT=2") +
            vevent("UID:u|DTSTART:20240103T090000|RRULE:FREQ=WEEKLY|EXDATE:20240124T090000,garbage,20240131T020000Z") +
            vevent("UID:u|RECURRENCE-ID:20240117T090000|DTSTART:20240117T090000|STATUS:CANCELLED") +
            vevent("UID:other|RECURRENCE-ID:20240101|DTSTART:20240102|RRULE:FREQ=SECONDLY") +
            vevent("DTSTART:20240105|RRULE:FREQ=SECONDLY"),
        "Asia/Bangkok");

    std::vector<std::string> items;
    for (const auto& item : calendar.event_items)
        items.push_back(stored(item, {"Uid", "Repeat", "Times", "Skip"}));
    EXPECT_THAT(items, testing::ElementsAre("Uid:u Repeat:Weekly Skip:[2024-01-24,2024-01-31,2024-01-10,2024-01-17]",
                                            "Repeat:None", "Uid:u/20240110T090000 Repeat:None",
                                            "Uid:other/20240101T000000 Repeat:None"));
    EXPECT_EQ(calendar.simplified_count, 1U);
}

TEST(Reader, TakesATimeWrittenApartWithoutAStartAsStartingAtTheTimeThatItReplaces)
{
    // A calendar that says what it is for (METHOD) may leave out the start of an event, and a time of a
    // series written apart then keeps the one that its RECURRENCE-ID names: cancelled, it takes that
    // time out; renamed, it shows there under its new title. In UTC, in another zone, and as a date.
    const auto series = [](std::string_view start) {
        return vevent(fmt::format("UID:u|DTSTART;{}|RRULE:FREQ=DAILY;COUNT=4|SUMMARY:Stand-up", start));
    };
    const auto apart = [](std::string_view id, std::string_view more) {
        return vevent(fmt::format("UID:u|RECURRENCE-ID{}|{}", id, more));
    };
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {series("TZID=Europe/Berlin:20240304T090000") +
             apart(";TZID=Europe/Berlin:20240305T090000", "STATUS:CANCELLED|SEQUENCE:1") +
             apart(":20240306T080000Z", "SUMMARY:Stand-up in room 4|DTEND;TZID=Europe/Berlin:20240306T093000") +
             apart(";TZID=Asia/Kolkata:20240307T133000", "STATUS:CANCELLED"),
         {"Title:Stand-up Due:2024-03-04T09:00:00 Skip:[2024-03-05,2024-03-06,2024-03-07]",
          // Given in UTC, on the PC's clock.
          "Title:Stand-up in room 4 Due:2024-03-06T13:30:00 End:2024-03-06T14:00:00"}},
        {series("VALUE=DATE:20240304") + apart(";VALUE=DATE:20240306", "STATUS:CANCELLED"),
         {"Title:Stand-up Due:2024-03-04T00:00:00 Skip:[2024-03-06]"}},
    };
    for (const auto& [lines, expected] : cases) {
        const auto calendar = read_lines("BEGIN:VCALENDAR|METHOD:PUBLISH|" + lines + "END:VCALENDAR|", "Asia/Kolkata");
        std::vector<std::string> items;
        for (const auto& item : calendar.event_items)
            items.push_back(stored(item, {"Title", "Due", "End", "Skip"}));
        EXPECT_EQ(items, expected) << lines;
        EXPECT_EQ(calendar.without_start_count, 0U) << lines;
    }
}

TEST(Reader, LeavesOutOnlyTheOccurrencesThatTheFileNames)
{
    struct Exclusion {
        std::string_view series;
        std::string_view lines;
        std::string_view skip;
        std::size_t not_kept = 0;
    };
    constexpr std::string_view daily = "DTSTART;TZID=Europe/Berlin:20240102T090000|RRULE:FREQ=DAILY";
    constexpr std::string_view hourly = "DTSTART;TZID=Europe/Berlin:20240102T090000|RRULE:FREQ=HOURLY;INTERVAL=3";
    constexpr std::string_view floating = "DTSTART:20240102T090000|RRULE:FREQ=DAILY";
    const Exclusion cases[] = {
        // 13:00 and 10:00 in Berlin name no occurrence; 08:00 in UTC and 03:00 in New York do.
        {daily, "EXDATE:20240105T120000Z,20240106T090000Z", ""},
        {daily, "EXDATE:20240108T080000Z|EXDATE;TZID=America/New_York:20240109T030000", "Skip:[2024-01-08,2024-01-09]"},
        {daily, "EXDATE;TZID=Europe/Berlin:20240102T090000,20231231T090000", "Skip:[2024-01-02]"},
        // A date names its day.
        {daily, "EXDATE;VALUE=DATE:20240110", "Skip:[2024-01-10]"},
        {hourly, "EXDATE;VALUE=DATE:20240110", "Skip:[2024-01-10]"},
        // An item leaves out whole days: one time of an hourly series stays, and is told of.
        {hourly, "EXDATE;TZID=Europe/Berlin:20240103T120000,20240103T130000", "", 1},
        {hourly, "EXDATE;TZID=Europe/Berlin:20240102T000000", ""},
        {"DTSTART;TZID=Europe/Berlin:20240102T220000|RRULE:FREQ=HOURLY;INTERVAL=5", "EXDATE:20240102T210000Z",
         "Skip:[2024-01-02]"},
        // A series on the PC's clock named on another clock: by the time that the PC's clock then shows, else by
        // the time written, as a file does that takes its floating times for that clock's.
        {floating, "EXDATE:20240105T090000Z,20240106T033000Z", "Skip:[2024-01-05,2024-01-06]"},
        {floating, "EXDATE:20240105T100000Z", ""},
        {floating, "EXDATE;TZID=Europe/Berlin:20240107T090000", "Skip:[2024-01-07]"},
        {floating, "END:VEVENT|BEGIN:VEVENT|UID:u|RECURRENCE-ID:20240104T090000Z|DTSTART:20240104T100000",
         "Skip:[2024-01-04]"},
        // A separately written occurrence leaves out what it names, as EXDATE does.
        {daily,
         "END:VEVENT|BEGIN:VEVENT|UID:u|RECURRENCE-ID;TZID=Europe/Berlin:20240104T090000|DTSTART:20240104T100000Z",
         "Skip:[2024-01-04]"},
        {daily,
         "END:VEVENT|BEGIN:VEVENT|UID:u|RECURRENCE-ID;TZID=Europe/Berlin:20240104T100000|DTSTART:20240104T100000Z", ""},
        {hourly,
         "END:VEVENT|BEGIN:VEVENT|UID:u|RECURRENCE-ID;TZID=Europe/Berlin:20240104T120000|DTSTART:20240104T100000Z", "",
         1},
    };
    for (const auto& [series, lines, skip, not_kept] : cases) {
        const auto calendar = read_lines(vevent(fmt::format("UID:u|{}|{}", series, lines)), "Asia/Kolkata");
        EXPECT_EQ(stored(calendar.event_items.at(0), {"Skip"}), skip) << series << " " << lines;
        EXPECT_EQ(calendar.exclusions_not_kept, not_kept) << series << " " << lines;
    }

    // A series kept as its first time, which the file leaves out, would have no start of the file's.
    const auto without_start = read_lines(
        vevent("UID:u|DTSTART:20240102T090000|RRULE:FREQ=WEEKLY;BYHOUR=9,17|EXDATE:20240102T090000"), "Asia/Kolkata");
    EXPECT_TRUE(without_start.event_items.empty());
    EXPECT_EQ(without_start.first_time_left_out_count, 1);
    EXPECT_EQ(without_start.simplified_count, 0);
}

/// Every start of every event, "Title 2024-03-04T09:00:00", in the order of the events.
std::vector<std::string> all_starts(const ics::ParsedCalendar& calendar)
{
    std::vector<std::string> starts;
    for (const auto& item : calendar.event_items) {
        core::Occurrences walk(item, item.due);
        for (auto start = walk.next(); start; start = walk.next())
            starts.push_back(fmt::format("{} {}", item.title, iso_date_time(*start)));
    }
    return starts;
}

TEST(Reader, IgnoresTheTimesOfDayThatTheRuleOfASeriesOfDatesPicks)
{
    // The format says that a series of dates must ignore BYHOUR, BYMINUTE and BYSECOND; libical and python3-dateutil
    // give these dates. A timed series that picks hours has starts that no item can hold.
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"DTSTART;VALUE=DATE:20240501|RRULE:FREQ=WEEKLY;BYHOUR=9;BYMINUTE=30;COUNT=3",
         {"S 2024-05-01T00:00:00", "S 2024-05-08T00:00:00", "S 2024-05-15T00:00:00"}},
        {"DTSTART;VALUE=DATE:20240601|RRULE:FREQ=MONTHLY;BYHOUR=10;UNTIL=20240801",
         {"S 2024-06-01T00:00:00", "S 2024-07-01T00:00:00", "S 2024-08-01T00:00:00"}},
        {"DTSTART;VALUE=DATE:20240301|RRULE:FREQ=DAILY;BYSECOND=0;COUNT=2",
         {"S 2024-03-01T00:00:00", "S 2024-03-02T00:00:00"}},
        {"DTSTART:20240301T090000|RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=4", {"S 2024-03-01T09:00:00"}},
    };
    for (const auto& [lines, starts] : cases) {
        const auto calendar = read_lines(vevent(fmt::format("UID:s|SUMMARY:S|{}", lines)));
        EXPECT_THAT(all_starts(calendar), testing::ElementsAreArray(starts)) << lines;
        EXPECT_EQ(calendar.simplified_count, lines.starts_with("DTSTART:") ? 1U : 0U) << lines;
    }
}

TEST(Reader, ChangesASeriesFromTheOccurrenceThatSaysItChangesAllThatFollow)
{
    // Weekly on Mondays at 09:00, changed from 18 March on to Tuesdays at 14:00, and cancelled from
    // 16 April on. The other separately written occurrence and EXDATE name their starts as they were
    // before the change or as they are after it.
    const auto weekly =
        read_lines(vevent("UID:w|RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240318T090000|"
                          "DTSTART;TZID=Europe/Berlin:20240319T140000|DURATION:PT30M|SUMMARY:Moved on") +
                       vevent("UID:w|SUMMARY:Weekly|DTSTART;TZID=Europe/Berlin:20240304T090000|DURATION:PT1H|"
                              "RRULE:FREQ=WEEKLY;COUNT=8|EXDATE;TZID=Europe/Berlin:20240401T090000") +
                       vevent("UID:w|RECURRENCE-ID;TZID=Europe/Berlin:20240325T090000|SUMMARY:Once|"
                              "DTSTART;TZID=Europe/Berlin:20240327T100000") +
                       vevent("UID:w|RECURRENCE-ID;range=thisandfuture:20240416T120000Z|STATUS:CANCELLED|"
                              "DTSTART;TZID=Europe/Berlin:20240416T140000"),
                   "Asia/Kolkata");
    EXPECT_THAT(all_starts(weekly), testing::ElementsAre("Weekly 2024-03-04T09:00:00", "Weekly 2024-03-11T09:00:00",
                                                         "Moved on 2024-03-19T14:00:00", "Moved on 2024-04-09T14:00:00",
                                                         "Once 2024-03-27T10:00:00"));
    EXPECT_EQ(stored(weekly.event_items.at(1), {"Uid", "End"}), "Uid:w/20240318T090000 End:2024-03-19T14:30:00");
    // A change that first meets the clock going on an hour lasts on its clock as the series' starts do: the
    // twelve hours from 22:00 of the days that follow end at 10:00.
    const auto over_a_change = read_lines(
        vevent("UID:n|SUMMARY:Nights|DTSTART;TZID=America/New_York:20250301T220000|DURATION:PT12H|"
               "RRULE:FREQ=DAILY;COUNT=20") +
            vevent("UID:n|RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20250308T220000|SUMMARY:Later|"
                   "DTSTART;TZID=America/New_York:20250308T220000|DURATION:PT12H"),
        "America/New_York");
    EXPECT_EQ(stored(over_a_change.event_items.at(1), {"Title", "Due", "End", "Times"}),
              "Title:Later Due:2025-03-08T22:00:00 End:2025-03-09T10:00:00 Times:13");

    // The days of a monthly series move with a start moved to another day, where every month has them:
    // the 5th to the 6th, but not the 28th to the 29th, when the occurrence replaces its own start
    // alone. One that names no start of the series is an event of its own.
    const auto monthly = read_lines(
        vevent("UID:m|SUMMARY:Monthly|DTSTART:20240105T090000|RRULE:FREQ=MONTHLY;COUNT=3") +
        vevent("UID:m|RECURRENCE-ID;RANGE=THISANDFUTURE:20240205T090000|SUMMARY:Moved|DTSTART:20240206T090000") +
        vevent("UID:m|RECURRENCE-ID;RANGE=THISANDFUTURE:20240210T090000|SUMMARY:Other|DTSTART:20240210T100000") +
        vevent("UID:n|SUMMARY:On the 28th|DTSTART:20240128T090000|RRULE:FREQ=MONTHLY;COUNT=3") +
        vevent("UID:n|RECURRENCE-ID;RANGE=THISANDFUTURE:20240228T090000|SUMMARY:Once|DTSTART:20240229T090000") +
        // An all-day series: bins out on Tuesdays from 13 February on, but on Thursday once.
        vevent("UID:b|SUMMARY:Bins|DTSTART;VALUE=DATE:20240205|RRULE:FREQ=WEEKLY;COUNT=4") +
        vevent("UID:b|RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20240212|SUMMARY:Bins on Tuesdays|"
               "DTSTART;VALUE=DATE:20240213") +
        vevent("UID:b|RECURRENCE-ID;VALUE=DATE:20240219|SUMMARY:Bins late|DTSTART;VALUE=DATE:20240222"));
    EXPECT_THAT(all_starts(monthly),
                testing::ElementsAre(
                    "Monthly 2024-01-05T09:00:00", "On the 28th 2024-01-28T09:00:00", "On the 28th 2024-03-28T09:00:00",
                    "Bins 2024-02-05T00:00:00", "Moved 2024-02-06T09:00:00", "Moved 2024-03-06T09:00:00",
                    "Bins on Tuesdays 2024-02-13T00:00:00", "Bins on Tuesdays 2024-02-27T00:00:00",
                    "Other 2024-02-10T10:00:00", "Once 2024-02-29T09:00:00", "Bins late 2024-02-22T00:00:00"));
    // Those that change their own start alone while later ones keep theirs are told of.
    EXPECT_EQ(weekly.changes_of_one_time_only, 0U);
    EXPECT_EQ(monthly.changes_of_one_time_only, 2U);

    // A change written on its series' own clock that lies in no country, UTC's or a clock's name, changes
    // the series from its start on wherever the PC is.
    for (const auto* pc : {"Asia/Kolkata", "America/New_York"}) {
        const auto elsewhere = read_lines(
            vevent("UID:u|SUMMARY:Daily|DTSTART:20240301T230000Z|RRULE:FREQ=DAILY;COUNT=4") +
                vevent(
                    "UID:u|RECURRENCE-ID;RANGE=THISANDFUTURE:20240303T230000Z|SUMMARY:Later|DTSTART:20240304T013000Z") +
                vevent("UID:c|SUMMARY:Weekly|DTSTART;TZID=CET:20240304T090000|RRULE:FREQ=WEEKLY;COUNT=3") +
                vevent("UID:c|RECURRENCE-ID;TZID=CET;RANGE=THISANDFUTURE:20240311T090000|SUMMARY:Tuesdays|"
                       "DTSTART;TZID=CET:20240312T100000"),
            pc);
        EXPECT_THAT(all_starts(elsewhere),
                    testing::ElementsAre("Daily 2024-03-01T23:00:00", "Daily 2024-03-02T23:00:00",
                                         "Weekly 2024-03-04T09:00:00", "Later 2024-03-04T01:30:00",
                                         "Later 2024-03-05T01:30:00", "Tuesdays 2024-03-12T10:00:00",
                                         "Tuesdays 2024-03-19T10:00:00"))
            << pc;
        EXPECT_EQ(elsewhere.changes_of_one_time_only, 0U) << pc;
    }

    // The change takes the starts that RDATE adds from its own on; a series of every other week keeps
    // each of its days in the week that it was in, though they move to another day.
    const auto with_more = read_lines(
        vevent("UID:r|SUMMARY:Weekly|DTSTART:20240304T090000|DURATION:PT1H|RRULE:FREQ=WEEKLY;COUNT=4|"
               "RDATE:20240306T090000,20240320T090000,20240402T100000|RDATE;VALUE=PERIOD:20240327T090000/PT3H") +
        vevent("UID:r|RECURRENCE-ID;RANGE=THISANDFUTURE:20240318T090000|SUMMARY:Later|DTSTART:20240318T100000|"
               "DURATION:PT2H") +
        vevent("UID:x|SUMMARY:Ends|DTSTART:20240304T090000|RRULE:FREQ=WEEKLY;COUNT=4|RDATE:20240306T090000,"
               "20240320T090000") +
        vevent("UID:x|RECURRENCE-ID;RANGE=THISANDFUTURE:20240311T090000|STATUS:CANCELLED|DTSTART:20240311T090000") +
        vevent("UID:f|SUMMARY:Fortnightly|DTSTART:20240304T090000|RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=6") +
        vevent("UID:f|RECURRENCE-ID;RANGE=THISANDFUTURE:20240321T090000|SUMMARY:A day early|"
               "DTSTART:20240320T090000"));
    EXPECT_THAT(all_starts(with_more),
                testing::ElementsAre(
                    "Weekly 2024-03-04T09:00:00", "Weekly 2024-03-11T09:00:00", "Ends 2024-03-04T09:00:00",
                    "Fortnightly 2024-03-04T09:00:00", "Fortnightly 2024-03-07T09:00:00",
                    "Fortnightly 2024-03-18T09:00:00", "Later 2024-03-18T10:00:00", "Later 2024-03-25T10:00:00",
                    "A day early 2024-03-20T09:00:00", "A day early 2024-03-31T09:00:00",
                    "A day early 2024-04-03T09:00:00", "Weekly 2024-03-06T09:00:00", "Later 2024-03-20T10:00:00",
                    "Later 2024-04-02T11:00:00", "Later 2024-03-27T10:00:00", "Ends 2024-03-06T09:00:00"));
    // A start that the series still has before the change is its own, though the change moved a later
    // one onto its day: cancelled, it takes nothing of the change.
    const auto onto_a_cancelled_day =
        read_lines(vevent("UID:d|SUMMARY:Daily|DTSTART;VALUE=DATE:20240720|RRULE:FREQ=DAILY;COUNT=5") +
                   vevent("UID:d|RECURRENCE-ID;VALUE=DATE;RANGE=THISANDFUTURE:20240723|SUMMARY:A day early|"
                          "DTSTART;VALUE=DATE:20240722") +
                   vevent("UID:d|RECURRENCE-ID;VALUE=DATE:20240722|STATUS:CANCELLED|DTSTART;VALUE=DATE:20240722"));
    EXPECT_THAT(all_starts(onto_a_cancelled_day),
                testing::ElementsAre("Daily 2024-07-20T00:00:00", "Daily 2024-07-21T00:00:00",
                                     "A day early 2024-07-22T00:00:00", "A day early 2024-07-23T00:00:00"));
    // An added start that the change meets lasts as long as the change.
    EXPECT_EQ(stored(with_more.event_items.at(8), {"Title", "Uid", "End"}),
              "Title:Later Uid:r/20240327T090000 End:2024-03-27T12:00:00");
}

TEST(Reader, KeepsTheExtraDatesOfASeriesAsEventsOfTheirOwn)
{
    // The series' own starts, a start that a separately written occurrence cancels and one that EXDATE
    // removes are not added; a Monday past the count is.
    const auto calendar = read_lines(
        vevent(
            "UID:u|SUMMARY:Standup|DTSTART;TZID=Europe/Berlin:20240108T093000|DURATION:PT15M|RRULE:FREQ=WEEKLY;COUNT=3|"
            "RDATE;TZID=Europe/Berlin:20240110T093000,20240115T093000,20240129T093000,20240110T093000,20240205T093000|"
            "RDATE;VALUE=PERIOD:20240207T130000Z/20240207T150000Z,20240214T130000Z/PT2H,20240221T130000Z/PT0S|"
            "RDATE:garbage,20240301,20240306T080000Z|EXDATE:20240306T080000Z") +
            vevent("UID:u|RECURRENCE-ID:20240129T083000Z|DTSTART:20240130T083000Z|STATUS:CANCELLED") +
            vevent("SUMMARY:Holiday|DTSTART;VALUE=DATE:20240101|DTEND;VALUE=DATE:20240103|RDATE:20240329T000000Z"),
        "Asia/Kolkata");

    std::vector<std::string> items;
    for (const auto& item : calendar.event_items)
        items.push_back(stored(item, {"Title", "Uid", "Due", "End"}));
    EXPECT_THAT(items, testing::ElementsAre(
                           "Title:Standup Uid:u Due:2024-01-08T09:30:00 End:2024-01-08T09:45:00",
                           "Title:Holiday Due:2024-01-01T00:00:00 End:2024-01-02",
                           "Title:Holiday Due:2024-03-29T00:00:00 End:2024-03-30",
                           "Title:Standup Uid:u/20240110T093000 Due:2024-01-10T09:30:00 End:2024-01-10T09:45:00",
                           "Title:Standup Uid:u/20240205T093000 Due:2024-02-05T09:30:00 End:2024-02-05T09:45:00",
                           "Title:Standup Uid:u/20240207T140000 Due:2024-02-07T14:00:00 End:2024-02-07T16:00:00",
                           "Title:Standup Uid:u/20240214T140000 Due:2024-02-14T14:00:00 End:2024-02-14T16:00:00",
                           "Title:Standup Uid:u/20240221T140000 Due:2024-02-21T14:00:00 End:2024-02-21T14:15:00"));
    // "garbage", and a date in a series of times.
    EXPECT_EQ(calendar.extra_dates_not_kept, 2U);

    std::string many = "DTSTART:20240101T000000Z|RDATE:20240101T010000Z";
    for (int hour = 2; hour <= 2'005; ++hour)
        many += fmt::format(",{}Z", ics::time_stamp(DateTime(2024, 1, 1, 0, 0, 0) + hour * seconds_per_hour));
    const auto crowded = read_lines(vevent(many));
    EXPECT_EQ(crowded.event_items.size(), 2'001U);
    EXPECT_EQ(crowded.extra_dates_not_kept, 5U);
}

TEST(Reader, LeavesOutTheExtraDatesThatExclusionsNameHoweverManyBothAre)
{
    // Each start that RDATE adds was held against every EXDATE value: a file of 18 MB that adds 700,000 hours and
    // leaves out every other one took over ten minutes to read.
    const auto hours = [](int first, int step) {
        std::string listed;
        for (int hour = first; hour <= 700'000; hour += step)
            listed += fmt::format("{}{}Z", hour == first ? "" : ",",
                                  ics::time_stamp(DateTime(2024, 1, 1, 0, 0, 0) + hour * seconds_per_hour));
        return listed;
    };
    const auto timed =
        read_lines(vevent("UID:u|DTSTART:20240101T000000Z|RDATE:" + hours(1, 1) + "|EXDATE:" + hours(1, 2)));
    EXPECT_EQ(timed.event_items.size(), 2'001U);
    EXPECT_EQ(timed.event_items.at(1).due, DateTime(2024, 1, 1, 2, 0, 0));
    EXPECT_EQ(timed.extra_dates_not_kept, 350'000U - 2'000U);

    // An all-day series names its dates as written, whatever day the PC's clock shows then.
    const auto all_day = read_lines(vevent("UID:d|DTSTART;VALUE=DATE:20240101|RDATE;VALUE=DATE:20240105,20240106|"
                                           "EXDATE:20240105T200000Z"),
                                    "Asia/Kolkata");
    ASSERT_EQ(all_day.event_items.size(), 2U);
    EXPECT_EQ(all_day.event_items.at(1).due, DateTime(2024, 1, 6, 0, 0, 0));
}

TEST(Reader, EndsAnExtraStartAndRingsBeforeItsEndOnTheClockThatItIsWrittenOn)
{
    // On a New York PC: a period's days go by the clock of its start as written, its hours are real time, and an
    // alarm before its end counts back from the end that it keeps. Berlin's clock goes on an hour on 31 March
    // 2024, New York's on 9 March 2025.
    constexpr std::string_view before_end = "|BEGIN:VALARM|TRIGGER;RELATED=END:-PT13H|END:VALARM";
    const std::pair<std::string, std::string_view> cases[] = {
        {"DTSTART;TZID=Europe/Berlin:20240316T220000|DURATION:PT12H|"
         "RDATE;TZID=Europe/Berlin;VALUE=PERIOD:20240330T220000/PT12H",
         "Due:2024-03-30T22:00:00 End:2024-03-31T11:00:00"},
        {"DTSTART:20250301T150000Z|DURATION:PT1H|RDATE;VALUE=PERIOD:20250308T150000Z/P1D",
         "Due:2025-03-08T10:00:00 End:2025-03-09T11:00:00"},
        {fmt::format("DTSTART:20250301T150000Z|DURATION:PT1H|RDATE;VALUE=PERIOD:20250309T020000Z/PT12H{}", before_end),
         "Due:2025-03-08T21:00:00 End:2025-03-09T10:00:00 Alert:60"},
        {fmt::format("DTSTART:20250301T150000Z|RDATE;VALUE=PERIOD:20250309T020000Z/20250309T140000Z{}", before_end),
         "Due:2025-03-08T21:00:00 End:2025-03-09T10:00:00 Alert:60"},
        {fmt::format("DTSTART;TZID=Europe/Berlin:20240316T220000|DURATION:PT1H|"
                     "RDATE;VALUE=PERIOD:20240330T210000Z/PT12H{}",
                     before_end),
         "Due:2024-03-30T22:00:00 End:2024-03-31T11:00:00 Alert:60"},
        // Without a period it lasts as long on the series' clock as the first.
        {fmt::format("DTSTART;TZID=Europe/Berlin:20240316T220000|DURATION:PT12H|RDATE:20240330T210000Z{}", before_end),
         "Due:2024-03-30T22:00:00 End:2024-03-31T10:00:00 Alert:120"},
    };
    for (const auto& [lines, expected] : cases) {
        const auto calendar = read_lines(vevent("UID:w|" + lines), "America/New_York");
        ASSERT_EQ(calendar.event_items.size(), 2U) << lines;
        EXPECT_EQ(stored(calendar.event_items.at(1), {"Due", "End", "Alert"}), expected) << lines;
    }
}

TEST(Reader, SkipsTheSeriesOwnDateForAnOccurrenceMovedToAnotherZone)
{
    const auto calendar = read_lines(
        vevent("UID:u|DTSTART;TZID=America/New_York:20240103T180000|RRULE:FREQ=DAILY") +
        vevent("UID:u|RECURRENCE-ID;TZID=America/New_York:20240110T180000|DTSTART;TZID=Asia/Tokyo:20240111T100000"));
    EXPECT_EQ(stored(calendar.event_items.at(0), {"Skip"}), "Skip:[2024-01-10]");
}

TEST(Reader, ResolvesTheZoneNamesThatOtherProgramsWrite)
{
    const auto european =
        "BEGIN:STANDARD|DTSTART:19701025T030000|TZOFFSETTO:+0100|RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU|"
        "END:STANDARD|BEGIN:DAYLIGHT|DTSTART:19700329T020000|TZOFFSETTO:+0200|"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU|END:DAYLIGHT";
    // The present rules of the United States, as mail programs write them from 1601, and as others write
    // the second Sunday: the Sunday of the 8th to the 14th.
    const auto american = "BEGIN:STANDARD|DTSTART:16010101T020000|TZOFFSETTO:-0500|"
                          "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU|END:STANDARD|BEGIN:DAYLIGHT|"
                          "DTSTART:16010101T020000|TZOFFSETTO:-0400|RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU|END:DAYLIGHT";
    const auto american_by_days = "BEGIN:STANDARD|DTSTART:19701101T020000|TZOFFSETTO:-0500|"
                                  "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=SU;BYMONTHDAY=1,2,3,4,5,6,7|END:STANDARD|"
                                  "BEGIN:DAYLIGHT|DTSTART:19700308T020000|TZOFFSETTO:-0400|"
                                  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14|END:DAYLIGHT";
    const auto with_zone = [&](std::string_view tzid, std::string_view more, std::string_view start = "20240710") {
        return fmt::format("BEGIN:VTIMEZONE|TZID:{}|{}|END:VTIMEZONE|", text::trim(tzid), more) +
               vevent(fmt::format("DTSTART;TZID=\"{}\":{}T090000", tzid, start));
    };
    const std::tuple<std::string, std::string_view, std::string_view> cases[] = {
        {vevent("DTSTART;TZID=Pacific Standard Time:20240710T090000"), "Asia/Bangkok", "Zone:America/Los_Angeles"},
        {vevent("DTSTART;TZID=\"W. Europe Standard Time\":20240710T090000"), "Asia/Bangkok", "Zone:Europe/Berlin"},
        {vevent("DTSTART;TZID=India Standard Time:20240710T090000"), "Asia/Bangkok", "Zone:Asia/Kolkata"},
        {vevent("DTSTART;TZID=/vendor/Tzfile/America/Argentina/Buenos_Aires:20240710T090000"), "Asia/Bangkok",
         "Zone:America/Argentina/Buenos_Aires"},
        {vevent("DTSTART;TZID=Nowhere Standard Time:20240710T090000"), "Asia/Bangkok", "Due:2024-07-10T09:00:00"},
        {with_zone("GMT Standard Time", "BEGIN:STANDARD|DTSTART:19700101T000000|TZOFFSETTO:+0530|END:STANDARD"),
         "Asia/Bangkok", "Zone:Europe/London"},
        {with_zone("Office", "X-LIC-LOCATION:Europe/Paris|" + std::string(european)), "Asia/Bangkok",
         "Zone:Europe/Paris"},
        {with_zone("Custom Zone", european), "Europe/Berlin", "Zone:Europe/Berlin"},
        {with_zone("/Europe/CUSTOM", european), "Asia/Bangkok", "Zone:Europe/Paris"},
        {with_zone("America/Eastern_Custom", american), "Asia/Bangkok", "Zone:America/New_York"},
        {with_zone("Eastern", american_by_days), "Asia/Bangkok", "Zone:America/New_York"},
        {with_zone("Eastern", american, "20050110"), "Asia/Bangkok", "Due:2005-01-10T09:00:00 Zone:America/New_York"},
        {with_zone("Mitteleuropäische Zeit ", european), "Asia/Bangkok", "Zone:Europe/Paris"},
        {with_zone("(UTC+01:00) Amsterdam; Berlin", european), "Asia/Bangkok", "Zone:Europe/Amsterdam"},
        // Its colon unquoted, as some programs write it: the value of a time follows the last colon.
        {fmt::format("BEGIN:VTIMEZONE|TZID:{0}|{1}|END:VTIMEZONE|", "(UTC+01:00) Amsterdam\\, Berlin", european) +
             vevent("DTSTART;TZID=(UTC+01:00) Amsterdam, Berlin:20240710T090000"),
         "Asia/Bangkok", "Due:2024-07-10T09:00:00 Zone:Europe/Amsterdam"},
        {with_zone("Custom Zone", european), "America/New_York", "Zone:Europe/Paris"},
        {with_zone("Custom Zone", "BEGIN:STANDARD|DTSTART:19700101T000000|TZOFFSETTO:+0013|END:STANDARD"),
         "Asia/Bangkok", "Due:2024-07-10T15:47:00"},
        {vevent(fmt::format("DTSTART;TZID={}:20240710T090000", std::string(10'000, '/'))), "Asia/Bangkok",
         "Due:2024-07-10T09:00:00"},
    };
    for (const auto& [lines, pc_zone, expected] : cases) {
        const auto read = stored(read_lines(lines, pc_zone), {"Due", "Zone"});
        EXPECT_THAT(read, testing::HasSubstr(expected)) << lines;
        EXPECT_EQ(read.contains("Zone:"), expected.contains("Zone:") || expected.contains("/")) << lines;
    }
}

TEST(Reader, PlacesADescribedClockInACityThatItsNameGives)
{
    // Mail programs name a zone by its offset and some of its cities. Many zones keep each clock, and
    // a city of the name is where the event is; one the PC's clock is comes first.
    const auto fixed = [](std::string_view offset) {
        return fmt::format("BEGIN:STANDARD|DTSTART:16010101T000000|TZOFFSETFROM:{0}|TZOFFSETTO:{0}|END:STANDARD",
                           offset);
    };
    const auto european = std::string("BEGIN:STANDARD|DTSTART:16010101T030000|TZOFFSETTO:+0100|"
                                      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU|END:STANDARD|BEGIN:DAYLIGHT|"
                                      "DTSTART:16010101T020000|TZOFFSETTO:+0200|RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU|"
                                      "END:DAYLIGHT");
    const auto australian =
        std::string("BEGIN:STANDARD|DTSTART:16010101T030000|TZOFFSETTO:+1000|"
                    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU|END:STANDARD|BEGIN:DAYLIGHT|"
                    "DTSTART:16010101T020000|TZOFFSETTO:+1100|RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU|"
                    "END:DAYLIGHT");
    const std::tuple<std::string_view, std::string, std::string_view> zones_of_file[] = {
        {"(UTC+09:00) Osaka, Sapporo, Tokyo", fixed("+0900"), "Asia/Tokyo"},
        {"(UTC+09:00) Seoul", fixed("+0900"), "Asia/Seoul"},
        {"Tokyo", fixed("+0900"), "Asia/Tokyo"},
        {"(UTC+03:00) Moscow, St. Petersburg", fixed("+0300"), "Europe/Moscow"},
        {"(UTC+07:00) Bangkok, Hanoi, Jakarta", fixed("+0700"), "Asia/Bangkok"},
        {"(UTC+08:00) Kuala Lumpur, Singapore", fixed("+0800"), "Asia/Kuala_Lumpur"},
        {"Custom/Kuala_Lumpur", fixed("+0800"), "Asia/Kuala_Lumpur"},
        {"(UTC-05:00) Bogota, Lima, Quito, Rio Branco", fixed("-0500"), "America/Bogota"},
        {"(UTC+10:00) Canberra, Melbourne, Sydney", australian, "Australia/Sydney"},
        {"(UTC+01:00) Brussels, Copenhagen, Madrid, Paris", european, "Europe/Paris"},
        {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", european, "Europe/Berlin"},
        // Nothing of the name is a city, or its city keeps another clock.
        {"Customized Time Zone", european, "Europe/Berlin"},
        {"(UTC+04:00) Moscow, Baku", fixed("+0400"), "Asia/Baku"},
    };
    std::string lines;
    for (const auto& [tzid, rules, zone] : zones_of_file)
        lines += fmt::format("BEGIN:VTIMEZONE|TZID:{}|{}|END:VTIMEZONE|", tzid, rules);
    for (const auto& [tzid, rules, zone] : zones_of_file)
        lines += vevent(fmt::format("SUMMARY:{}|DTSTART;TZID=\"{}\":20240710T090000|RRULE:FREQ=WEEKLY", tzid, tzid));
    const auto calendar = read_lines(lines, "Europe/Berlin");
    ASSERT_EQ(calendar.event_items.size(), std::size(zones_of_file));
    for (std::size_t event = 0; event < std::size(zones_of_file); ++event) {
        const auto& [tzid, rules, zone] = zones_of_file[event];
        const auto& read = calendar.event_items[event].zone;
        EXPECT_EQ(read ? read->name() : "", zone) << tzid;
        EXPECT_EQ(calendar.event_items[event].due, DateTime(2024, 7, 10, 9, 0, 0)) << tzid;
    }
}

TEST(Reader, RepeatsASeriesOnTheClockThatItsFileNames)
{
    const auto series = [](std::string_view start, std::string_view rule = "FREQ=WEEKLY") {
        return stored(read_lines(vevent(fmt::format("DTSTART{}|RRULE:{}", start, rule)), "Asia/Kolkata"),
                      {"Due", "Zone", "Country", "Repeat"});
    };
    const Case cases[] = {
        {";TZID=Asia/Calcutta:20240101T150000", "Due:2024-01-01T15:00:00 Zone:Asia/Kolkata Country:IN Repeat:Weekly"},
        {";TZID=Europe/Kiev:20240101T150000", "Due:2024-01-01T15:00:00 Zone:Europe/Kyiv Country:UA Repeat:Weekly"},
        {";TZID=America/Buenos_Aires:20240101T150000",
         "Due:2024-01-01T15:00:00 Zone:America/Argentina/Buenos_Aires Country:AR Repeat:Weekly"},
        {";TZID=Iceland:20240101T150000", "Due:2024-01-01T15:00:00 Zone:Atlantic/Reykjavik Country:IS Repeat:Weekly"},
        // A clock of no country keeps no country, where the database keeps it as a zone of its own.
        {";TZID=CET:20240101T150000", "Due:2024-01-01T15:00:00 Zone:CET Repeat:Weekly"},
        {";TZID=EST5EDT:20240101T150000", "Due:2024-01-01T15:00:00 Zone:EST5EDT Repeat:Weekly"},
        {";TZID=Etc/GMT-3:20240101T150000", "Due:2024-01-01T15:00:00 Zone:Etc/GMT-3 Repeat:Weekly"},
        {":20240101T150000Z", "Due:2024-01-01T15:00:00 Zone:UTC Repeat:Weekly"},
        {";TZID=UTC:20240101T150000", "Due:2024-01-01T15:00:00 Zone:UTC Repeat:Weekly"},
        {";TZID=Etc/GMT:20240101T150000", "Due:2024-01-01T15:00:00 Zone:UTC Repeat:Weekly"},
        {":20240101T150000", "Due:2024-01-01T15:00:00 Repeat:Weekly"},
    };
    for (const auto& [start, expected] : cases)
        EXPECT_EQ(series(start), expected) << start;

    // A single event, and a series that we cannot follow, go on the PC's clock as before.
    EXPECT_EQ(series(":20240101T150000Z", "FREQ=SECONDLY"), "Due:2024-01-01T20:30:00 Repeat:None");
    EXPECT_EQ(stored(read_lines(vevent("DTSTART;TZID=CET:20240101T150000"), "Asia/Kolkata"), {"Due", "Zone"}),
              "Due:2024-01-01T19:30:00");
}

TEST(Reader, KeepsOneOccurrenceThatWasMovedTwiceOnOtherClocks)
{
    // 09:00 in New York on 11 March 2024 is 13:00 in London, where summer time is yet to come.
    const auto calendar = read_lines(vevent("UID:m|DTSTART;TZID=America/New_York:20240304T090000|RRULE:FREQ=WEEKLY") +
                                         vevent("UID:m|RECURRENCE-ID;TZID=America/New_York:20240311T090000|SEQUENCE:1|"
                                                "DTSTART;TZID=America/New_York:20240311T100000|SUMMARY:first move") +
                                         vevent("UID:m|RECURRENCE-ID;TZID=Europe/London:20240311T130000|SEQUENCE:2|"
                                                "DTSTART;TZID=Europe/London:20240311T150000|SUMMARY:second move"),
                                     "Asia/Tokyo");
    std::vector<std::string> items;
    for (const auto& item : calendar.event_items)
        items.push_back(stored(item, {"Title", "Due", "Zone", "Skip"}));
    EXPECT_THAT(items,
                testing::ElementsAre("Title:(No title) Due:2024-03-04T09:00:00 Zone:America/New_York Skip:[2024-03-11]",
                                     "Title:second move Due:2024-03-11T15:00:00 Zone:Europe/London"));
}

TEST(Reader, MatchesEachDifferentZoneDescriptionOnce)
{
    // Far more descriptions than the matches that a calendar may make, all with the same rules.
    std::string lines;
    for (int zone = 0; zone < 300; ++zone) {
        lines += fmt::format("BEGIN:VTIMEZONE|TZID:Zone {}|BEGIN:STANDARD|DTSTART:19701025T030000|TZOFFSETTO:+0100|"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU|END:STANDARD|BEGIN:DAYLIGHT|"
                             "DTSTART:19700329T020000|TZOFFSETTO:+0200|RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU|"
                             "END:DAYLIGHT|END:VTIMEZONE|",
                             zone);
        lines += vevent(fmt::format("DTSTART;TZID=Zone {}:{}0110T090000", zone, 2000 + zone % 30));
    }
    const auto calendar = read_lines(lines, "Asia/Tokyo");
    ASSERT_EQ(calendar.event_items.size(), 300U);
    for (const auto& item : calendar.event_items)
        EXPECT_EQ(item.zone, zones::Zone::find("Europe/Paris")) << item.due;
}

TEST(Reader, KeepsTheWrittenDatesOfAnAllDaySeries)
{
    const auto calendar = read_lines(
        vevent("UID:u|DTSTART;VALUE=DATE:20240103|RRULE:FREQ=WEEKLY|EXDATE;TZID=Europe/Berlin:20240110T000000|"
               "EXDATE:20240117T000000Z") +
            vevent("UID:u|RECURRENCE-ID;TZID=Europe/Berlin:20240124T000000|DTSTART;VALUE=DATE:20240125"),
        "America/Los_Angeles");
    EXPECT_EQ(stored(calendar.event_items.at(0), {"Skip"}), "Skip:[2024-01-10,2024-01-17,2024-01-24]");
}

TEST(Reader, KeepsTheNewestRevisionOfEachEvent)
{
    const auto revision = [](std::string_view title, std::string_view more) {
        return vevent(
            fmt::format("UID:u|SUMMARY:{}|DTSTART:20240103T090000|RRULE:FREQ=WEEKLY;BYDAY=FR|{}", title, more));
    };
    const auto calendar = read_lines(
        revision("old", "SEQUENCE:1|LAST-MODIFIED:20240301T000000Z") +
        revision("new", "SEQUENCE:2|DTSTAMP:20240101T000000Z") + revision("stale", "SEQUENCE:2") +
        revision("older", "SEQUENCE:0|DTSTAMP:20250101T000000Z") +
        revision("same", "SEQUENCE:2|DTSTAMP:20240101T000000Z") +
        revision("same", "SEQUENCE:2|DTSTAMP:20240101T000000Z|LOCATION:last") +
        vevent("UID:u|RECURRENCE-ID:20240112T090000|DTSTART:20240112T100000|SUMMARY:moved") +
        vevent("UID:u|RECURRENCE-ID:20240112T090000|DTSTART:20240112T110000|SUMMARY:moved again|SEQUENCE:1") +
        vevent("UID:gone|DTSTART:20240103T090000|SEQUENCE:0|RRULE:FREQ=SECONDLY") +
        vevent("UID:gone|DTSTART:20240103T090000|SEQUENCE:1|STATUS:CANCELLED") + vevent("DTSTART:20240103T090000") +
        vevent("DTSTART:20240103T090000|RRULE:FREQ=SECONDLY"));

    std::vector<std::string> items;
    for (const auto& item : calendar.event_items)
        items.push_back(stored(item, {"Title", "Repeat", "Skip"}));
    // Nothing tells "new" and "same" apart as revisions, and they differ: a UID given to two events.
    EXPECT_THAT(items, testing::ElementsAre("Title:new Repeat:Weekly", "Title:same Repeat:Weekly Skip:[2024-01-12]",
                                            "Title:(No title) Repeat:None", "Title:(No title) Repeat:None",
                                            "Title:moved again Repeat:None"));
    EXPECT_EQ(calendar.event_items.at(1).event->location, "last");
    EXPECT_EQ(calendar.simplified_count, 1U) << "only the revisions kept count";
}

TEST(Reader, RingsTheAlarmsOfEachExtraDateWhereTheFilePutsThem)
{
    // Times in UTC, kept on the PC's clock: the first before any change of clocks, each extra start a day
    // after one, on the day that Adelaide's and Lord Howe's clocks go back (5 April 2026), London's (25
    // October) or New York's (1 November). A day before a time in UTC is 24 hours, and 150 minutes before
    // the end real time, as python3-icalendar reads them.
    const auto lines =
        vevent("UID:r|SUMMARY:Call|DTSTART:20260320T023000Z|DURATION:PT1H|"
               "RDATE:20260405T023000Z,20261025T120000Z,20261101T170000Z|"
               "BEGIN:VALARM|TRIGGER:-P1D|END:VALARM|BEGIN:VALARM|TRIGGER;RELATED=END:-PT150M|END:VALARM");
    for (const auto* pc :
         {"Australia/Adelaide", "Australia/Lord_Howe", "Europe/London", "America/New_York", "Asia/Kolkata", "UTC"}) {
        const auto pc_zone = zones::Zone::find(pc).value();
        std::map<std::string, std::vector<std::string>> rings;
        for (const auto& item : read_lines(lines, pc).event_items) {
            const auto start = zones::zone_to_utc(pc_zone, item.due).value();
            auto& moments = rings[iso_date_time(zones::utc_clock(start))];
            for (const auto alert : item.alerts)
                moments.push_back(
                    iso_date_time(zones::utc_clock(core::alert_moment(alert, item.due, pc_zone).value())));
            std::ranges::sort(moments);
        }
        EXPECT_EQ(rings, (std::map<std::string, std::vector<std::string>>{
                             {"2026-03-20T02:30:00", {"2026-03-19T02:30:00", "2026-03-20T01:00:00"}},
                             {"2026-04-05T02:30:00", {"2026-04-04T02:30:00", "2026-04-05T01:00:00"}},
                             {"2026-10-25T12:00:00", {"2026-10-24T12:00:00", "2026-10-25T10:30:00"}},
                             {"2026-11-01T17:00:00", {"2026-10-31T17:00:00", "2026-11-01T15:30:00"}},
                         }))
            << pc;
    }
}

TEST(Reader, CancelsTheOccurrencesWrittenApartBeforeTheirSeriesWasCancelled)
{
    // A series cancelled after one of its times was moved takes that time with it; a time changed after
    // the cancellation, or one that nothing tells older, stays.
    const auto series = [](std::string_view more) {
        return vevent(
            fmt::format("UID:u|DTSTART:20270104T090000Z|RRULE:FREQ=WEEKLY;COUNT=5|STATUS:CANCELLED|{}", more));
    };
    const auto moved = [](int day, std::string_view title, std::string_view more,
                          std::string_view id = "RECURRENCE-ID") {
        return vevent(fmt::format("UID:u|{3}:202701{0:02}T090000Z|DTSTART:202701{0:02}T110000Z|SUMMARY:{1}|{2}", day,
                                  title, more, id));
    };
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {series("SEQUENCE:2") + moved(11, "before", "SEQUENCE:1") + moved(18, "after", "SEQUENCE:3") +
             moved(25, "as new", "SEQUENCE:2"),
         {"Title:after", "Title:as new"}},
        {moved(11, "before", "DTSTAMP:20261201T000000Z") + series("DTSTAMP:20261202T000000Z") +
             moved(18, "after", "LAST-MODIFIED:20261203T000000Z"),
         {"Title:after"}},
        {series("") + moved(11, "unknown", ""), {"Title:unknown"}},
        {series("SEQUENCE:1") + moved(11, "from then on", "SEQUENCE:0", "RECURRENCE-ID;RANGE=THISANDFUTURE"), {}},
    };
    for (const auto& [lines, expected] : cases) {
        std::vector<std::string> titles;
        for (const auto& item : read_lines(lines).event_items)
            titles.push_back(stored(item, {"Title"}));
        EXPECT_EQ(titles, expected) << lines;
    }
}

TEST(Reader, KeepsEveryEventOfAReusedUidUnderAnIdOfItsOwn)
{
    const auto event = [](std::string_view title, std::string_view start) {
        return vevent(fmt::format("UID:sample|DTSTAMP:20240301T000000Z|SUMMARY:{}|DTSTART:{}", title, start));
    };
    const std::string events[] = {
        event("Pick up bicycle", "20240302T090000"), event("Morning ride", "20240303T070000"),
        event("Test next", "20240305T120000"),       event("Test last", "20240305T120000"),
        event("Morning ride", "20240303T070000"),
    };
    // Whatever the order of the file, which a server may change from one refresh to the next.
    for (const bool reversed : {false, true}) {
        std::string lines;
        for (std::size_t index = 0; index < std::size(events); ++index)
            lines += events[reversed ? std::size(events) - 1 - index : index];
        std::vector<std::string> items;
        for (const auto& item : read_lines(lines).event_items)
            items.push_back(stored(item, {"Title", "Uid"}));
        EXPECT_THAT(items, testing::UnorderedElementsAre("Title:Pick up bicycle Uid:sample#20240302T090000",
                                                         "Title:Morning ride Uid:sample#20240303T070000",
                                                         "Title:Test next Uid:sample#20240305T120000 Test next",
                                                         "Title:Test last Uid:sample#20240305T120000 Test last"));
    }
}

TEST(Reader, KeepsTheFirstThousandCharactersOfATitleAPlaceOrACalendarsNameAndTheFirstMillionOfANote)
{
    // Every view of the event carries them whole: a place of megabytes made each Month seconds long, and a note of
    // 20 megabytes kept the detail window from opening at all.
    const auto event =
        read_lines(vevent(fmt::format("UID:long|DTSTART:20240710T090000|SUMMARY:{}|LOCATION:{}|DESCRIPTION:{}",
                                      std::string(1500, 'x'), std::string(1500, 'y'), std::string(1'200'000, 'z'))),
                   "UTC")
            .event_items.at(0);
    EXPECT_EQ(event.title, std::string(1000, 'x'));
    EXPECT_EQ(event.event->location, std::string(1000, 'y'));
    EXPECT_EQ(event.description, std::string(1'000'000, 'z'));
    // Each row of the List carries its calendar's name: a name of 5 MB in a feed of 50 events made a List of 250 MB.
    std::string name;
    for (int letter = 0; letter < 1500; ++letter)
        name += "Ω";
    EXPECT_EQ(read_lines("BEGIN:VCALENDAR|X-WR-CALNAME:" + name).calendar_name, name.substr(0, 2 * 1000));
}

TEST(Reader, SurvivesWhatNoProgramMeansToWrite)
{
    std::string lines = "BEGIN:VTIMEZONE|TZID:Mad|";
    for (const auto* rule : {"BYMONTH=99;BYDAY=9SU", "BYMONTH=2;BYDAY=-9MO;UNTIL=1", "BYMONTH=0;BYDAY=SU", ""})
        lines += fmt::format("BEGIN:DAYLIGHT|DTSTART:99991231T235959|TZOFFSETTO:+9999|RRULE:{}|END:DAYLIGHT|", rule);
    lines += "BEGIN:STANDARD|DTSTART:00010101T000000|TZOFFSETTO:-9999|END:STANDARD|END:VTIMEZONE|";
    lines += vevent("UID:mad|DTSTART;TZID=Mad:20240710T090000|RRULE:FREQ=DAILY;COUNT=3");
    lines += vevent(fmt::format("UID:long|DTSTART;TZID={}:20240710T090000", std::string(10'000, 'x')));
    lines += vevent("UID:ancient|DTSTART:20240710T090000|RRULE:FREQ=HOURLY;UNTIL=00010101T000000Z");
    for (int sequence = 0; sequence < 1000; ++sequence)
        lines +=
            vevent(fmt::format("UID:many|DTSTART:20240710T090000|SEQUENCE:{}|LOCATION:{}", sequence % 7, sequence));

    const auto calendar = read_lines(lines, "Europe/Berlin");
    ASSERT_EQ(calendar.event_items.size(), 4U);
    EXPECT_EQ(stored(calendar.event_items.at(2), {"Repeat", "Times", "EndDate"}), "Repeat:None");
    EXPECT_EQ(calendar.event_items.at(3).event->location, "993");
    for (const auto& item : calendar.event_items)
        EXPECT_EQ(must(core::item_from_json(core::item_to_json(item))), item) << item.title;
}

std::string block(std::string_view onset, std::string_view offset, std::string_view more = "")
{
    return fmt::format("BEGIN:STANDARD|DTSTART:{}|TZOFFSETTO:{}|{}|END:STANDARD|", onset, offset, more);
}

/// The UTC time of a time in a zone that only its blocks describe, whether the event keeps its own
/// clock in the zone of the database that agrees with them or goes on the PC's.
std::string utc_of(std::string_view blocks, std::string_view time, std::string_view pc_zone = "UTC")
{
    const auto lines = fmt::format("BEGIN:VTIMEZONE|TZID:Oslo\\, Rome|{}END:VTIMEZONE|", blocks) +
                       vevent(fmt::format("DTSTART;TZID=\"Oslo, Rome\":{}", time));
    const auto item = read_lines(lines, pc_zone).event_items.at(0);
    const auto instant = zones::zone_to_utc(item.zone.value_or(zones::Zone::find(pc_zone).value()), item.due);
    return iso_date_time(zones::utc_clock(instant.value()));
}

TEST(ZoneRules, FollowYearlyChanges)
{
    const auto zone = block("19701025T030000", "+0100", "RRULE:BYMONTH=10;BYDAY=-1SU") +
                      block("19700329T020000", "+0200", "RRULE:BYMONTH=3;BYDAY=-2SU") + block("20240101T000000", "+1");
    EXPECT_EQ(utc_of(zone, "20240115T120000"), "2024-01-15T11:00:00");
    // "-2SU" is the Sunday before the last.
    EXPECT_EQ(utc_of(zone, "20240324T015959"), "2024-03-24T00:59:59");
    EXPECT_EQ(utc_of(zone, "20240324T030000"), "2024-03-24T01:00:00");
    EXPECT_EQ(utc_of(zone, "20240331T015959"), "2024-03-30T23:59:59");
    EXPECT_EQ(utc_of(zone, "19600101T120000"), "1960-01-01T10:00:00") << "the earliest onset's offset";
    EXPECT_EQ(utc_of("", "20240115T120000"), "2024-01-15T12:00:00");
}

TEST(ZoneRules, FollowChangesOnTheSameDateEachYear)
{
    // Iran's clocks changed on 22 March and 22 September until 2022.
    const auto zone = block("19700922T000000", "+0330", "RRULE:FREQ=YEARLY;BYMONTH=9;BYMONTHDAY=22") +
                      block("19700322T000000", "+0430", "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=22");
    EXPECT_EQ(utc_of(zone, "20190105T090000"), "2019-01-05T05:30:00");
    EXPECT_EQ(utc_of(zone, "20190321T235959"), "2019-03-21T20:29:59");
    EXPECT_EQ(utc_of(zone, "20190705T090000"), "2019-07-05T04:30:00");
    const auto at_month_end = block("19700101T000000", "+0100") +
                              block("19700331T020000", "+0200", "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=-1") +
                              block("19701031T030000", "+0100", "RRULE:FREQ=YEARLY;BYMONTH=10;BYMONTHDAY=-1");
    EXPECT_EQ(utc_of(at_month_end, "20190330T120000"), "2019-03-30T11:00:00");
    EXPECT_EQ(utc_of(at_month_end, "20190331T120000"), "2019-03-31T10:00:00");
}

TEST(ZoneRules, EndAtTheirUntil)
{
    const auto zone = block("19671029T020000", "-0500", "RRULE:BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z") +
                      block("19870405T020000", "-0400", "RRULE:BYMONTH=4;BYDAY=1SU;UNTIL=20060402T070000Z") +
                      block("20070311T020000", "-0400", "RRULE:BYMONTH=3;BYDAY=2SU") +
                      block("20071104T020000", "-0500", "RRULE:BYMONTH=11;BYDAY=1SU");
    EXPECT_EQ(utc_of(zone, "20061030T120000"), "2006-10-30T17:00:00");
    EXPECT_EQ(utc_of(zone, "20241030T120000"), "2024-10-30T16:00:00");
    // The format's letters may be written in either case.
    auto lower_case_until = zone;
    for (const auto* until : {"20061029T060000Z", "20060402T070000Z"}) {
        const auto at = lower_case_until.find(until);
        lower_case_until.replace(at, std::string_view(until).size(), text::ascii_lower(until));
    }
    EXPECT_EQ(utc_of(lower_case_until, "20241030t120000"), "2024-10-30T16:00:00");
}

TEST(ZoneRules, CountEveryPastOneTimeChange)
{
    const auto zone = block("19900101T000000", "+013045") + block("20110327T020000", "+0400", "RDATE:20200101T000000") +
                      block("20141026T020000", "+0300");
    EXPECT_EQ(utc_of(zone, "20000601T120000"), "2000-06-01T10:29:15");
    EXPECT_EQ(utc_of(zone, "20180601T120000"), "2018-06-01T09:00:00");
    EXPECT_EQ(utc_of(zone, "20240601T120000"), "2024-06-01T08:00:00");
}

TEST(ZoneRules, ReadOnsetsWrittenInUtcAsTimesOnTheirOwnClock)
{
    // Some programs mark a zone's onsets and extra dates "Z". They are the zone's own times all the
    // same, as libical reads them: without them the zone has no rules and its times go on the PC's clock.
    const auto yearly = block("19701025T030000Z", "+0100", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU") +
                        block("19700329T020000Z", "+0200", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU");
    const auto dated = block("19900101T000000Z", "+013045") +
                       block("20110327T020000Z", "+0400", "RDATE:20200101T000000Z,20210101T000000z") +
                       block("20141026T020000Z", "+0300");
    for (const auto* pc_zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        EXPECT_EQ(utc_of(yearly, "20270705T090000", pc_zone), "2027-07-05T07:00:00") << pc_zone;
        EXPECT_EQ(utc_of(yearly, "20270105T090000", pc_zone), "2027-01-05T08:00:00") << pc_zone;
        EXPECT_EQ(utc_of(dated, "20000601T120000", pc_zone), "2000-06-01T10:29:15") << pc_zone;
        EXPECT_EQ(utc_of(dated, "20180601T120000", pc_zone), "2018-06-01T09:00:00") << pc_zone;
        EXPECT_EQ(utc_of(dated, "20240601T120000", pc_zone), "2024-06-01T08:00:00") << pc_zone;
    }
}

} // namespace
} // namespace tavix::test
