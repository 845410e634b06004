/*
 * Cuts the old log down by age and then by size, and only then opens it for the new run. Trimming
 * works on views into the text that was read, and copies just the lines that stay.
 */
#include "lib/log_file.h"

#include "base/civil_text.h"
#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"

#include <vector>

namespace tavix::lib {

namespace {

constexpr std::chrono::days kept_time(14);
constexpr std::size_t kept_bytes = 1'000'000;

struct Line {
    /// With its line feed.
    std::string_view text;
    /// Its own date, or that of the nearest dated line above it.
    std::string_view day;
};

std::vector<Line> lines_since(std::string_view log, std::string_view first_day)
{
    constexpr std::size_t date_length = 10;
    std::vector<Line> lines;
    std::string_view day;
    while (!log.empty()) {
        // A last line without a line feed gives size() + 1 here, which substr cuts back to what is
        // there.
        const auto text = log.substr(0, std::min(log.find('\n'), log.size()) + 1);
        log.remove_prefix(text.size());
        // Matches lines that begin like "[2031-05-09"; others, such as the further lines of a long
        // message, inherit the day above.
        if (text.size() > date_length && text[0] == '[' && text[5] == '-')
            day = text.substr(1, date_length);
        // ISO dates sort as text. Lines above the first dated one have an empty day, which sorts
        // before any date, so they go.
        if (day >= first_day)
            lines.push_back({text, day});
    }
    return lines;
}

} // namespace

std::string trim_log(std::string_view log, Date first_day, std::size_t largest_size)
{
    const auto lines = lines_since(log, iso_date(first_day));
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.text.size();

    std::string kept;
    std::string_view dropped_day;
    for (const auto& line : lines) {
        // With a limit of 100, an older day of two 40-byte lines and a newest day of 50 bytes,
        // dropping the first line leaves 90, yet the second goes too because its day was begun.
        // Once a line is kept, all later ones are.
        if (size <= largest_size && (line.day != dropped_day || !kept.empty())) {
            kept += line.text;
            continue;
        }
        size -= line.text.size();
        // No line here has an empty day, so within the newest day dropping stops as soon as the
        // rest fits.
        dropped_day = line.day == lines.back().day ? "" : line.day;
    }
    return kept;
}

void start_log(const std::filesystem::path& folder, const core::Now& now)
{
    const auto file = folder / "Tavix.log";
    if (const auto log = files::read(file); log && utf8::is_valid(*log)) {
        const auto kept = trim_log(*log, core::today({now.instant - kept_time, now.pc_zone}), kept_bytes);
        if (kept.size() < log->size())
            std::ignore = files::replace(file, kept);
    }
    // A log that can't be written is no reason to leave the person without their reminders and alerts.
    if (const auto started = log::start({.file = file, .console = log::Console::StandardOutput}); !started)
        log::lib.warn("log file: {}", started.error().text);
}

} // namespace tavix::lib
