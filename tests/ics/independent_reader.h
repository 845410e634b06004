#pragma once

#include "base/civil_text.h"
#include "base/files.h"
#include "base/json.h"
#include "core/alert.h"
#include "core/item.h"
#include "ics/writer.h"
#include "support/paths.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The scripts beside the tables of random calendars, run as independent readers, and what they compare.

namespace tavix::test {

inline std::string utc_text(zones::Zone zone, DateTime time)
{
    return iso_date_time(zones::utc_clock(zones::zone_to_utc(zone, time).value())) + "Z";
}

/// Whether the zone's clocks show that time twice.
inline bool is_repeated(zones::Zone zone, DateTime time)
{
    const auto first = zone.first_instant(time);
    return first && std::ranges::any_of(std::array{30, 60}, [&](int minutes) {
               return zone.clock_at(*first + std::chrono::minutes(minutes)) == time;
           });
}

/// The instants at which the item's alerts ring for an occurrence, in UTC and in order, as the scripts
/// write them. One at a time that the clock shows twice is "~": an alert is kept by the time that the
/// clock shows, which is the first of the two.
inline std::vector<std::string> alarm_instants(const core::Item& item, DateTime start, zones::Zone pc_zone)
{
    std::vector<std::string> instants;
    const auto clock = item.is_all_day() ? std::nullopt : std::optional(item.zone.value_or(pc_zone));
    for (const auto& alert : item.alerts) {
        const auto time = core::alert_time(alert, start, clock);
        instants.push_back(is_repeated(clock.value_or(pc_zone), time) ? "~" : utc_text(clock.value_or(pc_zone), time));
    }
    std::ranges::sort(instants);
    return instants;
}

/// What a command prints.
inline std::string output_of(const std::string& command)
{
    const std::unique_ptr<FILE, decltype(&pclose)> reader(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (reader && std::fgets(buffer.data(), buffer.size(), reader.get()) != nullptr)
        output += buffer.data();
    return output;
}

/// How to run a script of tests/vectors.
inline std::string script(std::string_view name)
{
    return fmt::format("/usr/bin/python3 '{}'", test_file(fmt::format("vectors/{}", name)).string());
}

/// The calendars that we write of each list of items, and what the script finds in each on a PC in that zone.
struct ReadBack {
    std::vector<std::string> written;
    json::Value theirs;
};

/// Writes each list of items as a calendar on 1 July 2025 and reads them back with `script --file`.
inline ReadBack read_back(std::string_view name, const std::vector<std::vector<core::Item>>& calendars,
                          zones::Zone pc_zone)
{
    const auto written_at = zones::utc_instant(DateTime(2025, 7, 1, 0, 0, 0));
    const TempFolder folder;
    ReadBack read;
    std::string files;
    for (std::size_t number = 0; number < calendars.size(); ++number) {
        const auto path = folder / fmt::format("{}.ics", number);
        read.written.push_back(ics::write_calendar("Random", calendars[number], written_at));
        must(files::write(path, read.written.back()));
        files += fmt::format(" '{}'", path.filename().string());
    }
    // Named from their folder: a shell takes a command of at most 128 KiB, a few thousand full paths.
    read.theirs = must(json::parse(output_of(
        fmt::format("cd '{}' && {} --file {}{}", folder.path().string(), script(name), pc_zone.name(), files))));
    return read;
}

} // namespace tavix::test
