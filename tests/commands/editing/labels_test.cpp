/*
 * Drives the label commands through a rig and checks both their answers and what is left in the
 * settings. The fixture adds three labels by command, so tests begin with ids 1 to 3 beside the
 * built-in Default, id 0. Most tests flatten a command's returned label list into one string and
 * compare it whole, which pins ids, names, colours and order together. Refusals are compared by
 * their exact message.
 */
#include "commands/editing/form_rig.h"
#include "support/conventions.h"

namespace tavix::test {
namespace {

class Labels : public testing::Test {
protected:
    Labels()
    {
        // The spaces around " Work " are there to be trimmed: the tests expect plain "Work". The
        // order fixes what they rely on: Work is 1 and teal, Home 2 and sky, École 3 and pink.
        for (const auto* const name : {" Work ", "Home", "École"})
            must(rig.call("add_label", json::Object{{"name", name}}));
    }

    // Gives each label as "Id Name Color", joined by commas. Default has an empty colour, so it
    // leaves a trailing space, as in "0 Default ,1 Work teal".
    std::string answer(std::string_view command, std::string_view arguments)
    {
        std::vector<std::string> labels;
        // The answer is held in `list` by the loop's init-statement because the array belongs to
        // it and must outlive the iteration.
        for (const auto list = must(rig.call(command, arguments)); const auto& label : *list.as_array())
            labels.push_back(
                fmt::format("{} {} {}", *label["Id"].as_int(), label["Name"].text(), label["Color"].text()));
        return text::join(labels, ",");
    }

    FormRig rig;
};

// Recolouring Home frees sky, so Gym gets it. The item carries label 7, which no label has, so Gym
// gets 8 rather than 4: a reused id would attach old items to the new label.
TEST_F(Labels, TakeAFreeColourAndAnIdThatNoItemCarries)
{
    rig.add_item("2026-03-03T09:00", R"("Label":7)");
    must(rig.call("set_label", R"({"id":2,"name":"home","color":"#A0B1C2","tint":false})"));
    EXPECT_EQ(answer("add_label", R"({"name":"Gym"})"), "0 Default ,1 Work teal,2 home #a0b1c2,3 École pink,8 Gym sky");
}

TEST_F(Labels, AreOrderedWithDefaultFirstAndTheUnnamedLast)
{
    // 9 matches no label and is ignored, 0 comes first though it was given third, and 2, which the
    // list leaves out, goes to the end.
    EXPECT_EQ(answer("order_labels", R"({"ids":[3,9,0,1]})"), "0 Default ,3 École pink,1 Work teal,2 Home sky");
}

TEST_F(Labels, LeaveNoTraceWhenDeleted)
{
    rig.add_item("2026-03-03T09:00", R"("Label":2)");
    // Leaving out label 2 is the badge's one departure from the default, so once the label is gone
    // no badge setting should remain.
    must(rig.store().change_settings(
        [](store::Settings& settings) { settings.event_badge = {.leave = {core::LabelId(2)}}; }));
    EXPECT_EQ(must(rig.call("set_own_label", R"({"id":2,"color":"gold","part":"Color"})")),
              parsed(R"({"2":{"Color":"gold"}})"));
    // Position 2 in the list is Home, whose own colour gold now shows in place of sky.
    EXPECT_EQ(must(rig.open())["labels"].at(2)["Color"], "gold");

    EXPECT_EQ(answer("delete_label", R"({"id":2})"), "0 Default ,1 Work teal,3 École pink");
    EXPECT_EQ(rig.items()[0].label, core::default_label);
    EXPECT_FALSE(rig.store().settings().event_badge);
    EXPECT_TRUE(rig.store().settings().own_labels.empty());
}

TEST_F(Labels, KeepTheirNamesWhenTwoFromBeforeShareOne)
{
    // Written straight into the settings, since `add_label` would refuse this name as equal to
    // École. Label 4 may then be recoloured under its unchanged name, while giving label 2 that
    // name is still refused.
    must(rig.store().change_settings([](store::Settings& settings) {
        settings.labels.push_back({.id = core::LabelId(4), .name = "E\u0301cole", .color = "sky"});
    }));
    EXPECT_EQ(answer("set_label", R"({"id":4,"name":"E\u0301cole","color":"gold","tint":true})"),
              "0 Default ,1 Work teal,2 Home sky,3 École pink,4 E\u0301cole gold");
    EXPECT_EQ(error_of(rig.call("set_label", R"({"id":2,"name":"ÉCOLE","color":"","tint":true})")),
              "There's a label named “ÉCOLE” already.");
}

TEST_F(Labels, RefuseBadChangesAndSaveNothing)
{
    // Each row holds a command, its arguments and the whole message. Messages quote the name as it
    // was typed, not the existing label's spelling.
    const std::array<std::string_view, 3> cases[] = {
        {"add_label", R"({"name":" "})", "A label needs a name."},
        {"add_label", R"({"name":"éCOLE"})", "There's a label named “éCOLE” already."},
        // The same name written decomposed, in full width, with an invisible character or in folded case.
        {"add_label", R"({"name":"E\u0301cole"})", "There's a label named “E\u0301cole” already."},
        {"add_label", R"({"name":"ＨＯＭＥ"})", "There's a label named “ＨＯＭＥ” already."},
        {"add_label", R"({"name":"Wor\u200Bk"})", "There's a label named “Wor\u200Bk” already."},
        {"add_label", R"({"name":"\u200B\u2060"})", "A label needs a name."},
        {"set_label", R"({"id":1,"name":"Work","color":"Teal","tint":true})",
         "“Teal” isn't a colour: give it as #rrggbb."},
        {"set_label", R"({"id":9,"name":"New","color":"","tint":true})", "That label has been deleted."},
        {"delete_label", R"({"id":0})", "Default can't be deleted: it's what items without a label have."},
        {"set_own_label", R"({"id":0,"part":"Name"})", "A label has no Name of its own."},
    };
    // Comparing the whole settings afterwards catches a change left behind by any of the refused
    // calls.
    const auto before = rig.store().settings();
    for (const auto& [command, arguments, message] : cases)
        EXPECT_EQ(error_of(rig.call(command, arguments)), message);
    EXPECT_EQ(rig.store().settings(), before);

    const Conventions restored(labels::current_language());
    // Messages follow the language setting, so the same kind of refusal now comes in German.
    must(rig.store().change_settings([](store::Settings& settings) { settings.language = "de"; }));
    EXPECT_EQ(error_of(rig.call("add_label", R"({"name":"work"})")), "Es gibt schon ein Label namens „work“.");
}

} // namespace
} // namespace tavix::test
