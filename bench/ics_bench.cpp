// Reading a large calendar into items, beside libical, which only parses it.

#include "base/utf8.h"
#include "ics/reader.h"

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <malloc.h>

#include <array>
#include <fstream>

namespace tavix {
namespace {

constexpr int event_count = 10'000;

std::string event_text(int number)
{
    constexpr std::array times{";TZID=Europe/Berlin:{}T{}", ":{}T{}Z", ";TZID=Office Time:{}T{}"};
    constexpr std::array rules{"", "", "RRULE:FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20271231T000000Z\r\n", "",
                               "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\nEXDATE:20260609T090000Z\r\n"};
    const auto time = [&](std::string_view of_day) {
        const auto date = fmt::format("2026{:02}{:02}", number % 12 + 1, number % 28 + 1);
        return fmt::format(fmt::runtime(times[number % times.size()]), date, of_day);
    };
    return fmt::format(
        "BEGIN:VEVENT\r\nUID:{0:08}-4c1e-9d3a@example.org\r\nDTSTAMP:20260101T000000Z\r\n"
        "DTSTART{1}\r\nDTEND{2}\r\n{3}SUMMARY:Planning meeting {0}\r\nLOCATION:Room {0}\\, 2nd floor\r\n"
        "DESCRIPTION:{4}Go through last week's numbers and agree on who does what\r\n"
        "  next.\\nBring the notes and the draft of the plan.\r\nSTATUS:CONFIRMED\r\nCATEGORIES:Planning\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
        number, time("090000"), time("100000"), rules[number % rules.size()],
        number % 4 == 0 ? "<b>Agenda</b><br>" : "");
}

/// Whether the events are in one calendar, or each in a calendar of its own, as a file of joined
/// invitations has them.
enum class Calendars { One, EachEvent };

std::string calendar_text(Calendars calendars = Calendars::One)
{
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Office Time\r\n"
                             "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                             "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    const std::string tail = "END:VCALENDAR\r\n";
    std::string text = head;
    for (int number = 0; number < event_count; ++number) {
        if (calendars == Calendars::EachEvent && number > 0)
            text += tail + head;
        text += event_text(number);
    }
    return text + tail;
}

double peak_megabytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes / 1024;
}

/// Times `read`, and reports by how much one call of it raises the process's peak memory.
void measure(benchmark::State& state, auto read, Calendars calendars = Calendars::One)
{
    const auto text = calendar_text(calendars);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // forgets the peak so far
    const auto before = peak_megabytes();
    read(text);
    state.counters["peak_MB"] = peak_megabytes() - before;
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;

    for (auto _ : state)
        read(text);
}

void read_calendars(benchmark::State& state, Calendars calendars)
{
    const core::Now now{.instant = zones::utc_instant(DateTime(2026, 3, 1, 12, 0, 0)),
                        .pc_zone = zones::Zone::find("Europe/London").value()};
    measure(
        state,
        [&](const std::string& bytes) {
            if (ics::parse_calendar(utf8::repaired(bytes), now).value().event_items.size() != event_count)
                state.SkipWithError("events are missing");
        },
        calendars);
}

void ics_read(benchmark::State& state)
{
    read_calendars(state, Calendars::One);
}
BENCHMARK(ics_read)->Unit(benchmark::kMillisecond);

/// The same events, each in a calendar of its own with its own zone description.
void ics_read_each_in_a_calendar(benchmark::State& state)
{
    read_calendars(state, Calendars::EachEvent);
}
BENCHMARK(ics_read_each_in_a_calendar)->Unit(benchmark::kMillisecond);

void ics_read_yardstick_libical(benchmark::State& state)
{
    measure(state, [](const std::string& bytes) { icalcomponent_free(icalparser_parse_string(bytes.c_str())); });
}
BENCHMARK(ics_read_yardstick_libical)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavix
