/*
 * Checks the commands that change settings and the `settings` view that reports them. A table
 * drives the main test: each row is applied to a new rig, the rig is restarted, the view is
 * compared, and then the default is put back to see that nothing stays stored. Further tests cover
 * refusals, failed saves, a shortcut key held elsewhere and simultaneous calls. The last ones
 * check the view itself: its defaults, its handling of out-of-range stored values and its account
 * of sync.
 */
#include "base/text.h"
#include "lib/catalogue.h"
#include "support/conventions.h"
#include "support/file_faults.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <thread>

namespace tavix::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// JSON with single quotes, which is easier on the eye in a table.
std::string with_double_quotes(std::string_view json)
{
    // Every single quote is replaced, so a table entry can't contain an apostrophe within a value.
    return text::replace_all(json, "'", "\"");
}

// Says whether a successful call must send the "changed" event.
enum class Redraws { No, Yes };

// One row of the table below. Rows also show how input is tidied: the times '18:30', '9:5' and
// '09:05' come back as '09:05' and '18:30', because '9:5' is padded, the repeat dropped and the
// rest sorted. In the same way the all-day alerts 4320, 1440, 1440, 0, 60 and 43200 come back as
// 1440 and 4320.
struct Setter {
    std::string_view command;
    // Written with single quotes, like the two fields below, and converted just before the call.
    std::string_view arguments;
    /// What the `settings` answer then holds.
    std::string_view shown;
    /// The arguments that bring the default back.
    std::string_view reset;
    // Yes expects exactly one "changed" event, No expects none. Other events, such as "language",
    // aren't counted.
    Redraws redraws = Redraws::No;
};

