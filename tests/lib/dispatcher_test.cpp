/*
 * Checks the command catalogue against fixed lists of names, then sends calls through a test rig
 * to see how the dispatcher answers them. The calls cover unknown names, bad arguments, refusals
 * by the desktop and a store that is locked by someone else. Most tests go through the rig's
 * blocking call; the last one dispatches directly and collects the answers through futures, so
 * that several calls can be pending at once.
 */
#include "base/text.h"
#include "commands/shell/bind.h"
#include "desktop/opener.h"
#include "lib/catalogue.h"
#include "lib/engine.h"
#include "support/conventions.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <array>
#include <future>

namespace tavix::lib {
namespace {

using commands::Registry;
using test::error_of;
using test::must;

// Names are separated by spaces and split by text::words, so each literal that is continued on a
// next line must end in a space, or two names would fuse into one.
constexpr std::string_view immediate_commands =
    "live_up open_update passkey_supported popup_reveal take_open update_refused ";

constexpr std::string_view task_commands =
    "add_label alert alert_dismiss alert_done alert_snooze ask_sync busy_until calendar calendars clipboard_text "
    "complete "
    "custom_alert custom_alert_shift delete delete_label delete_occurrence delete_text deleted detail export_items "
    "fetch_calendar forget form_add_day form_move form_open form_repeat form_save form_start form_view hold_sync "
    "import_ics import_ics_text import_items is_label_shared language lengths list live move_item now_text "
    "open_detail open_export open_form open_link open_logs open_profile open_settings order_labels overlaps "
    "passkey_create passkey_forget passkey_get places popup_show quick_apply quick_parse quick_times restore "
    "save_export send server_post set_account set_add set_again set_alert_choices set_all_day_alerts set_all_day_at "
    "set_auto_sync set_badge set_buttons set_calendar_color set_calendar_listed set_design set_filter_row "
    "set_first_day set_flags set_invite set_keep_finished set_keep_missed set_key set_label set_language "
    "set_later_days set_lock_screen set_name set_new_alerts set_next_from set_next_only set_notify set_offline_place "
    "set_own set_own_label set_proxy set_proxy_on set_proxy_sign_in set_quick_key set_quick_times set_quiet "
    "set_snooze_from set_start set_start_with_windows set_summary set_theme set_wait_locked set_week_numbers settings "
    "shown sign_out snooze_hint snooze_item snooze_past snooze_shift subscribe sync_now tick times undo unsubscribe ";

// Page operations share the registry but are told apart by their prefix; they are dropped here, so
// adding one doesn't require a change to the lists above.
std::vector<std::string_view> commands_of(Registry::Kind kind)
{
    auto names = catalogue().names();
    std::erase_if(names, [&](std::string_view name) {
        return catalogue().kind_of(name) != kind || name.starts_with(commands::page_operation_prefix);
    });
    return names;
}

// The match ignores order but fails on a missing name as well as on an extra one, so a command
// added to or removed from the catalogue needs the same change in the lists above.
TEST(Catalogue, HoldsExactlyTheCommandsOfThePages)
{
    EXPECT_THAT(commands_of(Registry::Kind::Immediate),
                testing::UnorderedElementsAreArray(text::words(immediate_commands)));
    EXPECT_THAT(commands_of(Registry::Kind::Task), testing::UnorderedElementsAreArray(text::words(task_commands)));
}

TEST(Dispatcher, RefusesWhatItDoesNotKnow)
{
    test::Rig rig;
    EXPECT_EQ(error_of(rig.call("push_on")), "Command push_on not found");
    EXPECT_EQ(error_of(rig.call("plugin:set_always_on_top")), "Command plugin:set_always_on_top not allowed by ACL");
    EXPECT_EQ(error_of(rig.call("open_link")),
              "invalid args `url` for command `open_link`: command open_link missing required key url");
    // The anchor has three numbers where four are required, so the call fails while its arguments
    // are being read.
    EXPECT_THAT(error_of(rig.call("popup_show", R"({"anchor":[1,2,3],"width":1,"height":1})")),
                testing::HasSubstr("an array of length 4"));
    EXPECT_EQ(error_of(rig.call("open_link", R"({"url":"file:///etc"})")), "That isn't a web address.");
    // Covers the refused file address above: the error must come instead of opening it, not after.
    EXPECT_THAT(rig.desktop().opener.opened, testing::IsEmpty());
}

TEST(Dispatcher, SaysInTheUsersLanguageThatTheDesktopOpenedNothing)
{
    test::Rig rig;
    const test::Conventions german(Language::German);
    // The desktop's own reasons are English, whatever language the person reads.
    const std::vector<std::pair<std::string, std::string>> reasons = {
        {std::string(desktop::no_program_set),
         "Der Desktop hat es nicht geöffnet (kein Programm ist dafür eingerichtet)."},
        {"Failed to execute child process “nautilus” (No such file or directory)",
         "Der Desktop hat es nicht geöffnet (das Programm dafür ist nicht gestartet)."},
    };
    // Both commands must turn the same refusal into the same sentence, whether they open a web
    // address or the logs.
    for (const auto& [refusal, told] : reasons) {
        rig.desktop().opener.refusal = refusal;
        EXPECT_EQ(error_of(rig.call("open_link", R"({"url":"https://example.org/"})")), told);
        EXPECT_EQ(error_of(rig.call("open_logs")), told);
    }
}

TEST(Dispatcher, EveryCommandAnswersWhateverItIsGiven)
{
    test::Rig rig;
    rig.show_main();
    rig.add(R"({"Title":"Tea","Due":"2026-03-02T15:00:00"})");
    // The lock is a temporary that is released at the end of this statement, so the calls below
    // can take it.
    const auto before = rig.store().lock_items().entries().size();
    // The first set leaves out every argument; the second gives wrong types, such as a number for
    // ids, and impossible values, such as 30 February. Commands ignoring a key still run, so both
    // outcomes have to be accepted below.
    const std::array odd_arguments{
        std::string_view("{}"),
        std::string_view(R"({"id":"1","ids":7,"draft":[],"day":"2026-02-30","url":"file:///","value":{"a":1},)"
                         R"("name":null,"text":"\u0000","scope":"Sometimes","at":-1})"),
    };
    for (const auto name : commands_of(Registry::Kind::Task)) {
        if (name == "sign_out")
            continue; // it takes no arguments, and removing this device's items is its work
        for (const auto arguments : odd_arguments) {
            const auto answer = rig.call(name, arguments);
            // Success is fine, and so is an error, provided that it carries a text to show.
            EXPECT_TRUE(answer || !answer.error().text.empty()) << name << ' ' << arguments;
        }
    }
    // One item was added before the loop, so a command that deleted it or saved a malformed one
    // would change this count.
    EXPECT_EQ(rig.store().lock_items().entries().size(), before);
    EXPECT_TRUE(rig.call("list"));
}

TEST(Dispatcher, ATaskThatWaitsHoldsUpNoOtherCall)
{
    test::Rig rig;
    const auto dispatch = [&](std::string command) {
        // The promise is shared with the callback because it must outlive this lambda, which
        // returns before the answer arrives.
        const auto answer = std::make_shared<std::promise<std::string>>();
        rig.engine().dispatcher().dispatch(
            {"main", std::move(command), "{}", [answer](auto result) { answer->set_value(must(result)); }});
        return answer->get_future();
    };
    std::vector<std::future<std::string>> lists(20);
    {
        // Holding the store's lock keeps the twenty list calls waiting. The two calls below must
        // answer meanwhile: one is an immediate command, the other a task. If either had to wait
        // for a list call, its get() would block forever, since the lock is only released at the
        // end of this block.
        const auto locked = rig.store().lock_items();
        std::ranges::generate(lists, [&] { return dispatch("list"); });
        EXPECT_EQ(dispatch("take_open").get(), R"({"open":false,"keys":false})");
        EXPECT_EQ(dispatch("open_logs").get(), "null");
    }
    // Collected only after the lock is gone; waiting for these inside the block would deadlock.
    for (auto& list : lists)
        EXPECT_TRUE(list.get().starts_with('{'));
}

} // namespace
} // namespace tavix::lib
