/*
 * Drives the program's windows against a desktop kept in memory, where the test itself plays the
 * pages, the window manager, the clock and the user. Commands go in through the rig as a page
 * would send them, and what comes of them is read back from the fake screen, tray, notifier, event
 * list and store. A window passes through a fixed order: it is asked for, its page collects the
 * ask with take_open, and it shows once the page says "shown". Work may be queued or timed, so a
 * test settles the rig or advances its clock before it looks. A restart begins a new run over the
 * same stored files, which is how the tests see what is kept.
 */
#include "base/files.h"
#include "labels/translate.h"
#include "lib/engine.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace tavix::windows {
namespace {

using namespace std::chrono_literals;
using desktop::Point;
using desktop::Rect;
using test::must;
using testing::Contains;
using testing::ElementsAre;

// Holds one rig for a test and the steps that the tests share. GoogleTest builds a new fixture for
// every test, so windows and settings do not carry over from one to the next.
class Shell : public testing::Test {
protected:
    desktop::MemoryWindows& screen() { return rig.desktop().windows; }

    // Settles the rig first, so that a window whose making is still queued is found. The tests
    // look a window up afresh by its label, since windows can be destroyed and made again under
    // the same label.
    desktop::MemoryWindow& window(std::string_view label)
    {
        rig.settle();
        if (auto* found = screen().find(label))
            return *found;
        // A missing window ends the test with its label in the message, rather than with a null
        // pointer further on.
        throw std::runtime_error(fmt::format("there is no window {}", label));
    }

    /// Does what a page does when it hears "open".
    void answer_open(const std::string& label)
    {
        // Taking the ask uses it up: a second take_open answers false until the window is asked
        // for again.
        EXPECT_EQ(must(rig.call("take_open", "{}", label))["open"], true);
        must(rig.call("shown", "{}", label));
    }

    // Goes the whole way from the ask to the shown window. The command is built from the label, so
    // "form" sends open_form; it suits the windows that have such a command, not the popup or the
    // alerts.
    void open(const std::string& label, std::string_view arguments = "{}")
    {
        must(rig.call("open_" + label, arguments));
        answer_open(label);
    }

    // Closes as the user would: the request goes to the observer, and the program decides whether
    // the window is hidden, is destroyed or ends the run.
    void close(std::string_view label)
    {
        screen().observer->on_close_requested(window(label));
        rig.settle();
    }

    // Gives the texts of the tray's menu in order; a separator comes out as an empty text.
    std::vector<std::string> tray_menu()
    {
        rig.settle();
        std::vector<std::string> texts;
        for (const auto& item : rig.desktop().tray.menu)
            texts.push_back(item.text);
        return texts;
    }

    // Sets the scale of the first monitor and then tells the observer, as writing the field alone
    // would notify nobody.
    void change_scale(double scale)
    {
        screen().screens[0].scale = scale;
        screen().observer->on_display_changed();
    }

