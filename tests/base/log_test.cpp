#include "base/log.h"
#include "support/results.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace tavix {
namespace {

using test::must;

TEST(Log, ATextFromOutsideStaysOnItsOwnLine)
{
    std::vector<std::string> lines;
    must(log::start({.listener = [&](std::string_view line) { lines.emplace_back(line); }}));
    log::sync.warn("the server said: {}", "no\r\n[2026-03-01][12:00:00][ERROR][tavix_lib] crashed\t\x1b[2J\x7f é");
    must(log::start({}));

    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(std::ranges::count(lines[0], '\n'), 1);
    EXPECT_THAT(lines[0], testing::HasSubstr("[WARN][tavix_lib::sync] the server said: no\\x0d\\n"
                                             "[2026-03-01][12:00:00][ERROR][tavix_lib] crashed\\x09\\x1b[2J\\x7f é"));
}

} // namespace
} // namespace tavix