// clang-format off
constexpr Setter setters[] = {
    {"set_theme", "{'theme':'Dark'}", "{'theme':'Dark'}", "{'theme':'System'}"},
    {"set_language", "{'language':'th'}", "{'language':'th'}", "{'language':'TH'}", Redraws::Yes},
    {"set_design", "{'design':'Web'}", "{}", "{'design':'web'}"},
    {"set_filter_row", "{'row':'Own'}", "{'filterRow':'Own'}", "{'row':''}", Redraws::Yes},
    {"set_week_numbers", "{'on':true}", "{'weekNumbers':true}", "{'on':false}", Redraws::Yes},
    {"set_first_day", "{'day':'Monday'}", "{'firstDay':'Monday'}", "{}", Redraws::Yes},
    {"set_flags", "{'flags':'Always'}", "{'flags':'Always'}", "{'flags':'always'}", Redraws::Yes},
    {"set_keep_finished", "{'keep':true}", "{'keepFinished':true}", "{'keep':false}", Redraws::Yes},
    {"set_later_days", "{'days':30}", "{'laterDays':30}", "{'days':0}", Redraws::Yes},
    {"set_start", "{'view':'Last'}", "{'start':'Last'}", "{'view':'Agenda'}"},
    {"set_add", "{'kind':'Event'}", "{'add':'Event'}", "{'kind':'Reminder'}", Redraws::Yes},
    {"set_offline_place", "{'place':'Picked'}", "{'offline':'Picked'}", "{'place':'Online'}"},
    {"set_next_only", "{'events':true,'next':true}", "{'eventsNextOnly':true,'remindersNextOnly':false}",
     "{'events':true,'next':false}", Redraws::Yes},
    {"set_next_from", "{'from':'DoneDay'}", "{'nextFrom':'DoneDay'}", "{'from':'Due'}"},
    {"set_keep_missed", "{'keep':true}", "{'keepMissed':true}", "{'keep':false}"},
    {"set_snooze_from", "{'from':'Minute'}", "{'snoozeFrom':'Minute'}", "{'from':'Moment'}"},
    {"set_quick_times", "{'events':false,'times':['18:30','9:5','09:05']}", "{'reminderTimes':['09:05','18:30']}",
     "{'events':false,'times':['22:00','12:00','18:30','9:30']}", Redraws::Yes},
    {"set_quick_times", "{'events':true,'times':[]}", "{'eventTimes':[]}",
     "{'events':true,'times':['09:30','12:00','18:30','22:00']}", Redraws::Yes},
    {"set_new_alerts", "{'events':true,'alerts':[]}", "{'eventAlerts':[]}", "{'events':true,'alerts':[15,15]}"},
    {"set_new_alerts", "{'events':false,'alerts':[60,0,5]}", "{'reminderAlerts':[60,5]}", "{'events':false,'alerts':[0]}"},
    {"set_all_day_alerts", "{'alerts':[4320,1440,1440,0,60,43200]}", "{'allDayAlerts':[1440,4320]}", "{'alerts':[1440]}"},
    {"set_all_day_alerts", "{'alerts':[0]}", "{'allDayAlerts':[]}", "{'alerts':[1440]}"},
    {"set_all_day_at", "{'hour':'9','minute':'5'}", "{'allDayAt':'09:05'}", "{'hour':'09','minute':'00'}", Redraws::Yes},
    {"set_alert_choices", "{'kind':'events','choices':[7,'1d 09:00',90]}", "{'eventAlertChoices':['1d 09:00',90,7]}",
     "{'kind':'events','choices':[50000]}", Redraws::Yes},
    {"set_alert_choices", "{'kind':'allDay','choices':[2880,'2d 09:00',90]}", "{'allDayAlertChoices':[2880]}",
     "{'kind':'allDay','choices':[]}", Redraws::Yes},
    {"set_notify", "{'on':true}", "{'notify':true}", ""},
    {"set_wait_locked", "{'on':false}", "{'waitLocked':false}", "{'on':true}"},
    {"set_quiet", "{'on':true,'from':' 7:05','to':'9:30'}", "{'quietOn':true,'quietFrom':'07:05','quietTo':'09:30'}", "", Redraws::Yes},
    {"set_buttons", "{'reminders':{'Left':'Snooze','Right':'None','Snooze':15}}",
     "{'reminderButtons':{'Left':'Snooze','Right':'None','Snooze':15}}",
     "{'reminders':{'Left':'Done','Right':'Dismiss','Snooze':0},'events':null}"},
    {"set_again", "{'events':{'Every':1440,'Times':20}}", "{'eventAgain':{'Every':1440,'Times':20}}", "{'events':{'Every':5}}"},
    {"set_badge", "{'events':{'Calendars':[5]}}",
     "{'eventBadge':{'Now':true,'ToCome':true,'Ahead':1,'AllDay':true,'Leave':[],'Calendars':[5]}}", "{'events':{}}", Redraws::Yes},
    {"set_lock_screen", "{'size':'','month':true,'headings':[9,3,3,0],'markSoon':false,'soon':1}",
     "{'lockScreen':{'Month':true,'Headings':[0,3],'MarkSoon':false,'Soon':1}}",
     "{'size':'','month':false,'headings':[0,1,2,3,4,5],'markSoon':true,'soon':60}"},
    {"set_lock_screen", "{'size':'medium','month':true,'headings':[],'markSoon':true,'soon':60}", "{}",
     "{'size':'medium','month':false,'headings':[0,1,2,3],'markSoon':true,'soon':60}"},
    {"set_summary", "{'on':false,'hour':'5','minute':'00'}", "{'summary':{'On':false,'At':300}}", "{'on':true,'hour':'05','minute':'0'}"},
    {"set_own", "{'name':'Notify','own':true}", "{'own':['Notify']}", "{'name':'Notify','own':false}"},
    {"set_quick_key", "{'on':false}", "{'quickKey':false}", "{'on':true}"},
    {"set_start_with_windows", "{'on':true}", "{'startWithWindows':true}", "{'on':false}"},
    {"set_proxy", "{'proxy':' HTTPS://host:8080 '}", "{'proxy':'HTTPS://host:8080'}", "{'proxy':'  '}"},
    {"set_proxy_on", "{'on':false}", "{'proxyOff':true}", "{'on':true}"},
    {"set_proxy_sign_in", "{'user':' ann ','password':' p '}", "{'proxyUser':'ann','proxyPassword':' p '}", "{'user':' ','password':'p'}"},
};
// clang-format on

void expect_shown(Rig& rig, std::string_view expected_json)
{
    const auto view = must(rig.call("settings"));
    const auto expected = must(json::parse(with_double_quotes(expected_json)));
    // Only the keys named in the expected JSON are compared, so a row can state just what it
    // changes, and "{}" compares nothing. The key is printed on failure because several are
    // checked by the same line.
    for (const auto& [key, value] : *expected.as_object())
        EXPECT_EQ(view[key], value) << key;
}