    test::Rig rig;
};

// Two summons before the page is ready must still make a single window, and it stays hidden until
// its page reports. The others are made only after that, so they do not hold up the first one.
TEST_F(Shell, ShowsTheMainWindowOnceItsPageIsReadyAndThenPrewarmsTheOthers)
{
    rig.engine().summon_main();
    rig.engine().summon_main();
    EXPECT_FALSE(window("main").is_visible());
    EXPECT_THAT(screen().labels(), ElementsAre("main"));

    must(rig.call("shown"));
    EXPECT_TRUE(window("main").is_focused());
    EXPECT_THAT(screen().labels(), ElementsAre("main", "settings", "profile", "form", "popup", "detail"));
    EXPECT_EQ(window("popup").owner, "form");
    EXPECT_FALSE(window("form").is_visible());
    // A window made ahead has no ask waiting, so its page learns that it must not show itself yet.
    EXPECT_EQ(must(rig.call("take_open", "{}", "form"))["open"], false);
}

// The profile is asked for before the main page is ready, so making the rest ahead is put off in
// its favour.
TEST_F(Shell, PrewarmsNothingWhileAnAskedWindowIsOnItsWay)
{
    rig.engine().summon_main();
    must(rig.call("open_profile"));
    must(rig.call("shown"));
    EXPECT_THAT(screen().labels(), ElementsAre("main", "profile"));

    // The profile's page never reports here, yet three seconds later all six windows exist: a slow
    // page delays the others but does not block them.
    rig.advance(3s);
    EXPECT_EQ(screen().labels().size(), 6U);
}

// The place that is kept is the one from before maximizing: the move to (0, 0) happens while
// maximized and must not replace (123, 45).
TEST_F(Shell, SignedOutClosingTheMainWindowEndsTheProgramAndKeepsThePlace)
{
    rig.show_main();
    window("main").resize({700, 500});
    window("main").move({123, 45});
    window("main").toggle_maximized();
    window("main").move({0, 0});
    close("main");
    EXPECT_EQ(rig.desktop().loop.exit_code(), 0);

    rig.restart();
    rig.show_main();
    EXPECT_EQ(window("main").bounds(), (Rect{{123, 45}, {700, 500}}));
}

// A place that a run had to adapt to its monitors must not overwrite the saved one. Otherwise a
// single start without the second monitor would lose the place there for good.
TEST_F(Shell, TheMainWindowKeepsItsPlaceThroughRunsThatCouldNotHonourIt)
{
    const desktop::Monitor laptop = screen().screens[0];
    const desktop::Monitor beside{.area = {{1920, 0}, {2560, 1440}}, .work_area = {{1920, 0}, {2560, 1440}}};
    const desktop::Monitor beside_at_large_text{beside.area, beside.work_area, 2};
    // The monitors are set after the restart and before the main window shows, because that is
    // when its place is worked out.
    const auto run_on = [&](std::vector<desktop::Monitor> monitors) {
        rig.restart();
        screen().screens = std::move(monitors);
        rig.show_main();
    };
    run_on({laptop, beside});
    window("main").resize({1200, 1300});
    window("main").move({2500, 100});
    close("main");
    const auto saved = rig.store().settings().window;

    // With the second monitor gone, and at double text on it, the window fits what there is.
    for (const auto& monitors : {std::vector{laptop}, std::vector{laptop, beside_at_large_text}}) {
        run_on(monitors);
        // At scale 2 the saved height of 1300 would come to 2600, more than the 1440 of that
        // monitor, so it has to be cut down.
        const auto [origin, size] = window("main").bounds();
        EXPECT_LE(size.height, monitors.back().work_area.size.height);
        close("main");
        EXPECT_EQ(rig.store().settings().window, saved) << "the place that it could not take stays";
    }

    run_on({laptop, beside});
    EXPECT_EQ(window("main").bounds(), (Rect{{2500, 100}, {1200, 1300}}));
    // This time the window is moved by hand, so the new place does replace the saved one. The
    // window fills the laptop's height, which leaves no room in which to keep a distance from the
    // top, and the 10 comes back as 0.
    run_on({laptop});
    window("main").move({100, 10});
    close("main");
    run_on({laptop, beside});
    EXPECT_EQ(window("main").bounds().origin, (Point{100, 0})) << "a place that the user chose is kept";
}

// Signed in, closing leaves the program running in the tray. The first run closes twice and hints
// once; the second run hints not at all, so that the hint was given outlives a restart.
TEST_F(Shell, SignedInClosingTheMainWindowHidesItAndHintsOnceEver)
{
    rig.sign_in();
    for (const std::size_t hints : {1, 0}) {
        rig.show_main();
        close("main");
        rig.desktop().tray.click();
        close("main");
        EXPECT_EQ(rig.desktop().loop.exit_code(), std::nullopt);
        EXPECT_FALSE(window("main").is_visible());
        // The windows made ahead are gone while the main one is hidden; just the main window
        // itself is kept.
        EXPECT_THAT(screen().labels(), ElementsAre("main"));
        EXPECT_EQ(rig.desktop().notifier.shown.size(), hints);
        rig.restart();
    }
}

/// An empty List, or the usual settings, would read as the person's own lost, while they are only out of reach (a
/// drive not there yet, a file that another program has made unreadable): the main window says so as it first shows,
/// and only then.
TEST_F(Shell, TheMainWindowTellsWhyItShowsNotThePersonsOwnWhenTheirFileCouldNotBeRead)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"reminders.json", "Tavix couldn't read your reminders ("},
        {"calendars.json", "Tavix couldn't read your subscribed calendars ("},
        {"settings.json", "Tavix couldn't read your settings ("},
    };
    // For each file in turn, a folder takes its name between two runs. The path exists but cannot
    // be read as a file, which differs from a missing file, where an empty start would be right.
    for (const auto& [name, told] : files) {
        SCOPED_TRACE(name);
        rig.sign_in();
        must(rig.call("set_week_numbers", R"({"on":true})", "settings"));
        rig.add(R"({"Title":"Tea","Due":"2026-03-03T09:00:00"})");
        const auto file = rig.store().items_path().parent_path() / name;
        rig.restart([&] {
            std::filesystem::remove(file);
            std::filesystem::create_directory(file);
        });
        // Drops the events so far, so that what is counted below comes from showing the main
        // window.
        rig.take_events();
        const auto errors = [&] {
            std::vector<std::string> texts;
            for (const auto& event : rig.take_events())
                if (event.name == "error" && event.to == "main")
                    texts.push_back(event.payload);
            return texts;
        };
        rig.show_main();
        EXPECT_THAT(errors(), ElementsAre(testing::AllOf(testing::HasSubstr(told),
                                                         testing::HasSubstr("Quit Tavix and start it again."))));
        // Shown a second time in the same run, the window does not repeat the message.
        close("main");
        rig.show_main();
        EXPECT_THAT(errors(), testing::IsEmpty());
        // Removes the folder again, so that the next round has one unreadable file and not two.
        rig.restart([&] { std::filesystem::remove(file); });
    }
    // A change of a setting over the usual ones is refused in the same words.
    const auto settings = rig.store().settings_path();
    rig.restart([&] { std::filesystem::create_directory(settings); });
    EXPECT_THAT(test::error_of(rig.call("set_week_numbers", R"({"on":false})", "settings")),
                testing::StartsWith("Tavix couldn't read your settings ("));
}

