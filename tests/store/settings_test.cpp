/*
 * Checks how the settings are read, tidied, put in force and saved. The first two tests call
 * parse_settings alone; the others go through a store on a temporary folder, where
 * change_settings() starts from the record in settings.json and writes it back. Tests of damage
 * write to the file past the store, before a restart or while it runs. The lists of files read in
 * part, put back or set aside then tell how the store dealt with it.
 */
#include "base/utf8.h"
#include "store_fixture.h"

#include <thread>

namespace tavix::store {
namespace {

using SettingsInStore = StoreFixture;

TEST(SettingsForm, ReadsLenientlyAndWritesOneWay)
{
    // Keys match by exact case, so "theme" is dropped as unknown, and a value equal to its
    // default, such as NextFrom "Due", isn't written back. An empty EventAlerts is, since it
    // differs from an absent one. An array fills the members in order: the Window of four numbers
    // leaves Width and Height at 0. OwnLabels are sorted as numbers, 7 before 12, where text order
    // would put "12" first.
    const std::pair<std::string_view, std::string_view> cases[]{
        {R"({"theme":"Dark","Notify":null,"NextFrom":"Due","KeepFinished":false,"Own":[],"Deep":[[{}]]})", "{}"},
        {R"([null,"Dark","fr"])", R"({"Theme":"Dark","Language":"fr"})"},
        {R"({"Notify":false,"EventAlerts":[],"NextFrom":{"Done":null}})",
         R"({"NextFrom":"Done","EventAlerts":[],"Notify":false})"},
        {R"({"EventAlerts":[15,"nonsense","1d 9:5"]})", R"({"EventAlerts":[15,"1d 09:05"]})"},
        {R"({"OwnLabels":{"12":{"Tint":true},"7":{"Color":"sky","Tint":null}}})",
         R"({"OwnLabels":{"7":{"Color":"sky"},"12":{"Tint":true}}})"},
        {R"({"Window":[1,2,0.5,1],"Labels":[{"Id":1,"Name":"a"}]})",
         R"({"Window":{"MonitorLeft":1,"MonitorTop":2,"X":0.5,"Y":1.0,"Width":0.0,"Height":0.0},)"
         R"("Labels":[{"Id":1,"Name":"a","Color":""}]})"},
    };
    for (const auto& [given, written] : cases)
        EXPECT_EQ(json::to_text(must(parse_settings(given))), written);

    const auto widgets = *must(parse_settings(R"({"Widgets":{"Small":{}}})")).widgets;
    EXPECT_THAT(widgets.small.headings, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_THAT(widgets.large.headings, ElementsAre(0, 1, 2, 3));
}

TEST(SettingsForm, RefusesTheWholeRecordForOneWrongValue)
{
    // Null passes for Notify but not for KeepFinished or Labels. An alert text that can't be read
    // is only dropped from its list, while true in its place refuses the whole record. Nothing may
    // follow the record, either.
    for (const auto* text :
         {R"({"KeepFinished":null})", R"({"LaterDays":-1})", R"({"LaterDays":30.0})", R"({"Theme":"a","Theme":"b"})",
          R"({"Picked":{"Zone":"UTC"}})", R"({"EventAlerts":[true]})", R"({"OwnLabels":{"x":{}}})",
          R"({"LockScreen":{"Headings":[256]}})", R"({"EventButtons":{"Left":"Done","Right":"None"}})",
          R"({"Labels":null})", "{} {}"})
        EXPECT_FALSE(parse_settings(text)) << text;
}

TEST_F(SettingsInStore, AreTidiedAndPutInForceByReadingThem)
{
    // Reading drops 15 from the event and reminder choices, 1440 from the all-day ones and the
    // second 45. A list with nothing left becomes absent, not empty. Of the own labels, 6 goes
    // because it sets nothing and 9 because no label has that number, while 0 stays without one.
    put("settings.json", R"({"Language":"pt-BR","ReminderAgain":{"Every":15},
        "EventAlerts":[15,45,45,"1d 09:00"],"ReminderAlerts":[15],"AllDayAlerts":[1440,2880],
        "Labels":[{"Id":5,"Name":"a"},{"Id":6,"Name":"b"}],
        "OwnLabels":{"0":{"Tint":true},"5":{"Tint":true},"6":{},"9":{"Tint":true}}})");
    store->set_system_first_day(Weekday::Saturday);
    const auto settings = store->settings();

    EXPECT_EQ(json::to_text(settings.event_alert_choices), R"([45,"1d 09:00"])");
    EXPECT_EQ(settings.reminder_alert_choices, std::nullopt);
    EXPECT_EQ(settings.all_day_alert_choices, std::vector{2880});
    EXPECT_EQ(json::to_text(settings.own_labels), R"({"0":{"Tint":true},"5":{"Tint":true}})");
    EXPECT_EQ(labels::current_language(), Language::Portuguese);
    EXPECT_EQ(core::first_day_of_week(), Weekday::Saturday);
    // default_again isn't handed the settings, so it shows what reading them put in force: Every
    // 15 alone gives 15 and 10.
    EXPECT_EQ(default_again(test::item("2026-03-02")), (core::Again{15, 10}));
    EXPECT_EQ(default_again(test::item("2026-03-02", R"("Kind":"Event")")), core::Again{});
}

TEST_F(SettingsInStore, LoseNoneOfManyChangesAtOnce)
{
    constexpr std::uint32_t count = 16;
    {
        std::vector<std::jthread> threads;
        for (std::uint32_t index = 0; index < count; ++index) {
            // Each change adds one to the value it finds, so two threads that started from the
            // same value would leave the total below 16. The jthreads join at the end of the
            // block, before the total is read.
            threads.emplace_back([&] {
                EXPECT_TRUE(
                    store->change_settings([](Settings& all) { all.later_days = all.later_days.value_or(0) + 1; }));
            });
        }
    }
    EXPECT_EQ(store->settings().later_days, count);
    EXPECT_TRUE(store->settings_changed().take());
}

TEST_F(SettingsInStore, StayAsTheyWereWhenAChangeCannotBeSaved)
{
    must(store->change_settings([](Settings& settings) { settings.proxy_password = "hunter2"; }));
    // Clears the notice of the first save, so that the checks below see only what a failed change
    // does.
    store->settings_changed().take();
    const auto before = bytes_of("settings.json");
    EXPECT_THAT(before, HasSubstr("\"dpapi:"));

    const auto expect_failure = [&] {
        EXPECT_FALSE(store->change_settings([](Settings& settings) { settings.language = "fr"; }));
        EXPECT_EQ(labels::current_language(), Language::English);
        EXPECT_FALSE(store->settings_changed().take());
    };
    {
        const test::Unwritable fault(store->settings_path());
        expect_failure();
        // Told in the person's language, as the other saves are.
        EXPECT_THAT(error_of(store->change_settings([](Settings& settings) { settings.theme = "Dark"; })),
                    StartsWith("Your settings couldn't be saved (" +
                               files::with_suffix(store->settings_path(), ".tmp").string() + ": "));
    }
    {
        const test::Unreadable fault(store->settings_path());
        expect_failure();
    }
    // After the restart the password is there only in its sealed form, which a locked keyring
    // can't open, so the change is refused and the file keeps it.
    keyring.is_locked = true;
    restart();
    expect_failure();
    EXPECT_EQ(bytes_of("settings.json"), before);

    keyring.is_locked = false;
    EXPECT_EQ(store->settings().proxy_password, "hunter2");
}

TEST_F(SettingsInStore, LeaveOutOnlyWhatCannotBeReadAndKeepTheFileAsItWas)
{
    // Three values can't be read: NextFrom, KeepFinished and the second label, whose Id is a text.
    // The first two fall back to Due and false.
    const std::string written = R"({"Theme":"Dark","Language":"de","NextFrom":"Whenever","KeepFinished":"yes",)"
                                R"("WeekNumbers":true,"Labels":[{"Id":1,"Name":"Work","Color":"sky"},{"Id":"2"}],)"
                                R"("OwnLabels":{"1":{"Tint":true}},"LaterDays":7})";
    put("settings.json", written);
    restart();
    const auto expect_the_rest = [&] {
        const auto settings = store->settings();
        EXPECT_EQ(settings.theme, "Dark");
        EXPECT_EQ(labels::current_language(), Language::German);
        EXPECT_TRUE(settings.week_numbers);
        EXPECT_EQ(settings.later_days, 7);
        EXPECT_EQ(settings.next_from, core::NextFrom::Due);
        EXPECT_FALSE(settings.keep_finished);
        EXPECT_EQ(json::to_text(settings.labels), R"([{"Id":1,"Name":"Work","Color":"sky"}])");
        EXPECT_EQ(json::to_text(settings.own_labels), R"({"1":{"Tint":true}})");
    };
    expect_the_rest();
    EXPECT_EQ(bytes_of("settings.json.bad"), written);
    EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(store->settings_path()));
    EXPECT_THAT(store->take_files_set_aside(), IsEmpty());
    EXPECT_TRUE(parse_settings(utf8::without_marks(bytes_of("settings.json"))));

