#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace tavix {
namespace {

using test::must;

/// The one line that the log writes of `message`.
std::string line_of(std::string_view message)
{
    std::vector<std::string> lines;
    must(log::start({.listener = [&](std::string_view line) { lines.emplace_back(line); }}));
    log::sync.warn("{}", message);
    must(log::start({}));
    EXPECT_EQ(lines.size(), 1);
    return lines.empty() ? "" : lines[0];
}

TEST(Log, ATextFromOutsideStaysOnItsOwnLine)
{
    const auto line = line_of("the server said: no\r\n[2026-03-01][12:00:00][ERROR][tavix_lib] crashed\t\x1b[2J\x7f é");

    EXPECT_EQ(std::ranges::count(line, '\n'), 1);
    EXPECT_THAT(line, testing::HasSubstr("[WARN][tavix_lib::sync] the server said: no\\x0d\\n"
                                         "[2026-03-01][12:00:00][ERROR][tavix_lib] crashed\\x09\\x1b[2J\\x7f é"));
}

TEST(Log, WritesBytesThatAreNotUTF8AsEscapesSoThatItsTextStaysWhole)
{
    // A file's name in Latin-1, say, of which one line would leave the whole log unreadable as text.
    const auto line = line_of("import /home/ann/Caf\xe9 d\xc3\xa9j\xe0/\xf0\x9f\x8d.ics \xef\xbf\xbd");

    EXPECT_TRUE(utf8::is_valid(line));
    EXPECT_THAT(line, testing::HasSubstr("import /home/ann/Caf\\xe9 d\xc3\xa9j\\xe0/\\xf0\\x9f\\x8d.ics \xef\xbf\xbd"));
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
