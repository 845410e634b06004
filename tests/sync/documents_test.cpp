/*
 * Checks how two edited copies of a label list are brought together, and which settings pass
 * between a device and its account. Label lists are written as short strings, parsed, merged and
 * printed again, so a case is a line of text to compare. The merge takes the list both sides
 * started from, the account's and the device's, and also yields moves from old ids to new ones.
 * Looks stored by label id then have to follow such moves. The settings tests share one constant
 * device and cover both directions, sending and arriving.
 */
#include "base/text.h"
#include "support/results.h"
#include "sync/account_settings.h"
#include "sync/label_merge.h"

#include <gtest/gtest.h>

namespace tavix::sync {
namespace {

using test::must;

/// "1Work 2Home" is two labels.
Labels labels_of(std::string_view text)
{
    // The first character is the id, so ids run from 0 to 9 here and a name cannot hold a space.
    Labels labels;
    for (const auto word : text::words(text))
        labels.push_back({core::LabelId(static_cast<std::uint64_t>(word[0] - '0')), std::string(word.substr(1))});
    return labels;
}

// Labels come in merged order, then the moves as "from>to", so a wrong order or a missing move
// fails a case just as a wrong name does.
std::string describe(const MergedLabels& merged)
{
    std::vector<std::string> words;
    for (const auto& label : merged.labels)
        words.push_back(fmt::format("{}{}", label.id, label.name));
    for (const auto& move : merged.moves)
        words.push_back(fmt::format("{}>{}", move.from, move.to));
    return text::join(words, " ");
}

// With no word on which side is newer, the account wins a double rename: 1b against 1c gives 1c.
// Deletions are not even-handed: one made elsewhere beats a rename here, while one made here gives
// way to a rename elsewhere.
TEST(LabelMerge, KeepsBothSidesChanges)
{
    const struct {
        std::string_view what, base, local, remote, merged;
    } cases[]{
        {"renamed here", "1a", "1b", "1a", "1b"},
        {"renamed elsewhere", "1a", "1a", "1c", "1c"},
        {"renamed on both sides", "1a", "1b", "1c", "1c"},
        {"deleted elsewhere, renamed here", "1a", "1b", "", ""},
        {"deleted here", "1a 2b", "2b", "1a 2b", "2b"},
        {"deleted here, renamed elsewhere", "1a", "", "1c", "1c"},
        {"deleted and made again here", "1a", "2a", "1a", "2a"},
        {"added on both sides", "", "1a", "2b", "2b 1a"},
        {"the same name in another case", "", "2ÄRGER", "1ärger", "1ärger 2>1"},
        {"the same name written decomposed", "", "2Cafe\u0301", "1Café", "1Café 2>1"},
        {"the same name in full width", "", "2ＷＯＲＫ", "1Work", "1Work 2>1"},
        {"one id for two labels", "", "1Home 2Car", "1Work", "1Work 8Home 2Car 1>8"},
        {"an id on another device's item, before its label", "", "6Home", "", "8Home 6>8"},
        {"swapped ids", "", "1a 2b", "1b 2a", "1b 2a 1>2 2>1"},
        {"Default renamed on both sides", "", "0a", "0b", "0b"},
        {"reordered here", "1a 2b", "2b 1a", "3c 1a 2b", "2b 1a 3c"},
        {"reordered elsewhere", "1a 2b", "1a 2b", "2b 1a", "2b 1a"},
    };
    // New ids start above the highest on items, so 1Home, clashing with the account's 1Work,
    // becomes 8 and not 3. Id 6 is arriving on an item whose label is not here yet, so a new local
    // 6Home must also move to 8, or that item would take its name.
    const LabelsOnItems on_items{.highest = core::LabelId{7}, .arriving = {core::LabelId{6}}};
    for (const auto& [what, base, local, remote, merged] : cases)
        EXPECT_EQ(describe(merge_labels(labels_of(remote), labels_of(base), labels_of(local), on_items)), merged)
            << what;
}

// The two results may differ only where both sides changed the same thing. Separate renames, 1x
// here and 2y elsewhere, both stay whichever side is newer, and a deletion elsewhere still beats a
// rename here.
TEST(LabelMerge, KeepsWhatWasChangedLastWhereBothSidesChangedIt)
{
    const struct {
        std::string_view what, base, local, remote, changed_last_here, changed_last_elsewhere;
    } cases[]{
        {"renamed on both sides", "1a", "1b", "1c", "1b", "1c"},
        {"Default renamed on both sides", "0a", "0b", "0c", "0b", "0c"},
        {"renamed elsewhere only", "0a 1a", "0a 1a", "0c 1c", "0c 1c", "0c 1c"},
        {"renamed here, another renamed elsewhere", "1a 2b", "1x 2b", "1a 2y", "1x 2y", "1x 2y"},
        {"deleted elsewhere, renamed here", "1a 2b", "1x 2b", "2b", "2b", "2b"},
        {"reordered on both sides", "1a 2b 3c", "3c 1a 2b", "2b 3c 1a", "3c 1a 2b", "2b 3c 1a"},
        {"reordered elsewhere only", "1a 2b", "1a 2b", "2b 1a", "2b 1a", "2b 1a"},
    };
    for (const auto& [what, base, local, remote, changed_last_here, changed_last_elsewhere] : cases) {
        const auto merge = [&](Newer newer) {
            return describe(merge_labels(labels_of(remote), labels_of(base), labels_of(local), {}, newer));
        };
        EXPECT_EQ(merge(Newer::Here), changed_last_here) << what;
        EXPECT_EQ(merge(Newer::Account), changed_last_elsewhere) << what;
    }
}

TEST(LabelMerge, OwnLooksFollowLabelsThatSwapIds)
{
    auto looks =
        must(json::from_text<store::OwnLabels>(R"({"1":{"Color":"sky"},"2":{"Color":"gold"},"3":{"Tint":true}})"));
    // Both moves must start from the looks as they were: done one after the other, 1 to 2 would
    // overwrite gold, and 2 to 1 would carry sky back.
    move_own_looks(looks, {{core::LabelId{1}, core::LabelId{2}}, {core::LabelId{2}, core::LabelId{1}}});
    EXPECT_EQ(json::to_text(looks), R"({"1":{"Color":"gold"},"2":{"Color":"sky"},"3":{"Tint":true}})");
}

const store::Settings& here()
{
    static const auto settings = must(store::parse_settings(
        R"({"Theme":"Light","Start":"Week","KeepFinished":true,"ProxyPassword":"p","Own":["Theme","Start"]})"));
    return settings;
}

TEST(AccountSettings, GoWithoutWhatTheDeviceKeepsAndWithWhatItDoesNotKnow)
{
    // Theme is in Own, so the account's Dark is sent back and the device's Light stays here. Start
    // is held back too, and Newer passes through untouched.
    EXPECT_EQ(json::to_text(settings_document(here(), R"({"Theme":"Dark","WeekNumbers":true,"Newer":1})")),
              R"({"KeepFinished":true,"Newer":1,"Theme":"Dark"})");
    // Without an account document there is no other value to preserve, so even the keys in Own go
    // with the device's values.
    EXPECT_EQ(json::to_text(settings_document(here(), std::nullopt)),
              R"({"KeepFinished":true,"Start":"Week","Theme":"Light"})");
}

TEST(AccountSettings, ArriveOnlyInTheKeysThatFollowTheAccount)
{
    auto expected = here();
    // The arriving text has no KeepFinished, and a missing key means off, not "leave the device's
    // true".
    expected.keep_finished = false;
    expected.language = "fr";
    const auto arriving = [](std::string_view text) { return with_account_settings(here(), must(json::parse(text))); };
    EXPECT_EQ(must(arriving(R"({"Theme":"Dark","Language":"fr","Proxy":"evil:1","Own":[],"Newer":1})")), expected);
    // One value of the wrong type refuses the whole document; the valid Language beside it is not
    // taken alone.
    EXPECT_FALSE(arriving(R"({"Language":"fr","LaterDays":"many"})"));
    EXPECT_FALSE(arriving("[]"));
}

} // namespace
} // namespace tavix::sync
