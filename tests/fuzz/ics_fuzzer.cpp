// Feeds the iCalendar reader any bytes. Run it with scripts/fuzz.

#include "base/json.h"
#include "base/utf8.h"
#include "core/item_json.h"
#include "core/occurrences.h"
#include "ics/reader.h"
#include "ics/writer.h"

#include <cstdlib>

namespace {

using namespace tavix;

// Aborting makes the fuzzer keep the input as a crash; the item's stored text is printed first to
// show which one failed.
void require(bool holds, std::string_view what, std::string_view item)
{
    if (holds)
        return;
    fmt::print(stderr, "{}: {}\n", what, item);
    std::abort();
}

void check(const core::Item& item, zones::Zone pc_zone)
{
    const auto stored = json::to_text(item);
    const auto read_back = json::from_text<core::Item>(stored);
    // Compares the two stored texts, so a value that changes on the way back shows as a
    // difference.
    require(read_back && json::to_text(*read_back) == stored, "it doesn't read back as it was", stored);

    const auto start = core::occurrence_start(item, DateTime(2026, 3, 1, 12, 0, 0));
    // A start outside the years 1 to 9998 skips only the sending check; the stored form has been
    // checked by then.
    if (start.year() < 1 || start.year() > 9998)
        return;
    const auto sent = ics::parse_calendar(ics::write_occurrence(item, start, Instant{}), core::Now{.pc_zone = pc_zone});
    require(sent && sent->event_items.size() == 1, "sending it doesn't give one event", stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    // Looked up once for all inputs. Clocks there move by half an hour for summer time, not a
    // whole one.
    static const auto pc_zone = zones::Zone::find("Australia/Lord_Howe").value();
    if (const auto calendar = ics::parse_calendar(utf8::repaired({data, size}), core::Now{.pc_zone = pc_zone})) {
        for (const auto& item : calendar->event_items)
            check(item, pc_zone);
    }
    return 0;
}