// A new rig for each row keeps one setting from hiding or causing a difference in the next.
TEST(Setters, ShowInTheViewOutlastARestartAndStoreNoDefault)
{
    for (const auto& setter : setters) {
        // Names the row in any failure below, as all rows share the same lines.
        SCOPED_TRACE(fmt::format("{} {}", setter.command, setter.arguments));
        Rig rig;
        must(rig.call(setter.command, with_double_quotes(setter.arguments)));
        // Taken before the restart and the reset, so the count covers this one call.
        EXPECT_EQ(std::ranges::count(rig.take_event_names(), "changed"), setter.redraws == Redraws::Yes ? 1 : 0);

        // Restarting before looking means that the value has to come back from what was saved, not
        // from memory.
        rig.restart();
        expect_shown(rig, setter.shown);
        // An empty reset skips this step, as for `set_notify` and `set_quiet`.
        if (!setter.reset.empty()) {
            must(rig.call(setter.command, with_double_quotes(setter.reset)));
            // A value equal to its default must be left out of the stored JSON. For example,
            // resetting the summary with hour '05' and minute '0' gives 5 * 60 + 0 = 300, the
            // default, so the text is "{}" again.
            EXPECT_EQ(json::to_text(rig.store().settings()), "{}");
        }
    }
}

// Many rows sit just outside a limit: 29 days where 30 is accepted, or port 65536 where 65535 is
// the highest there is. The two rows with the size 'Small' also fix the order of checks: with
// 'soon' at 0 the minutes are refused first, and with 1 the size is.
TEST(Setters, SayWhyTheyRefuseAndSaveNothing)
{
    // clang-format off
    const std::array<std::string_view, 3> refusals[] = {
        {"set_later_days", "{'days':29}", "At least 30 days"},
        {"set_first_day", "{'day':'monday'}", "invalid args `day`"},
        {"set_all_day_at", "{'hour':'24','minute':'00'}", "The time must be 24-hour"},
        {"set_quick_times", "{'events':true,'times':['09:30','930']}", "The time must be 24-hour"},
        {"set_quick_times", "{'events':true,'times':['09:30:00']}", "The time must be 24-hour"},
        {"set_summary", "{'on':true,'hour':'5','minute':''}", "The time must be 24-hour"},
        {"set_own", "{'name':'Window','own':true}", "Window is this device's anyway."},
        {"set_quiet", "{'on':true,'from':'8:00','to':'08:00'}", "Quiet hours need"},
        {"set_buttons", "{'reminders':{'Left':'Snooze','Right':'Done','Snooze':0}}", "Snooze 1 to 1440 minutes."},
        {"set_buttons", "{'reminders':{'Left':'None','Right':'Done','Snooze':5}}", "not a choice of buttons"},
        {"set_buttons", "{'reminders':{'Left':'Done','Right':'Snooze','Snooze':5},'events':{'Left':'Done','Right':'Snooze','Snooze':5}}",
         "not a choice of buttons: Buttons { left: Done, right: Snooze, snooze: 5 }"},
        {"set_again", "{'events':{'Times':0}}", "Every 1 to 1440 minutes, 1 to 20 times."},
        {"set_badge", "{'reminders':{'Days':1000}}", "Days: a number"},
        {"set_badge", "{'events':{'Ahead':367}}", "Days: a number"},
        {"set_lock_screen", "{'size':'Small','month':true,'headings':[],'markSoon':true,'soon':0}", "1 to 1440 minutes ahead."},
        {"set_lock_screen", "{'size':'Small','month':true,'headings':[],'markSoon':true,'soon':1}", "No such widget size."},
        {"set_proxy", "{'proxy':'socks5://host:1080'}", "Give the proxy as host:port"},
        {"set_proxy", "{'proxy':'host:65536'}", "Give the proxy as host:port"},
        {"set_proxy", "{'proxy':'ann:secret@host:8080'}", "Give the proxy as host:port"},
        {"set_proxy_sign_in", "{'user':'a:b','password':''}", "A user name can't have a colon"},
    };
    // clang-format on
    Rig rig;
    // Messages are matched by their beginning, so a row may leave out the rest of a long one. All
    // rows share one rig, so a single wrongly accepted call shows up in the two checks after the
    // loop.
    for (const auto& [command, arguments, message] : refusals)
        EXPECT_THAT(error_of(rig.call(command, with_double_quotes(arguments))), StartsWith(message)) << arguments;
    // Nothing has been saved on this rig before, so the settings file must not exist at all.
    EXPECT_FALSE(std::filesystem::exists(rig.store().settings_path()));
    EXPECT_THAT(rig.take_event_names(), IsEmpty());
}

