/*
 * Checks what happens to the start options, an overlong log and a dump of saved items. The first
 * two tests compare plain values with tables or strings; the dump test fills a rig and holds its
 * text against the rig's own "list" answer.
 */
#include "lib/command_line.h"
#include "lib/dump.h"
#include "lib/log_file.h"
#include "support/rig.h"

#include <gtest/gtest.h>

namespace tavix::lib {
namespace {

using test::must;

TEST(CommandLine, TakesModesOnlyFirstAndTheRestAnywhere)
{
    using enum CommandLine::Mode;
    // A value that doesn't fit leaves the option unset: 4294967296 is 2^32, one more than 32 bits
    // hold. Of two --after options the first counts, so 12 stays.
    const std::pair<std::vector<std::string_view>, CommandLine> cases[] = {
        {{}, {}},
        {{"tavix", "--help"}, {.mode = Help}},
        {{"tavix", "--dump", "--after", "+12"}, {.mode = Dump, .after = 12}},
        {{"tavix", "--hidden", "--dump"}, {.hidden = true}},
        {{"tavix", "--Dump"}, {}},
        {{"tavix", "--after", "12", "--after", "34", "--hidden"}, {.hidden = true, .after = 12}},
        {{"tavix", "--after"}, {}},
        {{"tavix", "--after", "-5"}, {}},
        {{"tavix", "--after", "4294967296"}, {}},
    };
    for (const auto& [arguments, line] : cases)
        EXPECT_EQ(CommandLine::parse(arguments), line) << testing::PrintToString(arguments);
}

TEST(LogTrim, DropsOldDaysThenWholeDaysThenLinesOfTheNewest)
{
    const std::string too_old = "no date\n[2026-02-28] a\nmore\n";
    const std::string first = "[2026-03-01] b\nmore\n[2026-03-01] c\n";
    const std::string newest_start = "[2026-03-02] d\n";
    const std::string newest_end = "[2026-03-02] unfinished";
    const auto newest = newest_start + newest_end;
    const auto trimmed = [&](std::size_t size) { return trim_log(too_old + first + newest, Date(2026, 3, 1), size); };

    EXPECT_EQ(trimmed(first.size() + newest.size()), first + newest);
    // One byte short costs the whole of 1 March, though dropping one of its lines would be enough.
    EXPECT_EQ(trimmed(first.size() + newest.size() - 1), newest);
    // Within the newest day whole lines go from the front, and the unfinished last line stays.
    EXPECT_EQ(trimmed(newest.size() - 1), newest_end);
    EXPECT_EQ(trim_log(too_old, Date(2026, 3, 1), 1000), "");
}

TEST(Dump, IsTheListOfTheSavedItems)
{
    test::Rig rig("2026-03-02T12:00:00");
    rig.add(R"({"Title":"Tea","Due":"2026-03-02T15:00:00"})");
    const auto dumped = must(dump_list(rig.store(), rig.context().now()));
    EXPECT_TRUE(dumped.starts_with("{\n  \"") && dumped.ends_with("}\n"));
    EXPECT_EQ(must(json::parse(dumped)), must(rig.call("list")));
}

} // namespace
} // namespace tavix::lib
