/*
 * Checks the deltas that carry a new answer to a page line by line. A delta begins with the
 * answer's number; then a line with `+` brings new text, and one with `=` names a first line and a
 * count to copy from the answer before. The memory compares with its last answer only if the page
 * names that answer's number, and otherwise sends all lines. The tests apply deltas with `follow`,
 * so they check the resulting text as well as the format.
 */
#include "desktop/line_delta.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

namespace tavix::desktop {
namespace {

/// What the page does with a delta: the lines that it knew become the answer's.
std::string follow(const std::string& delta, const std::string& known)
{
    const auto old_lines = split_lines(known);
    const auto ops = split_lines(delta);
    std::string text;
    for (std::size_t index = 1; index < ops.size(); ++index) {
        const auto op = ops[index];
        if (op.starts_with('+')) {
            text.append(op.substr(1)) += '\n';
            continue;
        }
        std::size_t first = 0;
        std::size_t count = 0;
        const auto space = op.find(' ');
        std::from_chars(op.data() + 1, op.data() + space, first);
        std::from_chars(op.data() + space + 1, op.data() + op.size(), count);
        // `at` throws for a line that the page never had, so a wrong copy fails the test.
        for (std::size_t line = first; line < first + count; ++line)
            text.append(old_lines.at(line)) += '\n';
    }
    // Each line was given a line break, and the last one is too many. This needs at least one
    // operation in the delta, as even an empty answer has.
    text.pop_back();
    return text;
}

TEST(LineMemory, SendsOnlyTheLinesThatChangedToAPageThatKnowsTheLastAnswer)
{
    LineMemory memory;
    const std::string first = "{\"items\":[\n{\"id\":1}\n,{\"id\":2}\n,{\"id\":3}\n,{\"id\":4}\n],\"n\":4}";
    const auto whole = memory.delta(first, "");
    EXPECT_TRUE(whole.starts_with("1\n+{\"items\":[\n+{\"id\":1}\n"));
    EXPECT_EQ(follow(whole, ""), first);

    // The second row goes to the end, and the count changes.
    const std::string second = "{\"items\":[\n{\"id\":1}\n,{\"id\":3}\n,{\"id\":4}\n,{\"id\":2}\n],\"n\":5}";
    const auto delta = memory.delta(second, "1");
    EXPECT_EQ(delta, "2\n=0 2\n=3 2\n=2 1\n+],\"n\":5}");
    EXPECT_EQ(follow(delta, first), second);
}

TEST(LineMemory, FindsTheLinesAfterARunOfChangedOnes)
{
    LineMemory memory;
    std::string first = "[";
    std::string second = "[";
    for (int row = 0; row < 40; ++row) {
        first += fmt::format("\n{{\"id\":{},\"progress\":0.1}}", row);
        // Rows 0 to 11 and 20 to 31 change.
        second += row % 20 < 12 ? fmt::format("\n{{\"id\":{},\"progress\":0.2}}", row)
                                : fmt::format("\n{{\"id\":{},\"progress\":0.1}}", row);
    }
    memory.delta(first, "");
    const auto delta = memory.delta(second, "1");
    // One copy for the opening bracket and one for each unchanged run, rows 12 to 19 and 32 to 39.
    // The rows hold no equals sign that could spoil the count.
    EXPECT_EQ(std::ranges::count(delta, '='), 3) << delta;
    EXPECT_EQ(follow(delta, first), second);
}

TEST(LineMemory, SendsEveryLineToAPageThatKnowsAnOlderAnswerOrNone)
{
    LineMemory memory;
    memory.delta("a\nb", "");
    memory.delta("a\nc", "1");
    // The answers in the loop are numbered 3 to 6, so none of these values names the one just
    // before. `substr(1)` drops the number, which has one digit.
    for (const std::string_view known : {"", "1", "7", "x"})
        EXPECT_EQ(memory.delta("a\nc", known).substr(1), "\n+a\n+c") << known;
}

TEST(LineMemory, KeepsEmptyLinesAndAnAnswerOfOneLine)
{
    LineMemory memory;
    EXPECT_EQ(memory.delta("", ""), "1\n+");
    EXPECT_EQ(memory.delta("\n", "1"), "2\n=0 1\n=0 1");
    EXPECT_EQ(follow(memory.delta("null", "2"), "\n"), "null");
}

} // namespace
} // namespace tavix::desktop