// First shows that good changes reach the desktop and the listeners without a restart, then makes
// the settings file unwritable and shows that failed ones reach neither the view nor the events.
TEST(Setters, TakeEffectAtOnceButOnlyAfterAGoodSave)
{
    const Conventions restore(Language::English);
    Rig rig;
    must(rig.call("set_theme", R"({"theme":"Dark"})"));
    EXPECT_EQ(rig.desktop().windows.theme, desktop::Theme::Dark);
    must(rig.call("set_language", R"({"language":"de"})"));
    // The list is exact and ordered: "language" carries the new code as JSON text and comes before
    // "changed". Since nothing was taken earlier, it also shows that `set_theme` sent no event.
    EXPECT_THAT(rig.take_events(),
                ElementsAre(desktop::Event{"language", {}, R"("de")"}, desktop::Event{"changed", {}, "null"}));

    // Taking the events above emptied the list, so whatever is found after this point comes from
    // the calls that fail. The fault has to stay in scope until the end of the test.
    const Unwritable fault(rig.store().settings_path());
    EXPECT_THAT(error_of(rig.call("set_language", R"({"language":"fr"})")), HasSubstr("settings.json"));
    EXPECT_FALSE(rig.call("set_add", R"({"kind":"Event"})"));
    EXPECT_THAT(rig.take_event_names(), IsEmpty());
    // The view must still give the last saved language, de, and the default kind, Reminder. A
    // setter that changed the settings in memory before saving would show fr or Event here.
    expect_shown(rig, "{'language':'de','add':'Reminder'}");
}

TEST(Setters, FollowWhatTheDesktopAllows)
{
    Rig rig;
    must(rig.call("set_start_with_windows", R"({"on":false})"));
    // The key is on by default, so it's turned off first. Otherwise the refused call below
    // couldn't be told from one that left the setting on.
    must(rig.call("set_quick_key", R"({"on":false})"));
    EXPECT_FALSE(rig.desktop().global_key.is_grabbed());

    // Stands for another program holding the shortcut, so grabbing it fails. The setting must then
    // stay off, not claim a key that doesn't work.
    rig.desktop().global_key.held_elsewhere = true;
    EXPECT_EQ(error_of(rig.call("set_quick_key", R"({"on":true})")), "Ctrl+Alt+R is taken by another app.");
    expect_shown(rig, "{'quickKey':false}");
}

// Each thread turns on a different account key. If two calls read the settings, changed them and
// saved without regard to each other, one key would be lost and the final count would fall short.
TEST(Setters, CalledAtTheSameTimeAllTakeEffect)
{
    Rig rig;
    {
        // The inner block matters: a `jthread` joins when destroyed, so every call has finished
        // before the count is read.
        std::vector<std::jthread> threads;
        for (const auto name : store::account_keys) {
            // The arguments are formatted here and moved into the thread by value, because `name`
            // changes with each turn of the loop and may be gone when the thread runs. The doubled
            // braces are how fmt writes literal ones.
            threads.emplace_back([&, arguments = fmt::format(R"({{"name":"{}","own":true}})", name)] {
                EXPECT_TRUE(lib::catalogue().call(rig.context(), {"settings"}, "set_own", arguments));
            });
        }
    }
    EXPECT_EQ(rig.store().settings().own.size(), store::account_keys.size());
}

