/*
 * Checks how a trace reply and the PC's zone become a place, and when a tick requests the trace or
 * a calendar. The fixture moves time by hand: each step advances the rig's clock, ticks once and
 * takes the requests that arrived.
 */
#include "here/here.h"
#include "here/trace.h"
#include "support/rig.h"
#include "support/web_server.h"

#include <gmock/gmock.h>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using store::Spot;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Trace, GivesThePcsZoneOrElseTheCountrysFirst)
{
    // The first loc line counts, with its blanks trimmed, and Chicago stays because it is a zone
    // of the US.
    EXPECT_EQ(here::place_from_trace("ip=1\r\ncolo=X\r\nloc= US \r\nloc=TH", "America/Chicago"),
              (Spot{"US", "America/Chicago"}));
    EXPECT_EQ(here::place_from_trace("loc=US", "Europe/Berlin"), (Spot{"US", "America/New_York"}));
    for (const auto* trace : {"loc=XX", "loc=", "loc=us", "LOC=US", ""})
        EXPECT_EQ(here::place_from_trace(trace, "UTC"), std::nullopt) << trace;
}

struct Here : testing::Test {
    std::vector<std::string> requests_after(std::chrono::seconds wait)
    {
        rig.advance(wait);
        here.tick();
        return server.take_requests();
    }

    // The rig and the server come before `here`, which is built from both and so must be destroyed
    // first.
    Rig rig;
    WebServer server;
    here::Here here{server.url("/trace"), rig.clock(), rig.store(), rig.desktop().session, rig.context().subscriptions};
};

TEST_F(Here, LooksUpHourlyAndWhenTheZoneChangesAndRemembersTheLastPlace)
{
    server.serve("/trace", "loc=TH\n");
    EXPECT_THAT(requests_after(0s), ElementsAre(HasSubstr("/trace")));
    EXPECT_TRUE(here.is_online());
    EXPECT_THAT(rig.take_event_names(), ElementsAre("changed", "calendars"));
    EXPECT_THAT(requests_after(59min), IsEmpty());

    // T1 gives no place, so is_online() turns false, yet the stored Spot keeps Thailand.
    server.serve("/trace", "loc=T1\n");
    EXPECT_THAT(requests_after(1min), ElementsAre(HasSubstr("/trace")));
    EXPECT_FALSE(here.is_online());
    EXPECT_EQ(rig.store().settings().online, (Spot{"TH", "Asia/Bangkok"}));

    // Only a minute has passed since the last lookup, so the new zone alone causes this one.
    rig.desktop().session.zone = "Europe/Berlin";
    EXPECT_THAT(requests_after(1min), ElementsAre(HasSubstr("/trace")));
}

TEST_F(Here, FetchesAtOnceACalendarThatSyncBrought)
{
    requests_after(0s);
    rig.store().lock_calendars().records().push_back({.id = core::CalendarId(7), .url = server.url("/team.ics")});
    // The new record alone starts no fetch; raising the wake does.
    EXPECT_THAT(requests_after(1s), IsEmpty());
    rig.store().wake_calendars().raise();
    EXPECT_THAT(requests_after(1s), ElementsAre(HasSubstr("/team.ics")));
}

} // namespace
} // namespace tavix::test