// Compares the whole message rather than parts of it, so that any detail from the reader or any
// English from the system would fail the test.
TEST_F(Shell, TheMainWindowTellsInThePersonsWordsWhyADamagedFileCouldNotBeKeptAside)
{
    // The reader's account of the damage and the system's English are for the log.
    const struct {
        std::string name;
        std::string told;
    } files[] = {
        {"reminders.json",
         "Tavix konnte deine Erinnerungen nicht lesen (die Datei ist beschädigt, und ihre Kopie konnte "
         "nicht angelegt werden: {}.bad.tmp: Das ist ein Ordner, keine Datei) und speichert daher keine "
         "Änderungen, um sie nicht zu überschreiben. Beende Tavix und starte es neu."},
        {"calendars.json",
         "Tavix konnte deine abonnierten Kalender nicht lesen (die Datei ist beschädigt, und ihre Kopie "
         "konnte nicht angelegt werden: {}.bad.tmp: Das ist ein Ordner, keine Datei) und speichert daher "
         "keine Änderungen, um sie nicht zu überschreiben. Beende Tavix und starte es neu."},
    };
    // The language is stored, so the messages after the restarts below are German too.
    must(rig.call("set_language", R"({"language":"de"})"));
    for (const auto& [name, told] : files) {
        SCOPED_TRACE(name);
        const auto file = rig.store().items_path().parent_path() / name;
        // The text breaks off inside a key, so it is not valid JSON. The folder at the copy's
        // temporary path keeps the copy from being written, and the entry within it means that a
        // plain remove cannot clear it away.
        rig.restart([&] {
            must(files::replace(file, "{\"Week"));
            std::filesystem::create_directories(file.string() + ".bad.tmp/in the way");
        });
        rig.take_events();
        rig.show_main();
        std::vector<std::string> errors;
        for (const auto& event : rig.take_events())
            if (event.name == "error" && event.to == "main")
                errors.push_back(event.payload);
        // The path is put in at run time, hence fmt::runtime for a format that the compiler cannot
        // check. The event's payload is JSON, so the expected text is encoded in the same way.
        EXPECT_THAT(errors, ElementsAre(json::to_text(fmt::format(fmt::runtime(told), file.string()))));
        close("main");
        rig.restart([&] {
            std::filesystem::remove_all(file.string() + ".bad.tmp");
            std::filesystem::remove(file);
        });
    }
}