    restart();
    expect_the_rest();
    EXPECT_THAT(store->take_files_read_in_part(), IsEmpty());
    EXPECT_FALSE(exists("settings.json.bad.1"));

    // What is no object at all still counts as unreadable whole.
    for (const auto* damaged : {R"([null,"Dark",5])", "\"Dark\"", "Theme: Dark"}) {
        // The array has "Dark" in the place of Theme, but a number in that of Language, and single
        // values are saved only from an object, so Theme is lost as well.
        put("settings.json", damaged);
        restart();
        EXPECT_EQ(store->settings().theme, std::nullopt) << damaged;
        EXPECT_THAT(store->take_files_set_aside(), ElementsAre(store->settings_path()));
    }
}

TEST_F(SettingsInStore, AreKeptWhenTheirFileIsDamagedWhileTavixRuns)
{
    sign_in();
    must(store->change_settings([](Settings& settings) {
        settings.language = "de";
        settings.labels = {Label{.id = core::LabelId{1}, .name = "Work"}};
    }));
    // The state forgets its version when settings.json is set aside, so a 7 that stays shows that
    // this didn't happen.
    must(store->change_sync_state([](State& state) { state.version = 7; }));
    const auto whole = bytes_of("settings.json");
    for (const auto& damaged : {whole.substr(0, whole.size() / 2), std::string(whole.size(), '\0')}) {
        // Without a restart the store still has the settings in memory and can put them back
        // before it adds the theme.
        put("settings.json", damaged);
        must(store->change_settings([](Settings& settings) { settings.theme = "Dark"; }));
        const auto settings = store->settings();
        EXPECT_EQ(settings.language, "de");
        EXPECT_EQ(settings.labels.size(), 1U);
        EXPECT_EQ(settings.theme, "Dark");
        EXPECT_EQ(bytes_of("settings.json.bad"), damaged);
        EXPECT_THAT(store->take_files_put_back(), ElementsAre(store->settings_path()));
        EXPECT_THAT(store->take_files_set_aside(), IsEmpty());
        // Nothing was lost, so nothing is fetched again.
        EXPECT_EQ(store->sync_state()->version, 7);
    }
}

TEST_F(SettingsInStore, MayBeWrittenOverOnlyOnceTheDamagedFileIsCopied)
{
    const auto change_theme = [&] {
        return store->change_settings([](Settings& settings) { settings.theme = "Dark"; });
    };
    put("settings.json", "damaged");
    {
        // The fault puts a folder where the copy's temporary file would go, as the error shows.
        // Only the copy is hindered, yet settings.json must stay as it is.
        const test::Unwritable fault(folder / "settings.json.bad");
        EXPECT_THAT(error_of(change_theme()),
                    HasSubstr("(the file is damaged and its copy couldn't be kept: " +
                              (folder / "settings.json.bad.tmp").string() + ": it is a folder, not a file)"));
    }
    must(change_theme());
    EXPECT_EQ(bytes_of("settings.json.bad"), "damaged");
}

} // namespace
} // namespace tavix::store
