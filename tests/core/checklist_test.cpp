/*
 * Checks how two edited copies of a checklist are merged and how a list that is too long is cut. A
 * merge compares both sides with one or more earlier texts to find what each changed, and asks
 * which side is later only where the changes conflict. Both work on plain text with one step to a
 * line.
 */
#include "core/checklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::core {
namespace {

struct MergeCase {
    const char* what;
    // Earlier texts that the sides are compared with. A state of a step found in one of them need
    // not count as a change.
    std::vector<std::string> bases;
    const char* mine;
    const char* theirs;
    // Decides between changes that exclude each other. The two cases about a removed and a ticked
    // "b" have the same texts and differ only in this, and give opposite results.
    Later later;
    const char* merged;
};

class MergeChecklists : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeChecklists, KeepsTheChangesOfBothSides)
{
    // The names bind by position, so they must stay in the order of the struct's members.
    const auto& [what, bases, mine, theirs, later, merged] = GetParam();
    EXPECT_EQ(merge_checklists(bases, mine, theirs, later), merged) << what;
}

// In the second case "a" is ticked by one side and "c" by the other, and both ticks are kept; "e"
// stays in front and "d" at the end. With two steps "milk", the first is matched with the first
// and the second with the second, so a tick from each side gives two. In the last case the tick of
// "b" is in the second base already and so is no change, while that of "a" is in no base and is
// taken over.
INSTANTIATE_TEST_SUITE_P(Cases, MergeChecklists,
                         testing::Values(MergeCase{"one side as it was gives the other word for word",
                                                   {"- [ ] a\n- [ ] b"},
                                                   "- [ ] a\n- [ ] b",
                                                   "* a\n\n- [X] b",
                                                   Later::Mine,
                                                   "* a\n\n- [X] b"},
                                         MergeCase{"ticks and new steps of both",
                                                   {"- [ ] a\n- [ ] b\n- [ ] c"},
                                                   "- [x] a\n- [ ] b\n- [ ] c\n- [ ] d",
                                                   "- [ ] e\n- [ ] a\n- [ ] b\n- [x] c",
                                                   Later::Theirs,
                                                   "- [ ] e\n- [x] a\n- [ ] b\n- [x] c\n- [ ] d"},
                                         MergeCase{"a new step stays after the one it followed",
                                                   {"- [ ] a\n- [ ] b"},
                                                   "- [ ] a\n- [ ] new\n- [ ] b",
                                                   "- [ ] b\n- [ ] a",
                                                   Later::Theirs,
                                                   "- [ ] b\n- [ ] a\n- [ ] new"},
                                         MergeCase{"removed on one side, untouched on the other",
                                                   {"- [ ] a\n- [ ] b\n- [ ] c"},
                                                   "- [ ] a\n- [ ] c",
                                                   "- [ ] a\n- [ ] b\n- [x] c",
                                                   Later::Theirs,
                                                   "- [ ] a\n- [x] c"},
                                         MergeCase{"a later tick keeps a step removed earlier",
                                                   {"- [ ] a\n- [ ] b"},
                                                   "- [ ] a",
                                                   "- [ ] a\n- [x] b",
                                                   Later::Theirs,
                                                   "- [ ] a\n- [x] b"},
                                         MergeCase{"a later removal wins over an earlier tick",
                                                   {"- [ ] a\n- [ ] b"},
                                                   "- [ ] a",
                                                   "- [ ] a\n- [x] b",
                                                   Later::Mine,
                                                   "- [ ] a"},
                                         MergeCase{"a step added on both sides is there once",
                                                   {"- [ ] a"},
                                                   "- [ ] a\n- [x] b",
                                                   "- [ ] a\n- [ ] b",
                                                   Later::Mine,
                                                   "- [ ] a\n- [x] b"},
                                         MergeCase{"steps of the same text are told apart by their order",
                                                   {"- [ ] milk\n- [ ] milk"},
                                                   "- [ ] milk\n- [x] milk",
                                                   "- [x] milk\n- [ ] milk\n- [ ] eggs",
                                                   Later::Theirs,
                                                   "- [x] milk\n- [x] milk\n- [ ] eggs"},
                                         MergeCase{"what went from here and came back unanswered is no change there",
                                                   {"- [ ] a", "- [ ] a\n- [x] b", "- [ ] a\n- [ ] b"},
                                                   "- [ ] a\n- [ ] b\n- [ ] c",
                                                   "- [x] a\n- [x] b",
                                                   Later::Mine,
                                                   "- [x] a\n- [ ] b\n- [ ] c"}));

TEST(Checklist, KeepsItsFirstStepsEachLineAsItWas)
{
    // Blank lines are no steps; the lines kept, done marks and bullets included, stay as written.
    std::string head = "Pack\r\n\n";
    // "Pack" is the first step, so counting starts at 2 and the head ends with one step fewer than
    // the limit. "Last" then fills it, and the two steps after it are the ones to go.
    for (std::size_t step = 2; step < most_steps; ++step)
        head += step % 2 ? "- [x] Socks\n" : "  - Shirt\n";
    const auto whole = head + "\n- [ ] Last\n- [ ] Over\n\n- [ ] Over again\n";

    auto checklist = whole;
    // Shortens the text in place and returns how many steps were dropped: 2, as the blank line
    // between them does not count.
    EXPECT_EQ(keep_most_steps(checklist), 2U);
    // The text ends with the last step kept; the break after it goes too.
    EXPECT_EQ(checklist, head + "\n- [ ] Last");
    EXPECT_EQ(checklist_steps(checklist).size(), most_steps);

    // Below the limit nothing is touched, not even the "\r\n", the blank line or the break at the
    // end.
    auto kept = head;
    EXPECT_EQ(keep_most_steps(kept), 0U);
    EXPECT_EQ(kept, head);
}

} // namespace
} // namespace tavix::core