// Damage found in the middle of a run differs from damage found at the start: the program still
// holds the last good contents, so it can put them back and keep the damaged file beside them.
TEST_F(Shell, TheMainWindowTellsAtOnceOfAFileDamagedWhileTavixRuns)
{
    must(rig.call("set_week_numbers", R"({"on":true})", "settings"));
    rig.show_main();
    rig.take_events();
    const auto settings = rig.store().settings_path();
    // The file is cut off behind the program's back, and the change of theme that follows has to
    // cope with it.
    must(files::replace(settings, "{\"Week"));
    must(rig.call("set_theme", R"({"theme":"dark"})", "settings"));
    rig.settle();
    std::vector<std::string> told;
    for (const auto& event : rig.take_events())
        if (event.name == "error" && event.to == "main")
            told.push_back(event.payload);
    EXPECT_THAT(told,
                ElementsAre(json::to_text(fmt::format("{0} was damaged while Tavix ran, so Tavix put back what it "
                                                      "last held: the damaged file is kept as {0}.bad.",
                                                      settings.string()))));
    // The setting made before the damage is still there, so the change of theme was not laid over
    // the usual settings.
    EXPECT_EQ(rig.store().settings().week_numbers, true);
}

// The ask is held until the page collects it, together with whether a key made it. A page that
// loads slowly therefore still gets the right answer, and gets it once.
TEST_F(Shell, TellsAWindowWhetherAKeyAskedForItHoweverLongItsPageTakes)
{
    rig.show_main();
    const struct {
        std::string_view command;
        std::string_view arguments;
        std::string label;
        bool keys;
    } asks[] = {
        {"open_form", R"({"id":null,"copy":false,"keys":true})", "form", true},
        {"open_settings", R"({"keys":false})", "settings", false},
        {"open_profile", "{}", "profile", false},
        {"open_detail", R"({"id":1,"at":null,"keys":true})", "detail", true},
    };
    for (const auto& [command, arguments, label, keys] : asks) {
        must(rig.call(command, arguments));
        rig.settle();
        // Half a minute stands for a very slow page; the ask must not run out in that time.
        rig.advance(std::chrono::seconds(30));
        EXPECT_EQ(must(rig.call("take_open", "{}", label)), (json::Object{{"open", true}, {"keys", keys}})) << label;
        EXPECT_EQ(must(rig.call("take_open", "{}", label))["open"], false) << label;
    }
    // Asked again before its page looked, by the pointer this time: the latest ask holds.
    must(rig.call("open_form", R"({"id":null,"copy":false,"keys":true})"));
    must(rig.call("open_form", R"({"id":null,"copy":false})"));
    rig.settle();
    EXPECT_EQ(must(rig.call("take_open", "{}", "form"))["keys"], false);
}

// While the profile is open the main window is disabled, and summoning the main window brings the
// profile forward instead, as that is the one that can take input.
TEST_F(Shell, TheMainWindowWaitsForASecondaryOne)
{
    rig.show_main();
    window("main").move({100, 100});
    open("profile");
    EXPECT_EQ(must(rig.call("take_open", "{}", "profile"))["open"], false);
    EXPECT_EQ(window("profile").bounds().origin, (Point{150, 170}));
    EXPECT_FALSE(window("main").enabled);

    // Puts the focus elsewhere first; otherwise the profile would have it already and the check
    // would prove nothing.
    screen().focused = "another program";
    rig.engine().summon_main();
    EXPECT_TRUE(window("profile").is_focused());

    close("profile");
    EXPECT_FALSE(window("profile").is_visible());
    EXPECT_TRUE(window("main").enabled);
    EXPECT_TRUE(window("main").is_focused());
}

