#include "base/files.h"
#include "base/log.h"
#include "support/results.h"
#include "support/temp_folder.h"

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

TEST(Log, GoesOnToItsOtherOutputsWhenItsFileCannotBeOpened)
{
    const test::TempFolder folder;
    must(files::write(folder / "logs", "a file where the log's folder should be"));
    std::vector<std::string> lines;
    const auto started = log::start({.file = (folder / "logs" / "Tavix.log").string(),
                                     .listener = [&](std::string_view line) { lines.emplace_back(line); }});
    log::lib.info("started");
    must(log::start({}));

    ASSERT_FALSE(started);
    EXPECT_THAT(started.error().text, testing::HasSubstr("logs"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_THAT(lines[0], testing::HasSubstr("[INFO][tavix_lib] started"));
}

} // namespace
} // namespace tavix
