#include "labels/system_texts.h"
#include "support/conventions.h"

#include <gmock/gmock.h>

#include <cerrno>

namespace tavix::test {
namespace {

TEST(SystemTexts, PutTheSystemsReasonInWordsAndLeaveOtherTextsAlone)
{
    const Conventions french(Language::French);
    struct Case {
        Error error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"/media/usb/plan.ics: Read-only file system", EROFS},
         "/media/usb/plan.ics\u00a0: le disque est en lecture seule"},
        {{"/a/b: c: No such file or directory", ENOENT}, "/a/b: c\u00a0: ce fichier ou ce dossier n’existe pas"},
        // Reasons that a person can do nothing with are still theirs to read, in their words.
        {{"/a: Too many open files", EMFILE}, "/a\u00a0: le système l’a refusé"},
        // A text of Tavix's own, or one that doesn't end with the system's words, is kept as it is.
        {{"the program's path is not known", 0}, "the program's path is not known"},
        {{"/a: No such file or directory (copied)", ENOENT}, "/a: No such file or directory (copied)"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(labels::system_text(error), text) << error.text;
    EXPECT_EQ(labels::system_reason({"/a: Disk quota exceeded", EDQUOT}), "le disque est plein");

    // Set in a right-to-left sentence, the path stays whole and in front.
    const Conventions arabic(Language::Arabic);
    EXPECT_EQ(labels::system_text({"/home/ann/plan.ics: Is a directory", EISDIR}),
              "\u2068/home/ann/plan.ics\u2069: هذا مجلد وليس ملفًا");
    // A language that writes its own colon writes it here too.
    const Conventions japanese(Language::Japanese);
    EXPECT_EQ(labels::system_text({"/home/ann/plan.ics: Is a directory", EISDIR}),
              "/home/ann/plan.ics：ファイルではなくフォルダーです");
}

TEST(SystemTexts, NameWhatStandsInTheWayOfTheKeyringInThePersonsLanguage)
{
    const Conventions german(Language::German);
    const std::vector<std::pair<Error, std::string>> cases = {
        {{"the keyring is locked"}, "der Schlüsselbund ist gesperrt"},
        {{"the keyring isn't available: Cannot autolaunch D-Bus without X11 $DISPLAY"},
         "der Schlüsselbund ist nicht erreichbar"},
        {{"the keyring didn't answer: Timeout was reached"}, "der Schlüsselbund hat nicht geantwortet"},
        {{"/home/ann/.local/state/secrets.key: Is a directory", EISDIR},
         "/home/ann/.local/state/secrets.key: Das ist ein Ordner, keine Datei"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(labels::secrets_reason(error), text) << error.text;
}

} // namespace
} // namespace tavix::test