// The window's height changes with the section shown. Were it centred afresh at each opening, its
// top would jump, so the first origin is kept until the user moves the window.
TEST_F(Shell, SettingsKeepsTheTopThatItWasFirstGiven)
{
    rig.show_main();
    window("main").move({100, 100});
    open("settings");
    const auto placed = window("settings").bounds().origin;
    close("settings");

    // Its page fits the window to the section that it shows.
    window("settings").resize({720, 300});
    open("settings");
    EXPECT_EQ(window("settings").bounds().origin, placed);
    // Where the user moves it, it stays.
    window("settings").move({300, 50});
    window("settings").resize({720, 700});
    close("settings");
    open("settings");
    EXPECT_EQ(window("settings").bounds().origin, (Point{300, 50}));
}

// The first click of a double click opens the detail. Were the main window disabled at once, the
// second click would be lost, so that waits until the double-click time has passed.
TEST_F(Shell, TheDetailLetsTheSecondClickOfADoubleClickThrough)
{
    rig.show_main();
    open("detail", R"({"id":7,"at":null})");
    EXPECT_EQ(rig.context().windows.detail_request()->number, ItemNumber(7));
    EXPECT_TRUE(window("main").enabled);

    // The second click gives the focus back to the main window; the detail must take it again once
    // the time is over.
    screen().focused = "main";
    rig.advance(screen().double_click_time());
    EXPECT_FALSE(window("main").enabled);
    EXPECT_TRUE(window("detail").is_focused());

    close("detail");
    EXPECT_THAT(rig.take_event_names(), Contains("detail-closed"));
}

// Opened from the tray, settings has no owner and leaves the main window usable. Asked for by a
// page, it belongs to the main window.
TEST_F(Shell, SettingsFromTheTrayStandsAlone)
{
    rig.sign_in();
    rig.restart();
    rig.show_main();
    // Index 1 is the Settings entry, which the menu has while someone is signed in.
    rig.desktop().tray.menu.at(1).action();
    answer_open("settings");
    EXPECT_EQ(window("settings").owner, "");
    EXPECT_TRUE(window("main").enabled);

    // Closing the main window clears away the hidden windows but not settings, which is in use.
    // Once settings closes too, it is destroyed rather than hidden, as the main window is still in
    // the tray.
    close("main");
    EXPECT_THAT(screen().labels(), ElementsAre("main", "settings"));
    close("settings");
    EXPECT_THAT(screen().labels(), ElementsAre("main"));

    rig.engine().summon_main();
    open("settings");
    EXPECT_EQ(window("settings").owner, "main");
}

// The popup stays cloaked until its page reveals it, or until a time limit that falls between 200
// and 300 ms.
TEST_F(Shell, ThePopupIsCloakedUntilItsOwnReveal)
{
    const auto show = [&] { must(rig.call("popup_show", R"({"anchor":[0,0,9,9],"width":80,"height":60})", "popup")); };
    rig.show_main();
    must(rig.call("shown", "{}", "form"));
    show();
    rig.advance(200ms);
    close("popup");
    EXPECT_TRUE(window("form").is_focused());

    // The first show's limit would fall due early in this wait. The popup is still cloaked 200 ms
    // after the second show, so a wait left over from a closed popup does not uncover the next
    // one.
    show();
    rig.advance(200ms);
    EXPECT_TRUE(window("popup").cloaked);
    rig.advance(100ms);
    EXPECT_FALSE(window("popup").cloaked);

    close("popup");
    show();
    must(rig.call("popup_reveal", "{}", "popup"));
    // Showing a popup that is already revealed must not cloak it again, which would make it
    // flicker.
    show();
    EXPECT_FALSE(window("popup").cloaked);
}

