/*
 * Drives commands into refusals by the system and checks that the failure reads in German, with
 * the system's English words kept out. The table holds one row for each way to fail. The loop
 * gives each row a new rig and a new folder, switches that rig to German, lets the row set up its
 * fault and call its command, and compares the error's text. A fault has to be in place before the
 * command is called and last until it has answered.
 */
#include "base/files.h"
#include "support/conventions.h"
#include "support/file_faults.h"
#include "support/items.h"
#include "support/rig.h"

#include <gmock/gmock.h>

#include <functional>

namespace tavix::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

struct Road {
    std::string name;
    /// Makes the fault happen and answers the command's failure.
    std::function<Result<json::Value>(Rig&, const TempFolder&)> fail;
    /// The system's reason as a person reads it in German, and the words the system gave it in.
    std::string reason;
    std::string own_words;
};

/// Where the system refuses a file, a person reads why in their own language, as the rest of the sentence.
TEST(SystemFailures, AreToldInThePersonsLanguage)
{
    const std::vector<Road> roads = {
        {"saved into a folder that isn't there",
         [](Rig& rig, const TempFolder& folder) {
             // The folder "gone" is not created, so what is missing is the parent of the file and
             // not just the file.
             rig.desktop().dialogs.files = {folder / "gone" / "plan.ics"};
             return rig.call("save_export", R"({"name":"plan.ics","text":"x"})");
         },
         ": Diese Datei oder dieser Ordner existiert nicht", "No such file or directory"},
        {"saved over a folder",
         [](Rig& rig, const TempFolder& folder) {
             std::filesystem::create_directories(folder / "plan.ics");
             rig.desktop().dialogs.files = {folder / "plan.ics"};
             return rig.call("save_export", R"({"name":"plan.ics","text":"x"})");
         },
         ": Das ist ein Ordner, keine Datei", "Is a directory"},
        {"a calendar file under a file taken for a folder",
         [](Rig& rig, const TempFolder& folder) {
             // A plain file stands where the path needs a folder, so the walk to plan.ics stops at
             // "notes".
             must(files::write(folder / "notes", "x"));
             rig.desktop().dialogs.files = {folder / "notes" / "plan.ics"};
             return rig.call("import_ics");
         },
         ": Ein Teil des Pfads ist eine Datei, kein Ordner", "Not a directory"},
        {"an export that isn't there",
         [](Rig& rig, const TempFolder& folder) {
             rig.desktop().dialogs.files = {folder / "gone.json"};
             return rig.call("open_export");
         },
         ": Diese Datei oder dieser Ordner existiert nicht", "No such file or directory"},
        {"start at sign-in where a folder holds the entry's place",
         [](Rig& rig, const TempFolder&) {
             std::filesystem::create_directories(rig.desktop().folders.autostart / "com.pelko.tavix.desktop");
             return rig.call("set_start_with_windows", R"({"on":true})", "settings");
         },
         ": Das ist ein Ordner, keine Datei", "Is a directory"},
        {"the proxy's password where the key that seals it can't be read",
         [](Rig& rig, const TempFolder&) {
             // A folder in the key file's place can't be read as a file, which fails the command
             // before the password is stored.
             std::filesystem::create_directories(rig.desktop().folders.state / "secrets.key");
             return rig.call("set_proxy_sign_in", R"({"user":"ann","password":"secret"})", "settings");
         },
         "Das Passwort des Proxys konnte nicht gespeichert werden (", "Is a directory"},
        {"a calendar's colour where the list of calendars can't be written",
         [](Rig& rig, const TempFolder&) {
             {
                 // The inner block gives the lock back before the command runs, and saves the
                 // calendar while its path can still be written.
                 auto calendars = rig.store().lock_calendars();
                 calendars.records().push_back(
                     {.id = core::CalendarId{1}, .name = "Club", .url = "https://a.example/c.ics"});
                 must(calendars.save());
             }
             // Held by name so that the fault lasts until the call has returned.
             const Unwritable fault(rig.store().calendars_path());
             return rig.call("set_calendar_color", R"({"id":1,"color":"#AABBCC"})", "settings");
         },
         "Die abonnierten Kalender konnten nicht gespeichert werden (", "Is a directory"},
        {"a change of the list on a full disk",
         [](Rig& rig, const TempFolder&) {
             // Added while there is still room, so that the write which fails is the command's
             // own.
             rig.add(R"({"Title":"Tea","Due":"2026-03-03T09:00:00"})");
             const FullDisk full(64);
             return rig.call("complete", R"({"ids":[1]})");
         },
         ": Die Datei ist zu groß für den Datenträger", "File too large"},
    };
    const Conventions restore(Language::English);
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        Rig rig;
        const TempFolder folder;
        // The language is set before the row brings in its fault, so this call isn't the one that
        // fails.
        must(rig.call("set_language", R"({"language":"de"})", "settings"));
        const auto text = error_of(road.fail(rig, folder));
        // Reasons that begin with ": " also show that the cause follows the sentence. The two that
        // end in "(" only fix the sentence's start, so there the missing English words are what
        // tells that the cause was translated.
        EXPECT_THAT(text, AllOf(HasSubstr(road.reason), Not(HasSubstr(road.own_words))));
    }
}

} // namespace
} // namespace tavix::test
