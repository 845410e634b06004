#include "base/files.h"
#include "core/due.h"
#include "support/items.h"
#include "support/paths.h"

#include <gtest/gtest.h>

namespace tavix::core {
namespace {

using namespace test;

/// Cases around changes of clocks, with the instants at which they ring as another reader of the zone
/// database works them out (alert_times.py beside the table), on PCs in five zones.
TEST(AlertTime, CountsWholeDaysOnTheClockAndTheRestInRealTime)
{
    const auto table = must(json::parse(must(files::read(test_file("vectors/alert_times.json")))));
    int compared = 0;
    for (const auto& row : *table.as_array()) {
        const auto item = must(json::from_text<Item>("{" + std::string(row["item"].text()) + "}"));
        const auto pc_zone = zones::Zone::of_pc(std::string(row["pc"].text()));
        const auto clock = item.zone.value_or(pc_zone);
        const auto rings = item_alert_time(item, item.alerts.at(0), item.due, pc_zone);
        const auto why = fmt::format("{} on a PC in {}", row["note"].text(), row["pc"].text());

        EXPECT_EQ(iso_date_time(rings), row["clock"].text()) << why;
        // A reading in the second pass through a repeated hour also names the first: the moment tells them apart.
        const auto moment =
            item.is_all_day() ? zones::zone_to_utc(clock, rings) : alert_moment(item.alerts.at(0), item.due, clock);
        ASSERT_TRUE(moment) << why;
        EXPECT_EQ(iso_date_time(zones::utc_clock(*moment)) + 'Z', row["rings"].text()) << why;
        EXPECT_EQ(row["second_pass"] == true, zones::zone_to_utc(clock, rings) != moment) << why;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

} // namespace
} // namespace tavix::core