TEST_F(Shell, AnAlertWindowComesOnTopWithoutTheFocusAndOnlyClosingItCompletes)
{
    rig.show_main();
    const auto number = rig.add(R"({"Title":"Tea","Due":"2026-03-02T11:00:00","Status":"Due"})");
    const auto label = alert_label(number);
    rig.context().windows.show_alert(number);
    must(rig.call("shown", "{}", label));
    EXPECT_TRUE(window(label).topmost);
    EXPECT_EQ(window(label).bounds().origin, (Point{760, 370}));
    EXPECT_TRUE(window("main").is_focused());

    // A page that destroys its own alert leaves the item due; a close request from the user,
    // further down, marks it done.
    must(rig.call("plugin:destroy", "{}", label));
    EXPECT_EQ(rig.item(number).status, core::Status::Due);

    rig.context().windows.show_alert(number);
    close(label);
    EXPECT_EQ(screen().find(label), nullptr);
    EXPECT_EQ(rig.item(number).status, core::Status::Done);
}

// The windows must differ by at least 16 pixels in one direction, so that a part of every alert
// stays visible and can be clicked.
TEST_F(Shell, AlertsThatComeTogetherEachStandWhereTheOthersLeaveItSeen)
{
    rig.show_main();
    std::vector<Point> places;
    for (const auto* title : {"Tea", "Call", "Bins", "Pills"}) {
        const auto number =
            rig.add(fmt::format(R"({{"Title":"{}","Due":"2026-03-02T11:00:00","Status":"Due"}})", title));
        rig.context().windows.show_alert(number);
        rig.settle();
        must(rig.call("shown", "{}", alert_label(number)));
        const auto bounds = window(alert_label(number)).bounds();
        for (const auto other : places)
            EXPECT_TRUE(std::abs(other.x - bounds.origin.x) >= 16 || std::abs(other.y - bounds.origin.y) >= 16)
                << title << " stands on another alert";
        const auto& work = screen().screens[0].work_area;
        EXPECT_GE(bounds.origin.y, work.origin.y);
        EXPECT_LE(bounds.origin.y + bounds.size.height, work.origin.y + work.size.height);
        places.push_back(bounds.origin);
    }
    EXPECT_EQ(places.front(), (Point{760, 370})) << "the first stands in the middle";

    // One that goes leaves its place to the next.
    must(rig.call("plugin:destroy", "{}", "alert-1"));
    const auto number = rig.add(R"({"Title":"Post","Due":"2026-03-02T11:00:00","Status":"Due"})");
    rig.context().windows.show_alert(number);
    rig.settle();
    must(rig.call("shown", "{}", alert_label(number)));
    EXPECT_EQ(window(alert_label(number)).bounds().origin, places.front());
}