TEST(SettingsView, FillsInEveryDefault)
{
    Rig rig;
    // An exact count, so adding or removing a key in the view must be matched here, even if the
    // key isn't in the list below.
    EXPECT_EQ(must(rig.call("settings")).as_object()->size(), 65U);
    // Times of day in the summary are minutes after midnight, so 300 is 05:00. With no account the
    // sync fields are empty and `accountSettings` is null.
    expect_shown(rig, R"({'theme':'System','firstDay':'','systemFirstDay':'As the system (Sunday)','quickKey':true,
        'quietFrom':'22:00','quietTo':'07:00','eventAlerts':[15],'allDayAt':'09:00','allDayAlerts':[1440],
        'eventTimes':['09:30','12:00','18:30','22:00'],'reminderAgain':{'Every':5,'Times':10},
        'eventButtons':{'Left':'Dismiss','Right':'Snooze','Snooze':10},'summary':{'On':true,'At':300},
        'labels':[{'Id':0,'Name':'Default','Color':'','Tint':false}],'ownLabels':{},'startWithWindows':false,
        'account':'','syncStatus':'','syncFailed':false,'autoSync':true,'unsent':0,'accountSettings':null})");
}

TEST(SettingsView, ShowsOfTimesWrittenByHandOnlyThoseThatAreTimesOfDay)
{
    Rig rig;
    // Changes the settings directly, since the commands would refuse such times.
    must(rig.store().change_settings([](store::Settings& settings) {
        // A day has minutes 0 to 1439, so 5000 is no time of day and the view falls back to the
        // default, 09:00.
        settings.all_day_alert_at = 5000;
        // -30 and 1440 lie just outside the day and are dropped. 600 is 10 * 60 and shows as
        // 10:00.
        settings.reminder_times = {-30, 600, 1440};
    }));
    expect_shown(rig, "{'allDayAt':'09:00','reminderTimes':['10:00']}");
    // The quick times command must leave out the same entries as the view, so that both offer one
    // list.
    EXPECT_EQ(json::to_text(must(rig.call("quick_times", json::Object{{"event", false}}))), R"(["10:00"])");
}

// Takes one rig through the states in order: signed in but not synced, synced, failed, and signed
// out. Each step builds on the state left by the one before.
TEST(SettingsView, TellsThePlaceAndTheStateOfSync)
{
    Rig rig;
    const auto change_state = [&](const store::StateChange& change) { must(rig.store().change_sync_state(change)); };
    must(rig.store().change_settings([](store::Settings& settings) { settings.online = {"TH", "Asia/Bangkok"}; }));
    rig.sign_in();
    rig.add(R"({"Due":"2026-03-03"})");
    // This second item belongs to calendar 1, and a calendar record follows. The view is expected
    // to count 1 item and 2 unsent changes, so not everything added here enters both counts.
    rig.store().lock_items().add({}, core::CalendarId(1));
    rig.store().lock_calendars().records().emplace_back();
    expect_shown(rig, R"({'here':'Offline; last seen in 🇹🇭 Thailand (Bangkok)','account':'ann@example.com',
                          'syncStatus':'Not synced yet','items':1,'unsent':2})");

    // The account's settings are kept as JSON text, here with an unknown language and with zeros
    // outside the ranges that `set_again` accepts.
    change_state([&](store::State& state) {
        state.synced = rig.clock().now_ms();
        state.settings = R"({"Language":"xx","EventAgain":{"Every":0,"Times":0}})";
    });
    // The sync time was taken from the rig's own clock, so the wording doesn't depend on when the
    // test runs.
    expect_shown(rig, "{'syncStatus':'Synced today at 12:00','syncFailed':false}");
    // `auto` copies the value out, which is needed because the answer it's taken from is gone
    // after this statement.
    const auto account = must(rig.call("settings"))["accountSettings"];
    // Though the stored text names two settings, the view gives the full set, 28, with the others
    // filled in.
    EXPECT_EQ(account.as_object()->size(), 28U);
    // The unknown language is passed on as it is, while the repeat values are brought into range:
    // Every goes from 0 to 1 and Times from 0 to 20.
    EXPECT_EQ(account["language"], "xx");
    EXPECT_EQ(json::to_text(account["eventAgain"]), R"({"Every":1,"Times":20})");

    // While the account is signed in, the error is shown after "Couldn't sync:".
    change_state([](store::State& state) { state.error = "No way."; });
    EXPECT_EQ(must(rig.call("settings"))["syncStatus"], "Couldn't sync: No way.");
    // Without a token the account counts as signed out and `account` is empty, but the email
    // address is kept. The error now stands alone as the status, and the failed flag stays set.
    change_state([](store::State& state) { state.token.reset(); });
    expect_shown(rig, "{'account':'','email':'ann@example.com','syncStatus':'No way.','syncFailed':true}");
}

} // namespace
} // namespace tavix::test
