/*
 * Checks the commands that hand texts to a page: the table of the current language, the places,
 * and times and lengths in words. Conventions switch the language for the rest of a test.
 */
#include "commands/views/answers.h"
#include "support/conventions.h"
#include "support/rig.h"

#include <gmock/gmock.h>

namespace tavix::commands {
namespace {

using namespace test;

TEST(TextCommands, LanguageHandsOverTheCurrentTable)
{
    Rig rig;
    // English needs no table, since the keys are the English texts themselves.
    EXPECT_EQ(json::to_text(must(rig.call("language"))), R"({"code":"en","counted":{},"texts":{}})");
    const Conventions german(Language::German);
    const auto answer = must(rig.call("language"));
    EXPECT_EQ(answer["code"], "de");
    EXPECT_EQ(answer["texts"]["May|month"], "Mai");
    EXPECT_EQ(json::to_text(answer["counted"]["{0} days"]), R"({"one":"{0} Tag","other":"{0} Tage"})");
    EXPECT_EQ(answer["texts"]["{0} days"], "{0} Tage");
}

TEST(TextCommands, PlacesFollowTheLanguagesOrderAndAreFoundInEnglishToo)
{
    Rig rig;
    EXPECT_EQ(must(rig.call("places")).at(0)["zone"], "Asia/Kabul");
    // The order follows the Thai names, so Greece comes first in place of Kabul.
    const Conventions thai(Language::Thai);
    EXPECT_EQ(pick(must(rig.call("places")).at(0), {"country", "search"}),
              "GR|🇬🇷 กรีซ · เอเธนส์ (UTC+02:00) Greece Athens ");
}

TEST(TextCommands, WordTimesAndLengths)
{
    Rig rig("2026-03-10T09:30:00", "Europe/Berlin");
    EXPECT_EQ(must(rig.call("now_text")), "Tue 10 Mar 2026   09:30");
    // The start of 1970 is 01:00 in Berlin. A time too large for a date gives an empty text in its
    // place, not an error.
    EXPECT_EQ(json::to_text(must(rig.call("times", R"({"ms":[0,9000000000000000000]})"))),
              R"(["1 Jan 1970 at 01:00",""])");
    EXPECT_EQ(json::to_text(must(rig.call("lengths", R"({"minutes":[90,0]})"))), R"(["1 hour 30 minutes",""])");
    EXPECT_THAT(error_of(rig.call("lengths", R"({"minutes":[1.5]})")), testing::StartsWith("invalid args"));
}

} // namespace
} // namespace tavix::commands