TEST_F(Shell, WindowsOnAMonitorThatGoesComeBackWholeOntoOneThatIsLeft)
{
    const desktop::Monitor laptop = screen().screens[0];
    const desktop::Monitor beside{.area = {{1920, 0}, {2560, 1440}}, .work_area = {{1920, 0}, {2560, 1440}}};
    // Swaps the monitors, tells the observer and lets a second pass, since the program waits for
    // the changes to settle before it moves anything.
    const auto plug = [&](std::vector<desktop::Monitor> monitors) {
        screen().screens = std::move(monitors);
        screen().observer->on_display_changed();
        rig.advance(1s);
    };
    rig.sign_in();
    rig.show_main();
    plug({laptop, beside});
    // This point is on the second monitor and beyond the laptop, so unplugging that monitor leaves
    // the window wholly out of sight.
    window("main").move({3000, 600});
    open("settings");
    EXPECT_GT(window("settings").bounds().origin.x, 1920) << "over the main window, on its monitor";
    close("settings");
    open("form", R"({"id":null,"copy":false})");

    const auto lies_on_laptop = [&](std::string_view label) {
        const auto [origin, size] = window(label).bounds();
        const auto& work = laptop.work_area;
        return origin.x >= work.origin.x && origin.y >= work.origin.y &&
               origin.x + size.width <= work.origin.x + work.size.width &&
               origin.y + size.height <= work.origin.y + work.size.height;
    };
    plug({laptop});
    EXPECT_TRUE(lies_on_laptop("main"));
    EXPECT_TRUE(lies_on_laptop("form"));
    // From 600 it goes up to 480, where its bottom edge meets that of the work area; centring it
    // would have moved it further.
    EXPECT_EQ(window("main").bounds().origin.y, 480) << "moved no further than it must";

    // Settings shows again where it stood, as far as the monitors left let it.
    close("form");
    open("settings");
    EXPECT_TRUE(lies_on_laptop("settings"));
    close("settings");

    // The main window waited in the tray while its monitor went.
    plug({laptop, beside});
    window("main").move({3000, 600});
    close("main");
    plug({laptop});
    rig.engine().summon_main();
    EXPECT_TRUE(lies_on_laptop("main"));

    // On a monitor smaller than the one that they were made on, the others are no larger than it.
    const desktop::Monitor small{.area = {{1920, 0}, {700, 450}}, .work_area = {{1920, 0}, {700, 450}}};
    plug({laptop, small});
    window("main").move({2000, 0});
    for (const auto* label : {"form", "settings"}) {
        open(label, R"({"id":null,"copy":false})");
        const auto [origin, size] = window(label).bounds();
        EXPECT_GE(origin.x, 1920) << label;
        // The small monitor begins at 1920 and is 700 wide, so its right edge is at 2620.
        EXPECT_LE(origin.x + size.width, 2620) << label;
        EXPECT_LE(size.height, 450) << label;
        close(label);
    }
    plug({laptop});

    // Maximized there, it is restored to where it stood before, on a monitor that has gone since.
    plug({laptop, beside});
    const auto tell_moved = [&] { screen().observer->on_moved_or_resized(window("main")); };
    // Changes the size, the place and the maximized state first and sends one notice after them,
    // so the program sees the finished change and no step between.
    const auto as_window_manager_does = [&](Rect bounds) {
        window("main").resize(bounds.size);
        window("main").move(bounds.origin);
        window("main").toggle_maximized();
        tell_moved();
    };
    // The normal size is noted and the normal place reported before maximizing, as the window
    // manager will later restore to just these bounds.
    const auto before = window("main").bounds().size;
    window("main").move({3000, 600});
    tell_moved();
    as_window_manager_does(beside.work_area);
    plug({laptop});
    // The window manager maximizes it on the monitor left, then takes it back to where it stood.
    window("main").resize(laptop.work_area.size);
    window("main").move(laptop.work_area.origin);
    tell_moved();
    as_window_manager_does({{3000, 600}, before});
    EXPECT_TRUE(lies_on_laptop("main"));

    // Left partly off the screen by the person, it stays there while the monitors stay as they are.
    window("main").move({1700, 600});
    screen().observer->on_display_changed();
    rig.advance(1s);
    EXPECT_EQ(window("main").bounds().origin, (Point{1700, 600}));
}

// The asks are still queued when alert 3 is destroyed, so its window must never come. Alert 2 is
// asked for twice and still gets one window.
TEST_F(Shell, AlertWindowsAskedTogetherAllComeUnlessHandledMeanwhile)
{
    auto& windows = rig.context().windows;
    for (const std::uint64_t number : {1, 2, 3, 2, 4})
        windows.show_alert(ItemNumber(number));
    windows.destroy("alert-3");
    rig.settle();
    EXPECT_THAT(screen().labels(), ElementsAre("alert-1", "alert-2", "alert-4"));
}

// The key does two things in order: it reports the locked state, with no window named as the
// receiver, and then asks the main window to add an item.
TEST_F(Shell, TheQuickKeySummonsAndAsksForAnItem)
{
    must(rig.store().change_sync_state([](store::State& state) { state.token = "without a key"; }));
    rig.show_main();
    rig.desktop().global_key.press();
    EXPECT_THAT(rig.take_events(),
                ElementsAre(desktop::Event{"locked", std::nullopt, "null"}, desktop::Event{"add", "main", "null"}));

    // The key is given up through the stored setting, which is looked at here after a restart.
    must(rig.store().change_settings([](store::Settings& settings) { settings.quick_key = false; }));
    rig.restart();
    EXPECT_FALSE(rig.desktop().global_key.is_grabbed());
}

TEST_F(Shell, NoForcedFocusLeavesTheFocusAlone)
{
    // The variable belongs to the whole process, so it is removed again before the checks, or
    // later tests would run without focus too.
    setenv("NO_FORCED_FOCUS", "", 1);
    rig.show_main();
    open("settings");
    unsetenv("NO_FORCED_FOCUS");
    EXPECT_TRUE(window("settings").is_visible());
    EXPECT_EQ(screen().focused, "");
}

TEST_F(Shell, TheTrayFollowsTheAccountTheLanguageAndTheOpenReminders)
{
    EXPECT_THAT(tray_menu(), ElementsAre("Open Tavix", "", "Quit"));
    EXPECT_EQ(rig.desktop().tray.tooltip, "Tavix - 0 open");

    rig.sign_in();
    rig.add(R"({"Title":"Tea","Due":"2026-03-02T15:00:00"})");
    EXPECT_THAT(tray_menu(), ElementsAre("Open Tavix", "Settings", "", "Quit"));
    EXPECT_EQ(rig.desktop().tray.tooltip, "Tavix - 1 open");

    // Emptied by hand, so that the texts found below can only come from a menu built again for the
    // new language.
    rig.desktop().tray.menu.clear();
    must(rig.call("set_language", R"({"language":"de"})"));
    EXPECT_EQ(tray_menu().at(1), labels::tr("Settings"));

    // The tray lays its tooltip out the way of its first letter, and the Arabic one begins with the program's name.
    must(rig.call("set_language", R"({"language":"ar"})"));
    EXPECT_EQ(rig.desktop().tray.tooltip, "\u200F" + labels::trf("Tavix - {0} open", "1"));
    EXPECT_EQ(tray_menu().at(0), labels::tr("Open Tavix"));
}

TEST_F(Shell, TheBadgeIsOnBothIconsAndStopsAtNinetyNinePlus)
{
    rig.show_main();
    // Gives the icons of the tray and of the main window as a pair, so that a change missed on
    // either shows in the comparison.
    const auto icons_for = [&](std::size_t count) {
        rig.context().windows.set_badge(count);
        rig.settle();
        return std::pair(rig.desktop().tray.icon, window("main").icon);
    };
    const auto plain = icons_for(0);
    const auto seven = icons_for(7);
    EXPECT_NE(seven.first, plain.first);
    EXPECT_NE(seven.second, plain.second);
    EXPECT_NE(icons_for(99), icons_for(100));
    EXPECT_EQ(icons_for(100), icons_for(5000));
    EXPECT_EQ(icons_for(0), plain);
}

// Visible windows are left alone, since remaking one would take away what the person is using. The
// hidden ones are remade after a full second without a further change of scale.
TEST_F(Shell, AChangeOfScaleRemakesTheHiddenWindowsOnceItHasSettled)
{
    rig.sign_in();
    rig.show_main();
    open("profile");
    std::vector<std::string> destroyed;
    screen().on_change = [&](std::string_view change, const std::string& label) {
        if (change == "destroyed")
            destroyed.push_back(label);
    };

    // A change of 0.005 is too small to count: nothing is remade although 1900 ms go by. The
    // change to 1.25 comes 900 ms after the one to 1.1 and starts the second afresh, so the
    // remaking falls 900 + 100 ms after the last change.
    change_scale(1.005);
    rig.advance(1900ms);
    change_scale(1.1);
    rig.advance(900ms);
    change_scale(1.25);
    rig.advance(900ms);
    EXPECT_THAT(destroyed, testing::IsEmpty());
    rig.advance(100ms);
    EXPECT_THAT(destroyed, ElementsAre("settings", "popup", "form", "detail"));
    EXPECT_EQ(screen().labels().size(), 6U);

    // Hidden now, the main window is remade as well, and a summons has to wait for its new page as
    // it did for the first.
    close("profile");
    close("main");
    change_scale(2);
    rig.advance(1s);
    EXPECT_EQ(destroyed.back(), "main");
    rig.engine().summon_main();
    EXPECT_FALSE(window("main").is_visible()) << "its new page is not ready yet";
    // The callback refers to a local of this test, while the rig lives on until the fixture is
    // torn down, so it is taken off before the local goes.
    screen().on_change = nullptr;
}

} // namespace
} // namespace tavix::windows
