/*
 * Pins the exact wording that the translation, date, alert and repeat functions give in the
 * supported languages. A test builds a Conventions object, which sets the language for the calls
 * that follow while it lives, and compares the result with a literal text; with no such object the
 * expected texts are English. Rules for reminders and events are passed to item() as JSON members
 * beside a due date, and the tag or sentence is read from the item it returns. Texts have to be
 * made after the language is set, so the loops build the object first in each pass.
 */
#include "labels/alert_texts.h"
#include "labels/date_texts.h"
#include "labels/day_rule_texts.h"
#include "labels/repeat_texts.h"
#include "labels/wording.h"
#include "support/conventions.h"
#include "support/items.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace tavix::labels {
namespace {

using namespace test;
using core::AlertOffset;
using core::ItemKind;

// A key may carry a note after a bar, which tells apart uses of the same English word. The
// translation is found with the note, but it never reaches the result. Where no translation
// exists, the key is cut at its first bar: "No such text|a|b" gives "No such text", not "No such
// text|a".
TEST(Translate, FallsBackToTheKeyWithoutItsNote)
{
    EXPECT_EQ(tr("May|month"), "May");
    const Conventions german(Language::German);
    EXPECT_EQ(tr("May|month"), "Mai");
    EXPECT_EQ(tr("No such text|a|b"), "No such text");
}

TEST(Translate, LetsALanguageReorderThePieces)
{
    const Conventions japanese(Language::Japanese);
    // A date pattern is a text to translate as well, so a language can move the weekday, day and
    // month about and add its own signs.
    EXPECT_EQ(tr("%a %-d %b"), "%b%-d日(%a)");
    // Values go in by their number and not by their order in the sentence: {0} is "A" and {1} is
    // "B", yet the Japanese text puts B first.
    EXPECT_EQ(trf("overdue {0} {1}", "A", "B"), "期限切れ（BA）");
}

TEST(Translate, FillsOnlyPlaceholdersThatNameAValue)
{
    // The text is filled in one pass. The first value is itself "{1}" and must come out as those
    // three characters; a second pass would turn it into 7. A plus sign before the number still
    // names the value, so 7 stands at both ends.
    EXPECT_EQ(trf("{1} {0} {+1}", "{1}", 7), "7 {1} 7");
    // With one value, {0} is the only number that can be filled. Empty braces, a name, "-0", a
    // number past the last value and a brace that is never closed all stay as written. Doubled
    // braces are no escape: the inner {0} is filled and the outer pair remains, which gives "{x}".
    EXPECT_EQ(trf("{} {a} {-0} {1} {{0}} {0", "x"), "{} {a} {-0} {1} {x} {0");
}

TEST(Translate, BeginAReasonAfterAColonAsTheLanguageBeginsASentenceThere)
{
    // The colon right before {0} is what the capital depends on. A reason is written small so that
    // it also fits in the middle of a sentence, and Reason marks it as a text whose first letter
    // may be raised when it is put in.
    const std::string_view subscribe = "Couldn't subscribe: {0}.";
    {
        const Conventions german(Language::German);
        struct Case {
            std::string reason;
            std::string text;
        };
        // "über alles" begins with a letter of two bytes, which has to be raised as a whole. An
        // address keeps its small letter with or without a scheme in front, so "example.org" must
        // be told from an ordinary word. An empty reason has no letter to raise and leaves just
        // the colon and the full stop.
        const std::vector<Case> cases = {
            {trf("the server answered {0}", "404 Not Found"),
             "Abonnieren fehlgeschlagen: Der Server antwortete mit 404 Not Found."},
            {std::string(tr("that calendar is too large to read")),
             "Abonnieren fehlgeschlagen: Dieser Kalender ist zu groß zum Einlesen."},
            {"über alles", "Abonnieren fehlgeschlagen: Über alles."},
            // A link or an address set first is written as it is.
            {trf("couldn't reach {0}", "http://example.org/team.ics"),
             "Abonnieren fehlgeschlagen: http://example.org/team.ics nicht erreichbar."},
            {"example.org antwortete nicht", "Abonnieren fehlgeschlagen: example.org antwortete nicht."},
            {"", "Abonnieren fehlgeschlagen: ."},
        };
        for (const auto& [reason, text] : cases)
            EXPECT_EQ(trf(subscribe, Reason{reason}), text) << reason;
        // Only a reason after a colon: in brackets, and any other value, it stays as it is.
        EXPECT_EQ(trf("The proxy's password couldn't be kept ({0}).", Reason{tr("the keyring is locked")}),
                  "Das Passwort des Proxys konnte nicht gespeichert werden (der Schlüsselbund ist gesperrt).");
        // The German text has a colon before its value too, but a plain string carries no mark, so
        // "heute" stays small.
        EXPECT_EQ(trf("Done: {0}", "heute um 09:30"), "Erledigt: heute um 09:30");
    }
    // The other languages begin a sentence after a colon small, or have no capitals.
    for (const auto& [language, text] : std::vector<std::pair<Language, std::string>>{
             {Language::English, "Couldn't subscribe: the server answered 404 Not Found."},
             {Language::French, "Abonnement impossible\u00a0: le serveur a répondu 404 Not Found."},
             {Language::Spanish, "No se pudo completar la suscripción: el servidor respondió 404 Not Found."},
         }) {
        // The reason is translated by a trf call of its own, so it has to be made after this
        // object, inside the loop. Made earlier, it would be in another language than the sentence
        // around it.
        const Conventions conventions(language);
        EXPECT_EQ(trf(subscribe, Reason{trf("the server answered {0}", "404 Not Found")}), text);
    }
}

TEST(Translate, WriteACountOverAThousandAsEachLanguageGroupsItsDigits)
{
    // Spanish leaves four digits together (8002) and groups from five on (12.345), while
    // Portuguese groups four as well. Hindi groups in twos above the last three digits (1,00,000).
    // French sets a narrow no-break space, U+202F, so a count can't be broken over two lines. 999
    // gets no separator, and the minus sign of -12,345 isn't counted as a digit.
    const std::tuple<Language, std::int64_t, std::string_view> cases[] = {
        {Language::English, 999, "999"},           {Language::English, 8'002, "8,002"},
        {Language::English, -12'345, "-12,345"},   {Language::German, 12'345, "12.345"},
        {Language::French, 12'345, "12\u202F345"}, {Language::Spanish, 8'002, "8002"},
        {Language::Spanish, 12'345, "12.345"},     {Language::Portuguese, 8'002, "8.002"},
        {Language::Hindi, 100'000, "1,00,000"},    {Language::Arabic, 12'345, "12,345"},
        {Language::Thai, 12'345, "12,345"},        {Language::Japanese, 12'345, "12,345"},
    };
    for (const auto& [language, count, written] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(count_text(count), written) << language_code(language);
    }
    const Conventions english(Language::English);
    // trf_count takes the count twice: first to choose the plural form, then among the values to
    // be written. tr_count needs it once and writes it as {0} itself.
    EXPECT_EQ(trf_count(8'002, "Delete {0} items?", 8'002), "Delete 8,002 items?");
    EXPECT_EQ(tr_count(10'000, "1 event imported", "{0} events imported"), "10,000 events imported");
    // A number given to plain trf isn't grouped, so a year stays 2027 and doesn't become 2,027. A
    // count that should have separators goes through trf_count, tr_count or count_text.
    EXPECT_EQ(trf("Tavix - {0} open", 2027), "Tavix - 2027 open");
}

TEST(Translate, KeepAValuesDirectionControlsToItself)
{
    // A value with an embedding, override or isolate character (U+202B, U+202E, U+2067) is put
    // between U+2068 and U+2069, an isolate and its end. Left open in the bare sentence, such a
    // character would also turn round the words after the title. U+200F is a mere mark that opens
    // nothing, and accents or symbols have no such effect, so the last three titles go in
    // unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Call \u202Emom", "“\u2068Call \u202Emom\u2069” deleted"},
        {"\u202Bعربي", "“\u2068\u202Bعربي\u2069” deleted"},
        {"\u2067x", "“\u2068\u2067x\u2069” deleted"},
        {"Tea \u200F", "“Tea \u200F” deleted"},
        {"Café ⁂", "“Café ⁂” deleted"},
    };
    for (const auto& [title, shown] : cases)
        EXPECT_EQ(trf("“{0}” deleted", title), shown);
}

TEST(Translate, KeepAValueWrittenLeftToRightToItselfInARightToLeftLanguage)
{
    const Conventions arabic(Language::Arabic);
    // "Call Ben!" is Latin, and its "!" has no direction of its own: in an Arabic sentence it
    // would be drawn on the wrong side of the name. The isolate keeps it with its words. An Arabic
    // title already runs with the sentence, and "2027" holds only digits, so neither is wrapped.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Call Ben!", "تم حذف «\u2068Call Ben!\u2069»"},
        {"اتصل ببن!", "تم حذف «اتصل ببن!»"},
        {"2027", "تم حذف «2027»"},
    };
    for (const auto& [title, shown] : cases)
        EXPECT_EQ(trf("“{0}” deleted", title), shown);
}

// One right-to-left letter anywhere in the value is enough: "Tea with שרה" begins in Latin and is
// still wrapped. What counts is the value's direction against that of the sentence, so "اتصل" is
// wrapped in English and goes bare into Arabic. The times have no letters and are left alone.
TEST(Translate, KeepAValueWrittenRightToLeftToItselfInALeftToRightLanguage)
{
    // Unkept, the blank and a time after such a title would run right to left with it: "Overlaps “10:00 – 09:00 ”הרש".
    const std::tuple<Language, std::string_view, std::string_view> cases[] = {
        {Language::English, "שרה", "Overlaps “\u2068שרה\u2069” 09:00 – 10:00"},
        {Language::English, "Tea with שרה", "Overlaps “\u2068Tea with שרה\u2069” 09:00 – 10:00"},
        {Language::English, "اتصل", "Overlaps “\u2068اتصل\u2069” 09:00 – 10:00"},
        {Language::English, "Tea", "Overlaps “Tea” 09:00 – 10:00"},
        {Language::Japanese, "שרה", "「\u2068שרה\u2069」（09:00 – 10:00）と重なっています"},
        {Language::Arabic, "اتصل", "يتداخل مع «اتصل» 09:00 – 10:00"},
    };
    for (const auto& [language, title, shown] : cases) {
        const Conventions conventions(language);
        // Title and times go in by number, so Japanese can bracket the times and put its verb
        // after them while the isolate stays tight around the title.
        EXPECT_EQ(trf("Overlaps “{0}” {1} – {2}", title, "09:00", "10:00"), shown) << language_code(language);
    }
}

TEST(Translate, CountTheOtherOverlapsAsTheirSentenceAsks)
{
    // German "mit" asks for the dative; French counts the others as "autres"; a Hindi sentence ends in its verb,
    // after which the others come as a clause of their own.
    const std::tuple<Language, int, std::string_view> cases[] = {
        {Language::German, 1, "Überschneidet sich mit „Standup“ 09:00 – 10:00 und 1 weiteren"},
        {Language::German, 2, "Überschneidet sich mit „Standup“ 09:00 – 10:00 und 2 weiteren"},
        {Language::French, 1, "Chevauche «\u00a0Standup\u00a0» 09:00 – 10:00 et 1 autre"},
        {Language::French, 2, "Chevauche «\u00a0Standup\u00a0» 09:00 – 10:00 et 2 autres"},
        {Language::Hindi, 2, "“Standup” 09:00 – 10:00 से टकराता है, और 2 अन्य से भी"},
    };
    for (const auto& [language, others, shown] : cases) {
        const Conventions conventions(language);
        // The first overlap is a finished text that goes whole into {0} of the next one. A
        // language must therefore be able to carry on from it, and both texts have to be made
        // under the same Conventions object. The number of others picks the plural form: 1 gives
        // "autre" and 2 gives "autres".
        const auto first = trf("Overlaps “{0}” {1} – {2}", "Standup", "09:00", "10:00");
        EXPECT_EQ(trf_count(others, "{0} and {1} more", first, others), shown) << language_code(language);
    }
}

TEST(Translate, SetANumberApartFromTheWordsBesideItInThai)
{
    const Conventions thai(Language::Thai);
    // Thai writes its words without blanks but sets a number apart. The blank before {0} therefore
    // depends on the value: "3 วัน" begins with a digit and gets one, "วันนี้" begins with a
    // letter and follows directly.
    EXPECT_EQ(trf("to come {0}", "3 วัน"), "ที่จะมาถึง 3 วัน");
    EXPECT_EQ(trf("to come {0}", "วันนี้"), "ที่จะมาถึงวันนี้");
    // Both rules meet in this value. The Hebrew letters call for an isolate and the leading 2
    // calls for a blank, which must stand outside the isolate. A test for a digit that looked only
    // at the first character after wrapping would find U+2068 and leave the blank out.
    EXPECT_EQ(trf("to come {0}", "2 שרה"), "ที่จะมาถึง \u20682 שרה\u2069");
    // The four values of "Nth" are the position (-1 for the last), the day, a shift in days and
    // the month. [1,"Monday",0,9] is thus the first Monday of September, not shifted. The number 1
    // gets its blanks, while the word for "last" in the third row joins the weekday directly.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("Repeat":"Yearly")", "ทุกปี ในวันที่ 10 มีนาคม"},
        {R"("Repeat":"Yearly","Nth":[1,"Monday",0,9])", "ทุกปี ในวันจันทร์ที่ 1 ของเดือนกันยายน"},
        {R"("Repeat":"Yearly","Nth":[-1,"Friday",0,11])", "ทุกปี ในวันศุกร์สุดท้ายของเดือนพฤศจิกายน"},
    };
    for (const auto& [rule, sentence] : cases)
        EXPECT_EQ(repeat_sentence(item("2026-03-10", rule)), sentence) << rule;
    // A tag uses the short names, which end in a full stop. The number still has a blank on both
    // sides, and the short month follows its word without one.
    EXPECT_EQ(repeat_tag(item("2026-03-10", R"("Repeat":"Yearly","Nth":[1,"Monday",0,9])")), "จ.ที่ 1 ของเดือนก.ย.");
}

TEST(Translate, GiveAnHourTheArticleThatAgreesWithItInSpanishAndPortuguese)
{
    // The article follows the hour as a number. One o'clock is singular, so 01:30 takes "a la",
    // while 11:30 and 00:30 take "a las"; 11 and 21 would go wrong if only the last digit were
    // looked at. In Portuguese both ends of a span agree on their own: "da 01:00 à 01:45", but
    // "das 21:00 às 13:00".
    const std::tuple<Language, std::string_view, std::string_view, std::string_view> cases[] = {
        {Language::Spanish, "01:30", "", "mañana a la 01:30"},
        {Language::Spanish, "11:30", "", "mañana a las 11:30"},
        {Language::Spanish, "00:30", "", "mañana a las 00:30"},
        {Language::Portuguese, "01:00", "01:45", "amanhã da 01:00 à 01:45"},
        {Language::Portuguese, "21:00", "13:00", "amanhã das 21:00 às 13:00"},
    };
    for (const auto& [language, start, end, shown] : cases) {
        const Conventions conventions(language);
        // The note picks the word as it is written inside a line, which keeps "mañana" and
        // "amanhã" small although they open these texts.
        const auto day = tr("tomorrow|inside a line");
        // A row without an end uses the sentence for a single time. The language's text can't hold
        // a fixed article for either sentence, since the right one is known only once the hour is
        // put in.
        EXPECT_EQ(end.empty() ? trf("{0} at {1}", day, start) : trf("{0} from {1} to {2}", day, start, end), shown);
    }
    const Conventions spanish(Language::Spanish);
    // The agreement isn't tied to the sentences about a day: any text with this article before a
    // time needs it. Here the note is part of the key, though it comes after the placeholder.
    EXPECT_EQ(trf("Until {0}|the end of a time", "01:00"), "Hasta la 01:00");
}

TEST(Translate, NameADayInsideASentenceAsTheLanguageDoesAfterItsPreposition)
{
    // After "el" Spanish writes no comma between the weekday and its date; Portuguese "em" would need the article
    // that agrees with each weekday ("na terça", "no sábado"), so its sentence holds the day apart.
    const DateTime day(2026, 3, 10, 9, 30);
    // The two sentences differ in what Spanish puts around the day. This one has "el" before it,
    // so the day is written without a comma; the next one sets it in brackets, where the comma
    // stays.
    constexpr auto moved = "“{0}” doesn't repeat on {1}: change its repeat in the form to move it there.";
    constexpr auto gone =
        "“{0}” isn't on {1} any more: it has been changed since. Look for it again, then try once more.";
    const std::tuple<Language, std::string_view, std::string_view, std::string_view> cases[] = {
        {Language::Spanish, moved, "%A %-d %B",
         "«Té» no se repite el martes 10 de marzo: cambia su repetición en el formulario para moverlo ahí."},
        {Language::Spanish, gone, "%a %-d %b %H:%M",
         "«Té» ya no está ahí (mar, 10 mar 09:30): ha cambiado desde entonces. Búscalo de nuevo y vuelve a "
         "intentarlo."},
        {Language::Portuguese, gone, "%A %-d %B",
         "“Té” não está mais lá (terça-feira, 10 de março): foi alterado desde então. Procure-o de novo e tente outra "
         "vez."},
    };
    for (const auto& [language, sentence, pattern, shown] : cases) {
        const Conventions conventions(language);
        // The pattern is given in the English order, and format_date_in_sentence lays it out anew
        // for the language. For the same day, "%A %-d %B" gives "martes 10 de marzo" in Spanish
        // and "terça-feira, 10 de março" in Portuguese.
        EXPECT_EQ(trf(sentence, "Té", format_date_in_sentence(day, pattern)), shown);
    }
}

TEST(Translate, CountsInTheFormsOfEachLanguagesPluralRules)
{
    // These functions capture nothing, so each converts to the plain function pointer that the
    // table holds; a capture would keep the table from compiling. As all of them take just the
    // count, rows about quite different texts can share one loop.
    const auto every_days = [](std::int64_t count) { return every_text(core::Repeat::Daily, static_cast<int>(count)); };
    const auto imported = [](std::int64_t count) { return tr_count(count, "1 event imported", "{0} events imported"); };
    // Only the word comes back, without its number. It is made into a std::string to match the
    // return type that the table's functions share.
    const auto unit = [](std::int64_t count) {
        return std::string(unit_word(core::Repeat::Weekly, static_cast<int>(count)));
    };
    // The day is a fixed Latin text here, not a formatted date, which is why it comes back between
    // isolate characters in the Arabic sentence.
    const auto day_total = [](std::int64_t count) {
        return trf_count(count, "{0}: {1} reminders and events", "Fri 9 Jan", count);
    };
    // The sentence has two numbers but only one plural form. The count chosen here is the number
    // of things done; the 3 that are open stays the same, so a change of wording can only come
    // from the second number.
    const auto done = [](std::int64_t count) { return trf_count(count, "{0} open  ·  {1} done", 3, count); };
    // Arabic has separate forms for 1, 2, 3 to 10, 11 to 99, and round hundreds. The last two
    // digits decide, so 103 goes back to the form of 3. French, Portuguese and Hindi word 0 as
    // they word 1, while Spanish, German and English use the plural. A full million asks for "de"
    // before the noun in French and Spanish, which takes a form of its own.
    const std::tuple<Language, std::string (*)(std::int64_t), std::int64_t, std::string_view> cases[] = {
        {Language::Arabic, every_days, 1, "كل يوم"},
        {Language::Arabic, every_days, 2, "كل يومين"},
        {Language::Arabic, every_days, 3, "كل 3 أيام"},
        {Language::Arabic, every_days, 10, "كل 10 أيام"},
        {Language::Arabic, every_days, 11, "كل 11 يومًا"},
        {Language::Arabic, every_days, 99, "كل 99 يومًا"},
        {Language::Arabic, every_days, 100, "كل 100 يوم"},
        {Language::Arabic, every_days, 103, "كل 103 أيام"},
        // The number stands in its box before the unit, which would count it twice as a dual ("[2] أسبوعين").
        {Language::Arabic, unit, 2, "أسبوع"},
        {Language::Arabic, unit, 52, "أسبوعًا"},
        {Language::Arabic, day_total, 2, "\u2068Fri 9 Jan\u2069: تذكيران أو حدثان"},
        {Language::French, imported, 0, "0 événement importé"},
        {Language::French, imported, 1, "1 événement importé"},
        {Language::French, imported, 2, "2 événements importés"},
        {Language::French, imported, 1'000'000, "1\u202F000\u202F000 d’événements importés"},
        {Language::Portuguese, imported, 0, "0 evento importado"},
        {Language::Spanish, imported, 0, "0 eventos importados"},
        {Language::Spanish, every_days, 1'000'000, "cada 1.000.000 de días"},
        {Language::Hindi, imported, 0, "0 इवेंट इंपोर्ट हुआ"},
        {Language::German, imported, 0, "0 Termine importiert"},
        {Language::Japanese, imported, 1, "1件の予定をインポートしました"},
        {Language::Japanese, every_days, 2, "2日ごと"},
        {Language::English, imported, 0, "0 events imported"},
        {Language::English, unit, 1, "week"},
        {Language::English, day_total, 2, "Fri 9 Jan: 2 reminders and events"},
        {Language::Hindi, done, 1, "3 बाकी  ·  1 पूरा"},
        {Language::Hindi, done, 2, "3 बाकी  ·  2 पूरे"},
    };
    for (const auto& [language, text, count, expected] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(text(count), expected) << language_code(language) << " " << count;
    }
}

TEST(DateTexts, NameTheDayRelativeToToday)
{
    // Today is Tuesday 10 March 2026. A day of the same year is written with its weekday and no
    // year, even when it is past. 2 January 2027 is less than twelve months away but lies in
    // another calendar year, so it gets the year and loses the weekday.
    const auto today = on("2026-03-10");
    EXPECT_EQ(day_text(on("2026-03-09"), today), "Mon 9 Mar");
    EXPECT_EQ(day_text(on("2027-01-02"), today), "2 Jan 2027");
    EXPECT_EQ(day_at_time(at("2026-03-11T18:00"), today), "tomorrow at 18:00");
    // A day and its time stand inside a line ("Deleted {0}", "Synced {0}"), so the day's word is written small
    // where the language has capitals.
    const std::tuple<Language, std::string_view, std::string_view> inside_a_line[] = {
        {Language::German, "heute um 09:30", "morgen um 09:30"},
        {Language::French, "aujourd’hui à 09:30", "demain à 09:30"},
        {Language::Spanish, "hoy a las 09:30", "mañana a las 09:30"},
        {Language::Portuguese, "hoje às 09:30", "amanhã às 09:30"},
    };
    for (const auto& [language, on_the_day, the_day_after] : inside_a_line) {
        const Conventions conventions(language);
        EXPECT_EQ(day_at_time(at("2026-03-10T09:30"), today), on_the_day);
        EXPECT_EQ(day_at_time(at("2026-03-11T09:30"), today), the_day_after);
    }
    const Conventions japanese(Language::Japanese);
    // Three days ahead there is no word such as "tomorrow", so the date itself is written.
    // Japanese sets the time after a blank, with nothing in the place of the English "at".
    EXPECT_EQ(day_at_time(at("2026-03-13T07:05"), today), "3月13日(金) 07:05");
}

TEST(DateTexts, ShowAnInstantOnThePcsClock)
{
    const auto now = now_at("2026-03-10", "Europe/Berlin");
    // -1 is an ordinary instant just before the start of 1970 in UTC and not a mark for "none".
    // Berlin was one hour ahead, so its clock showed 00:59 on 1 January, while in UTC it was still
    // 31 December. The text must round down to the minute, or it would say 01:00.
    EXPECT_EQ(instant_text(-1, now), "1 Jan 1970 at 00:59");
    // The ends of the integer range lie far outside the dates that can be shown. The function then
    // returns no value instead of a date from an overflowed sum, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(instant_text(std::numeric_limits<std::int64_t>::min(), now));
    EXPECT_FALSE(instant_text(std::numeric_limits<std::int64_t>::max(), now));
}

TEST(DateTexts, TellAnOccurrencesSpan)
{
    // The series starts in 2023 and the occurrence shown is in 2026. "End" belongs to the first
    // one, so the span's length is what carries over: an end on 12 March 2023, two days after the
    // start, becomes Thu 12 Mar 2026. The yearly all-day event also tells the years since its
    // start, 2026 - 2023 = 3; the first row repeats yearly too, but isn't an all-day event and
    // shows none.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("Repeat":"Yearly")", "Tue 10 Mar 2026   22:00"},
        {R"("Kind":"Event")", "Tue 10 Mar 2026   22:00"},
        {R"("Kind":"Event","End":"2023-03-10T23:30:00")", "Tue 10 Mar 2026   22:00 – 23:30"},
        {R"("Kind":"Event","End":"2023-03-11T01:00:00")", "Tue 10 Mar 2026   22:00 – Wed 11 Mar 01:00"},
        {R"("Kind":"Event","AllDay":true,"End":"2023-03-12")", "Tue 10 Mar – Thu 12 Mar 2026   All day"},
        {R"("Kind":"Event","AllDay":true,"Repeat":"Yearly")", "Tue 10 Mar 2026   All day  ·  3 years"},
    };
    // The all-day rows are given 22:00 as well. It must not show up in their texts.
    for (const auto& [members, text] : cases)
        EXPECT_EQ(span_text(item("2023-03-10T22:00", members), at("2026-03-10T22:00")), text);
}

TEST(DateTexts, PutTheYearOfADaysSpanWithinAYearWhereTheLanguageWritesIt)
{
    // Most write it at the end, as one date; Japanese, Korean and Chinese lead with it.
    const std::pair<Language, std::string_view> cases[] = {
        {Language::English, "Tue 10 Mar – Thu 12 Mar 2026   All day"},
        {Language::German, "Di., 10. März – Do., 12. März 2026   Ganztägig"},
        {Language::Japanese, "2026年3月10日(火) – 3月12日(木)   終日"},
        {Language::Korean, "2026년 3월 10일 (화) – 3월 12일 (목)   종일"},
        {Language::SimplifiedChinese, "2026年3月10日 周二 – 3月12日 周四   全天"},
        {Language::TraditionalChinese, "2026年3月10日 週二 – 3月12日 週四   全天"},
    };
    // Both days lie in 2026, so the year is written once for the pair. Formatting each day by
    // itself couldn't give that: the year would appear twice or not at all. The span is therefore
    // laid out as one text, with the year after the second day or before the first.
    for (const auto& [language, text] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(span_text(item("2026-03-10T00:00", R"("Kind":"Event","AllDay":true,"End":"2026-03-12")"),
                            at("2026-03-10T00:00")),
                  text)
            << language_code(language);
    }
}

TEST(DateTexts, GiveBothYearsToASpanThatCrossesTheYearsEnd)
{
    // What counts is whether the two calendar years differ, not how long the span is: three hours
    // over midnight on 31 December already give both years. In a timed span each year stands with
    // its own date, ahead of the time. The last row passes midnight within 2026, so its second day
    // is written without a year.
    const std::tuple<const char*, std::string_view, std::string_view> cases[] = {
        {"2026-12-31T22:00", R"("Kind":"Event","End":"2027-01-01T01:00:00")",
         "Thu 31 Dec 2026   22:00 – Fri 1 Jan 2027   01:00"},
        {"2026-12-30T00:00", R"("Kind":"Event","AllDay":true,"End":"2027-01-02")",
         "Wed 30 Dec 2026 – Sat 2 Jan 2027   All day"},
        // A day and a month alone would tell of a span of an hour, or of two days.
        {"2026-03-01T09:00", R"("Kind":"Event","End":"2027-03-01T10:00:00")",
         "Sun 1 Mar 2026   09:00 – Mon 1 Mar 2027   10:00"},
        {"2026-03-01T00:00", R"("Kind":"Event","AllDay":true,"End":"2027-03-02")",
         "Sun 1 Mar 2026 – Tue 2 Mar 2027   All day"},
        {"2026-12-30T22:00", R"("Kind":"Event","End":"2026-12-31T01:00:00")",
         "Wed 30 Dec 2026   22:00 – Thu 31 Dec 01:00"},
    };
    for (const auto& [due, members, text] : cases)
        EXPECT_EQ(span_text(item(due, members), at(due)), text);
    // Where the year leads, it now leads both dates. Within one year the second date goes without
    // it ("3月12日(木)"), so the short form can't be used here.
    const Conventions japanese(Language::Japanese);
    EXPECT_EQ(span_text(item("2026-12-30T00:00", R"("Kind":"Event","AllDay":true,"End":"2027-01-02")"),
                        at("2026-12-30T00:00")),
              "2026年12月30日(水) – 2027年1月2日(土)   終日");
}

TEST(AlertTexts, TellDurations)
{
    // A negative length has no wording and gives an empty text. 90 is 60 + 30, an hour and a half.
    // 2881 is 2 * 1440 + 1: the hours come to zero and are left out, so the text goes from days
    // straight to the minute.
    EXPECT_EQ(duration_text(-5), "");
    EXPECT_EQ(duration_text(90), "1 hour 30 minutes");
    EXPECT_EQ(duration_text(2881), "2 days 1 minute");
    // The object built last decides the language, even while earlier ones in the same scope are
    // still alive. Japanese holds for one check, then Arabic takes over, so these lines can't be
    // reordered freely.
    const Conventions japanese(Language::Japanese);
    EXPECT_EQ(duration_text(90), "1時間30分");
    const Conventions arabic(Language::Arabic);
    EXPECT_EQ(duration_text(90), "ساعة و30 دقيقة");
    // The parts joined as each language joins a list of amounts.
    const std::tuple<Language, std::int32_t, std::string_view> cases[] = {
        {Language::Spanish, 90, "1 hora y 30 minutos"},
        {Language::Spanish, 2 * 1440 + 61, "2 días, 1 hora y 1 minuto"},
        {Language::Portuguese, 150, "2 horas e 30 minutos"},
        {Language::French, 1440 + 5, "1 jour et 5 minutes"},
        {Language::French, 1440 + 65, "1 jour, 1 heure et 5 minutes"},
        {Language::German, 90, "1 Stunde 30 Minuten"},
        {Language::Arabic, 2 * 1440 + 63, "يومين وساعة و3 دقائق"},
        {Language::Korean, 1440 + 61, "1일 1시간 1분"},
        {Language::SimplifiedChinese, 1440 + 61, "1天1小时1分钟"},
    };
    // Three parts show more than two do. 2 * 1440 + 61 is 2 days, 1 hour and 1 minute: Spanish
    // sets a comma after the days and "y" before the last part only. Arabic repeats its "and"
    // before each further part, German and Korean use just blanks, and Chinese writes the parts
    // without any.
    for (const auto& [language, minutes, text] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(duration_text(minutes), text) << language_code(language);
    }
}

TEST(AlertTexts, TellAnAllDayEventsMinutesAsADayAndATime)
{
    // The kind decides how the same number is read. An all-day event begins at 00:00, so its
    // minutes are counted back from midnight and told as a day and a time: 540 is nine hours
    // earlier, which is 15:00 on the day before. A reminder has a time of its own and keeps "9
    // hours before".
    const auto text = [](int minutes, ItemKind kind) { return alert_text(AlertOffset::minutes_before(minutes), kind); };
    EXPECT_EQ(text(0, ItemKind::TimedEvent), "At the start");
    EXPECT_EQ(text(540, ItemKind::Reminder), "9 hours before");
    EXPECT_EQ(text(540, ItemKind::AllDayEvent), "1 day before at 15:00");
    // A negative number lies after that midnight: -540 is nine hours into the day itself, at
    // 09:00.
    EXPECT_EQ(text(-540, ItemKind::AllDayEvent), "On the day at 09:00");
    // 10'080 is 7 * 1440 and stays in days, while 20'160, 14 * 1440, is told in weeks. The time is
    // written even when it is midnight.
    EXPECT_EQ(text(10'080, ItemKind::AllDayEvent), "7 days before at 00:00");
    EXPECT_EQ(text(20'160, ItemKind::AllDayEvent), "2 weeks before at 00:00");
    // Months differ in length and can't be turned into minutes, so such an alert keeps its number
    // of months and a time of day. It is told that way for a reminder too.
    EXPECT_EQ(alert_text(AlertOffset::months_before_at(3, {10, 0}), ItemKind::Reminder), "3 months before at 10:00");
}

TEST(AlertTexts, PutTheLengthJustBeforeHindisPostpositionInItsCase)
{
    // "पहले" takes the oblique case of the word just before it ("1 घंटे पहले"); a length alone stays "1 घंटा".
    const Conventions hindi(Language::Hindi);
    // Only the last part of the length changes. In 60 and in 1440 + 60 the hour stands right
    // before "पहले" and becomes "घंटे"; 101 is 60 + 41, where the minutes come last and the hour
    // stays "घंटा". Two hours are "घंटे" in any case.
    const std::pair<int, std::string_view> cases[] = {
        {60, "1 घंटे पहले"},
        {1440 + 60, "1 दिन 1 घंटे पहले"},
        {101, "1 घंटा 41 मिनट पहले"},
        {120, "2 घंटे पहले"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(alert_text(AlertOffset::minutes_before(minutes), ItemKind::TimedEvent), text) << minutes;
    EXPECT_EQ(duration_text(60), "1 घंटा");
    // The month changes as well ("महीने"), although a time follows. The word that stands before
    // "पहले" matters, not the one at the end of the text.
    EXPECT_EQ(alert_text(AlertOffset::months_before_at(1, {9, 0}), ItemKind::Reminder), "1 महीने पहले, 09:00 बजे");
}

TEST(RepeatTexts, GiveATagAndASentence)
{
    // The first day of the week is set because it orders the days in a text. Given as Saturday,
    // Sunday and Monday, they come out as "Mon, Sat, Sun" in a week that begins on Monday.
    const Conventions english(Language::English, Weekday::Monday);
    const std::array<std::string_view, 3> cases[] = {
        {R"("Repeat":"None")", "None", "does not repeat"},
        {R"("Repeat":"Daily","Interval":3)", "Every 3 days", "every 3 days"},
        {R"("Repeat":"Weekly")", "Weekly", "every Tuesday"},
        {R"("Repeat":"Weekly","Interval":2,"Days":["Thursday","Monday"])", "Every 2 weeks, Mon, Thu",
         "every 2 weeks on Monday and Thursday"},
        {R"("Repeat":"Weekly","Days":["Saturday","Sunday","Monday"])", "Mon, Sat, Sun",
         "every Monday, Saturday and Sunday"},
        {R"("Repeat":"Hourly","Hours":["09:00:00","17:00:00"],"Days":["Monday","Tuesday","Wednesday","Friday"])",
         "Mon–Wed, Fri", "every hour from 09:00 to 17:00 on Monday, Tuesday, Wednesday and Friday"},
        {R"("Repeat":"Monthly","Nth":[2,"Tuesday",-1],"Weekend":"After")", "Mon before 2nd Tue",
         "every month on the Monday before the 2nd Tuesday"},
        {R"("Repeat":"Monthly","Nth":[-1,"WorkDay"])", "Last work day", "every month on the last working day"},
        {R"("Repeat":"Monthly","Weekend":"Before")", "Monthly",
         "every month on day 10, or the Friday before when that's a weekend"},
        {R"("Repeat":"Monthly","Also":[[-1,"Day"],[1,"Day"]])", "1st, 10th, Last day",
         "every month on day 1, day 10 and the last day"},
        {R"("Repeat":"Yearly")", "Yearly", "every year on 10 March"},
        {R"("Repeat":"Yearly","Nth":[31,"Day",0,4])", "31 Apr", "every year on 31 April"},
        {R"("Repeat":"Yearly","Nth":[-1,"Friday",0,11])", "Last Fri of Nov",
         "every year on the last Friday of November"},
    };
    // 10 March 2026 is a Tuesday, which is where "every Tuesday" and "day 10" come from when a
    // rule names no day. Three days in a row shrink to a range in a tag ("Mon–Wed") but are
    // spelled out in a sentence. A shift of -1 from a Tuesday gives a Monday, which is no weekend
    // day, so "Weekend" isn't told there. Days under "Also" are merged with the main one and
    // sorted, with the last day at the end.
    for (const auto& [rule, tag, sentence] : cases) {
        EXPECT_EQ(repeat_tag(item("2026-03-10", rule)), tag);
        EXPECT_EQ(repeat_sentence(item("2026-03-10", rule)), sentence);
    }
    // A month too short for the series' day takes its last day, which the rule does not name.
    for (const auto& [due, rule, sentence] : std::initializer_list<std::array<std::string_view, 3>>{
             {"2026-02-28", R"("Repeat":"Monthly","MonthDay":31)", "every month on day 31"},
             {"2026-04-30", R"("Repeat":"Monthly","MonthDay":31,"Weekend":"Before")",
              "every month on day 31, or the Friday before when that's a weekend"},
             {"2027-02-28", R"("Repeat":"Yearly","MonthDay":29)", "every year on 29 February"},
         })
        EXPECT_EQ(repeat_sentence(item(std::string(due), rule)), sentence) << rule;

    const Conventions german(Language::German);
    // The German tag for a numbered day carries its preposition, "am 15.", where English has the
    // ordinal alone.
    EXPECT_EQ(repeat_tag(item("2026-03-15", R"("Repeat":"Monthly","Nth":[15,"Day"])")), "am 15.");
    // A kind's name stands in a sentence with only its first letter made small: German nouns keep their capital.
    EXPECT_EQ(repeat_sentence(item("2026-03-10", R"("Repeat":"Weekdays")")), "jeden Arbeitstag");
    // The detail states it, and the form's menu offers it: a statement reads right in both, a command in neither.
    EXPECT_EQ(repeat_sentence(item("2026-03-10", R"("Repeat":"None")")), "wiederholt sich nicht");
}

TEST(RepeatTexts, WordTheUsualRulesAsDocumented)
{
    // An empty text is not checked.
    const std::array<std::string_view, 3> cases[] = {
        {R"("Repeat":"Daily")", "Daily", "every day"},
        {R"("Repeat":"Weekdays")", "Weekdays", "every weekday"},
        {R"("Repeat":"Weekly","Days":["Monday","Tuesday","Wednesday","Thursday","Friday"])", "Mon–Fri", ""},
        {R"("Repeat":"Weekly","Interval":2,"Days":["Monday","Wednesday"])", "Every 2 weeks, Mon, Wed", ""},
        {R"("Repeat":"Weekly","Days":["Monday","Tuesday","Thursday"])", "Mon, Tue, Thu", ""},
        {R"("Repeat":"Weekly","Days":["Friday"])", "Weekly", ""},
        {R"("Repeat":"Weekly","Days":["Monday","Tuesday","Wednesday","Thursday","Friday","Saturday","Sunday"])",
         "Weekly", ""},
        {R"("Repeat":"Monthly","Nth":[2,"Tuesday"])", "2nd Tue", "every month on the 2nd Tuesday"},
        {R"("Repeat":"Monthly","Nth":[-1,"Day"])", "Last day", "every month on the last day"},
        {R"("Repeat":"Monthly","Nth":[15,"Day"])", "15th", "every month on day 15"},
        {R"("Repeat":"Monthly","Nth":[15,"Day"],"Weekend":"Before")", "",
         "every month on day 15, or the Friday before when that's a weekend"},
        {R"("Repeat":"Monthly","Also":[[15,"Day"],[1,"Day"]])", "1st, 10th, 15th",
         "every month on day 1, day 10 and day 15"},
        {R"("Repeat":"Yearly","Nth":[5,"Day",0,3])", "5 Mar", "every year on 5 March"},
        {R"("Repeat":"Hourly","Interval":2,"Hours":["09:00:00","17:00:00"],)"
         R"("Days":["Monday","Tuesday","Wednesday","Thursday","Friday"])",
         "", "every 2 hours from 09:00 to 17:00 on Monday, Tuesday, Wednesday, Thursday and Friday"},
    };
    // With Monday first, the five working days form one run, "Mon–Fri". All seven days say no more
    // than the interval does and give "Weekly", not a range. A single day gives "Weekly" too, even
    // Friday on a series due on a Tuesday, so the tag alone doesn't tell which day it is.
    const Conventions english(Language::English, Weekday::Monday);
    for (const auto& [rule, tag, sentence] : cases) {
        const auto rules = item("2026-03-10", rule);
        if (!tag.empty()) {
            EXPECT_EQ(repeat_tag(rules), tag) << rule;
        }
        if (!sentence.empty()) {
            EXPECT_EQ(repeat_sentence(rules), sentence) << rule;
        }
    }

    // The same three days as in the test above, now in a week that begins on Sunday. Sunday moves
    // to the front and Saturday to the end. Sunday and Monday are neighbours, but two days are too
    // few for a range.
    const Conventions sunday_first(Language::English, Weekday::Sunday);
    EXPECT_EQ(repeat_tag(item("2026-03-10", R"("Repeat":"Weekly","Days":["Saturday","Sunday","Monday"])")),
              "Sun, Mon, Sat");
}

TEST(RepeatTexts, PlaceTheOrdinalAsTheLanguageDoes)
{
    // One rule gives three arrangements. Arabic puts the ordinal after the weekday as a word,
    // Hindi puts it before in the form its closing "को" asks for, and Thai sets a digit after the
    // weekday with a blank between.
    const auto monthly = item("2026-03-10", R"("Repeat":"Monthly","Nth":[2,"Tuesday"])");
    const std::pair<Language, std::string_view> cases[] = {
        {Language::Arabic, "كل شهر في الثلاثاء الثاني"},
        {Language::Hindi, "हर महीने, दूसरे मंगलवार को"},
        {Language::Thai, "ทุกเดือน ในวันอังคารที่ 2"},
    };
    for (const auto& [language, sentence] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(repeat_sentence(monthly), sentence);
    }
}

TEST(RepeatTexts, PutTheMonthFirstInEastAsianLanguages)
{
    // The rule means the day before the second Tuesday of November. The month and the position
    // belong to the Tuesday, and the shift is applied last. Both languages follow that order, from
    // the month to the counted weekday to the Monday before it, where English would name the
    // Monday first.
    const auto yearly = item("2026-03-10", R"("Repeat":"Yearly","Nth":[2,"Tuesday",-1,11])");
    const std::pair<Language, std::string_view> cases[] = {
        {Language::Japanese, "毎年 11月の第2火曜日の前の月曜日"},
        {Language::Korean, "매년 11월 둘째 화요일 직전 월요일"},
    };
    for (const auto& [language, sentence] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(repeat_sentence(yearly), sentence);
    }
}

TEST(RepeatTexts, JoinTheirPiecesInTheLanguagesThatWriteThemApart)
{
    // An interval of 2 keeps the period and the days as two pieces. With an interval of 1, some
    // languages melt them into one, as in "every Monday", and there would be nothing to join.
    constexpr auto weekly = R"("Repeat":"Weekly","Interval":2,"Days":["Monday","Thursday"])";
    // Neither this rule nor the yearly one below names a day, so the 10 and the 10 March in the
    // texts come from the due date.
    constexpr auto monthly = R"("Repeat":"Monthly")";
    constexpr auto shifted = R"("Repeat":"Monthly","Nth":[2,"Tuesday",-1])";
    constexpr auto yearly = R"("Repeat":"Yearly")";
    // The joint depends on the kind of rule as well as on the language. German adds weekdays
    // directly ("alle 2 Wochen am Montag"), but sets ", jeweils" before a day of the month or
    // year. An hourly rule with "Hours" brings a third piece, the span from the first hour to the
    // last; without "Hours" no times are told.
    const std::tuple<Language, std::string_view, std::string_view> cases[] = {
        {Language::German, weekly, "alle 2 Wochen am Montag und Donnerstag"},
        {Language::German, R"("Repeat":"Hourly","Hours":["09:00:00","17:00:00"],"Days":["Saturday"])",
         "jede Stunde von 09:00 bis 17:00 am Samstag"},
        {Language::Hindi, weekly, "हर 2 हफ़्ते में सोमवार और गुरुवार को"},
        {Language::Hindi, R"("Repeat":"Hourly","Days":["Saturday"])", "हर घंटे शनिवार को"},
        {Language::German, monthly, "jeden Monat, jeweils am 10."},
        {Language::German, shifted, "jeden Monat, jeweils am Montag vor dem 2. Dienstag"},
        {Language::German, yearly, "jedes Jahr, jeweils am 10. März"},
        {Language::French, shifted, "tous les mois, le lundi précédant le 2e mardi"},
        {Language::French, yearly, "tous les ans, le 10 mars"},
        {Language::Spanish, monthly, "cada mes el día 10"},
        {Language::Spanish, shifted, "cada mes el lunes anterior al 2.º martes"},
        // Each day of a list takes its own article.
        {Language::Spanish, R"("Repeat":"Monthly","Nth":[2,"Tuesday"],"Also":[[4,"Tuesday"]])",
         "cada mes el 2.º martes y el 4.º martes"},
        {Language::Spanish, R"("Repeat":"Monthly","Nth":[1,"Day"],"Also":[[15,"Day"]])",
         "cada mes el día 1 y el día 15"},
        // Days that come back: Portuguese in the plural with the article of each, French each with its article.
        {Language::Portuguese, weekly, "a cada 2 semanas, às segundas e às quintas"},
        {Language::Portuguese, R"("Repeat":"Hourly","Hours":["09:00:00","17:00:00"],"Days":["Friday","Saturday"])",
         "a cada hora das 09:00 às 17:00, às sextas e aos sábados"},
        {Language::French, weekly, "toutes les 2 semaines, le lundi et le jeudi"},
        {Language::French, R"("Repeat":"Hourly","Days":["Saturday"])", "toutes les heures, le samedi"},
        // A list of weekdays names days that come back, not one day: "los días lunes y sábado", never "el lunes".
        {Language::Spanish, weekly, "cada 2 semanas los días lunes y jueves"},
        {Language::Spanish, R"("Repeat":"Hourly","Days":["Saturday"])", "cada hora los días sábado"},
        // Arabic names the days as one day, two (its dual) or more: "يوم", "يومي", "أيام".
        {Language::Arabic, weekly, "كل أسبوعين يومي الاثنين والخميس"},
        {Language::Arabic, R"("Repeat":"Weekly","Interval":2,"Days":["Friday"])", "كل أسبوعين يوم الجمعة"},
        {Language::Arabic, R"("Repeat":"Hourly","Days":["Saturday","Sunday"])", "كل ساعة يومي السبت والأحد"},
        {Language::Arabic, R"("Repeat":"Weekly","Days":["Monday","Thursday"])", "كل أسبوع يومي الاثنين والخميس"},
        // Japanese and Chinese tie the days to the weeks they come in, and name the days of an hourly repeat first.
        {Language::Japanese, weekly, "2週間ごとの月曜日と木曜日"},
        {Language::SimplifiedChinese, weekly, "每2周的星期一和星期四"},
        {Language::Japanese, R"("Repeat":"Hourly","Hours":["09:00:00","17:00:00"],"Days":["Saturday"])",
         "土曜日の09:00～17:00の間、毎時"},
        {Language::TraditionalChinese, R"("Repeat":"Hourly","Days":["Saturday","Sunday"])", "星期六和星期日每小時"},
        // Korean too says the days before the hours of each: "토요일 매시간", not "매시간 토요일".
        {Language::Korean, R"("Repeat":"Hourly","Hours":["09:00:00","17:00:00"],"Days":["Friday","Saturday"])",
         "금요일 및 토요일 09:00부터 17:00까지 매시간"},
    };
    for (const auto& [language, rule, sentence] : cases) {
        // The week's first day is fixed here too, so the order of a list such as Saturday and
        // Sunday doesn't hang on the language.
        const Conventions conventions(language, Weekday::Monday);
        EXPECT_EQ(repeat_sentence(item("2026-03-10", rule)), sentence);
    }
}

TEST(RepeatTexts, MakeTheOrdinalAndArticleAgreeWithTheDayTheyName)
{
    constexpr auto last_friday = R"("Repeat":"Monthly","Nth":[-1,"Friday"])";
    constexpr auto first_friday = R"("Repeat":"Monthly","Nth":[1,"Friday"])";
    constexpr auto third_sunday = R"("Repeat":"Monthly","Nth":[3,"Sunday"])";
    // A shift of 1 names the Saturday after the last Friday. The two days differ in gender in
    // Portuguese, so each word has to agree with its own day: "no sábado", but "a última
    // sexta-feira".
    constexpr auto after_last_friday = R"("Repeat":"Monthly","Nth":[-1,"Friday",1])";
    // Two days back from Monday goes past the start of the week, and the name has to wrap round to
    // Saturday.
    constexpr auto before_second_monday = R"("Repeat":"Monthly","Nth":[2,"Monday",-2])";
    // The month is the fourth value, so a shift of 0 has to be written out before it.
    constexpr auto in_may = R"("Repeat":"Yearly","Nth":[-1,"Friday",0,5])";
    constexpr auto last_day = R"("Repeat":"Monthly","Nth":[-1,"Day"])";
    // The two days differ in gender within one list: "no 1º domingo e na última quinta-feira". An
    // article chosen once for the whole list would be wrong for one of them.
    constexpr auto two_rules = R"("Repeat":"Monthly","Nth":[1,"Sunday"],"Also":[[-1,"Thursday"]])";
    // Friday is feminine in Arabic and in Portuguese, Sunday is masculine in both, and the rows
    // use these days to tell the forms apart. Spanish shortens its ordinal before the noun, so
    // "3.er domingo" stands beside "2.º martes". The tag and the sentence of a row are checked
    // from the same item, because a tag drops the article that the sentence needs.
    const std::tuple<Language, std::string_view, std::string_view, std::string_view> cases[] = {
        {Language::Arabic, last_friday, "الجمعة الأخيرة", "كل شهر في الجمعة الأخيرة"},
        {Language::Arabic, first_friday, "الجمعة الأولى", "كل شهر في الجمعة الأولى"},
        {Language::Arabic, third_sunday, "الأحد الثالث", "كل شهر في الأحد الثالث"},
        {Language::Arabic, after_last_friday, "السبت بعد الجمعة الأخيرة", "كل شهر في السبت بعد الجمعة الأخيرة"},
        {Language::Arabic, in_may, "الجمعة الأخيرة من مايو", "كل سنة في الجمعة الأخيرة من مايو"},
        {Language::Portuguese, last_friday, "Última sex", "todo mês, na última sexta-feira"},
        {Language::Portuguese, first_friday, "1ª sex", "todo mês, na 1ª sexta-feira"},
        {Language::Portuguese, third_sunday, "3º dom", "todo mês, no 3º domingo"},
        {Language::Portuguese, after_last_friday, "Sáb após última sex",
         "todo mês, no sábado após a última sexta-feira"},
        {Language::Portuguese, before_second_monday, "Sáb antes de 2ª seg",
         "todo mês, no sábado antes da 2ª segunda-feira"},
        {Language::Portuguese, two_rules, "1º dom, Última qui", "todo mês, no 1º domingo e na última quinta-feira"},
        {Language::Portuguese, in_may, "Última sex de mai", "todo ano, na última sexta-feira de maio"},
        {Language::German, last_friday, "Letzter Fr.", "jeden Monat, jeweils am letzten Freitag"},
        {Language::German, in_may, "Letzter Fr. im Mai", "jedes Jahr, jeweils am letzten Freitag im Mai"},
        {Language::German, last_day, "Letzter Tag", "jeden Monat, jeweils am letzten Tag"},
        // A "Werktag" may be a Saturday: the days from Monday to Friday are "Arbeitstage".
        {Language::German, R"("Repeat":"Monthly","Nth":[-1,"WorkDay"])", "Letzter Arbeitstag",
         "jeden Monat, jeweils am letzten Arbeitstag"},
        {Language::German, R"("Repeat":"Weekdays")", "Mo.–Fr.", "jeden Arbeitstag"},
        // Where the working week runs from Sunday to Thursday, "أيام العمل" would name other days.
        {Language::Arabic, R"("Repeat":"Weekdays")", "الاثنين–الجمعة", "من الاثنين إلى الجمعة"},
        {Language::French, last_friday, "Dernier ven.", "tous les mois, le dernier vendredi"},
        {Language::Spanish, last_friday, "Último vie", "cada mes el último viernes"},
        {Language::Spanish, third_sunday, "3.er dom", "cada mes el 3.er domingo"},
        // "Días laborables" and "कामकाजी दिन" take in Saturday where the week works so; "día hábil" does not.
        {Language::Spanish, R"("Repeat":"Monthly","Nth":[1,"WorkDay"])", "1.er día hábil",
         "cada mes el 1.er día hábil"},
        {Language::Spanish, R"("Repeat":"Weekdays")", "lun–vie", "de lunes a viernes"},
        {Language::Portuguese, R"("Repeat":"Weekdays")", "seg–sex", "de segunda a sexta"},
        {Language::Hindi, R"("Repeat":"Weekdays")", "सोम–शुक्र", "सोमवार से शुक्रवार"},
        {Language::Thai, in_may, "ศ.สุดท้ายของเดือนพ.ค.", "ทุกปี ในวันศุกร์สุดท้ายของเดือนพฤษภาคม"},
        // A Hindi sentence ends in "को", before which an ordinal and "का" take the oblique case; a tag names the day
        // alone, as a subject.
        {Language::Hindi, before_second_monday, "दूसरा सोमवार → पिछला शनि", "हर महीने, दूसरे सोमवार से पहले के शनिवार को"},
        {Language::Hindi, R"("Repeat":"Monthly","Nth":[2,"Tuesday"],"Also":[[4,"Tuesday"]])",
         "दूसरा मंगलवार, चौथा मंगलवार", "हर महीने, दूसरे मंगलवार और चौथे मंगलवार को"},
        {Language::Hindi, R"("Repeat":"Monthly","Nth":[1,"WorkDay"])", "पहला कार्यदिवस", "हर महीने, पहले कार्यदिवस को"},
        {Language::Hindi, in_may, "मई का आखिरी शुक्रवार", "हर साल, मई के आखिरी शुक्रवार को"},
        {Language::Hindi, R"("Repeat":"Monthly","Nth":[1,"Day"],"Also":[[15,"Day"]])", "1 तारीख, 15 तारीख",
         "हर महीने, 1 तारीख और 15 तारीख को"},
    };
    for (const auto& [language, rule, tag, sentence] : cases) {
        const Conventions conventions(language, Weekday::Monday);
        const auto monthly = item("2026-03-10", rule);
        EXPECT_EQ(repeat_tag(monthly), tag) << rule;
        EXPECT_EQ(repeat_sentence(monthly), sentence) << rule;
    }
}

TEST(RepeatTexts, ListTheirDaysAsTheLanguageJoinsAList)
{
    // With an interval of 1, English, German and Thai let the days stand for the period, while
    // Japanese and Arabic still say "every week" first. Monday to Wednesday would be a range in a
    // tag, but a sentence names each day. Japanese sets commas and joins just the last day with
    // "と"; Arabic repeats its "and" before each further day.
    const auto weekly = item("2026-03-10", R"("Repeat":"Weekly","Days":["Monday","Tuesday","Wednesday","Friday"])");
    const std::pair<Language, std::string_view> cases[] = {
        {Language::English, "every Monday, Tuesday, Wednesday and Friday"},
        {Language::German, "jeden Montag, Dienstag, Mittwoch und Freitag"},
        {Language::Japanese, "毎週 月曜日、火曜日、水曜日と金曜日"},
        {Language::Arabic, "كل أسبوع أيام الاثنين والثلاثاء والأربعاء والجمعة"},
        {Language::Thai, "ทุกวันจันทร์ วันอังคาร วันพุธ และวันศุกร์"},
    };
    for (const auto& [language, sentence] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(repeat_sentence(weekly), sentence) << language_code(language);
    }
}

TEST(RepeatTexts, WriteADayThatNoYearHasAsTheLanguageWritesADate)
{
    // A yearly day that no month of that name has is kept as written ("30 February"), in the language's order.
    const auto yearly = item("2026-03-10", R"("Repeat":"Yearly","Nth":[30,"Day",0,2])");
    // No calendar date can be made of 30 February, so the text has to be put together from the
    // number and the month's name. Going through a real date would move the day to the end of
    // February or into March, and the sentence would no longer say what the rule holds.
    const std::tuple<Language, std::string_view, std::string_view> cases[] = {
        {Language::English, "30 Feb", "every year on 30 February"},
        {Language::German, "30. Feb.", "jedes Jahr, jeweils am 30. Februar"},
        {Language::French, "30 févr.", "tous les ans, le 30 février"},
        {Language::Spanish, "30 feb", "cada año el 30 de febrero"},
        {Language::Japanese, "2月30日", "毎年 2月30日"},
        {Language::Korean, "2월 30일", "매년 2월 30일"},
        {Language::SimplifiedChinese, "2月30日", "每年 2月30日"},
        {Language::Thai, "30 ก.พ.", "ทุกปี ในวันที่ 30 กุมภาพันธ์"},
    };
    for (const auto& [language, tag, sentence] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(repeat_tag(yearly), tag) << language_code(language);
        EXPECT_EQ(repeat_sentence(yearly), sentence) << language_code(language);
    }
}

TEST(RepeatTexts, NameTheFirstOfAMonthAsTheLanguageDoes)
{
    // In French and Portuguese the first of a month has a form of its own, "1er" and "1º", and the
    // other days are plain numbers ("le 2", "dia 15"). The rule holds for a day of the month and
    // for a day of the year alike.
    constexpr auto monthly = R"("Repeat":"Monthly","Nth":[1,"Day"])";
    constexpr auto yearly = R"("Repeat":"Yearly","Nth":[1,"Day",0,3])";
    const std::tuple<Language, std::string_view, std::string_view, std::string_view> cases[] = {
        {Language::French, monthly, "le 1er", "tous les mois, le 1er"},
        {Language::French, yearly, "1er mars", "tous les ans, le 1er mars"},
        {Language::French, R"("Repeat":"Monthly","Nth":[2,"Day"])", "le 2", "tous les mois, le 2"},
        {Language::German, monthly, "am 1.", "jeden Monat, jeweils am 1."},
        {Language::Portuguese, monthly, "dia 1º", "todo mês, no dia 1º"},
        {Language::Portuguese, R"("Repeat":"Monthly","Nth":[1,"Day"],"Also":[[15,"Day"]])", "dia 1º, dia 15",
         "todo mês, no dia 1º e no dia 15"},
        // A day of the year takes its preposition in a sentence as a day of the month does.
        {Language::Portuguese, yearly, "1º de mar", "todo ano, no dia 1º de março"},
        {Language::Portuguese, R"("Repeat":"Yearly","Interval":2,"Nth":[1,"Day",0,3],"Also":[[15,"Day",0,6]])",
         "A cada 2 anos, 1º de mar, 15 de jun", "a cada 2 anos, no dia 1º de março e no dia 15 de junho"},
        {Language::English, monthly, "1st", "every month on day 1"},
    };
    // The end of a series is a date too and follows the same rule: 1 July is "1er juil." and 2
    // July is "2 juil.". The text begins with a comma, so it can be set right after the words for
    // the repeat.
    const Conventions french(Language::French);
    EXPECT_EQ(repeat_end_text(item("2026-03-01", R"("EndDate":"2026-07-01")"), Count::More),
              ", jusqu’au 1er juil. 2026");
    EXPECT_EQ(repeat_end_text(item("2026-03-01", R"("EndDate":"2026-07-02")"), Count::More), ", jusqu’au 2 juil. 2026");
    // The French object is still alive during this loop. Each pass builds its own on top of it,
    // and that one decides the language of the row.
    for (const auto& [language, rule, tag, sentence] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(repeat_tag(item("2026-03-01", rule)), tag) << rule;
        EXPECT_EQ(repeat_sentence(item("2026-03-01", rule)), sentence) << rule;
    }
}

TEST(RepeatTexts, TellHowASeriesEnds)
{
    // The second argument says how "Times" is read. Count::Total tells the whole number, so 3
    // gives "3 times". Count::More tells what is left after the present one, so 2 gives "1 more
    // time", in the singular, and 1 gives an empty text because nothing more follows.
    const auto end = [](std::string_view members, Count count) {
        return repeat_end_text(item("2026-03-10", members), count);
    };
    // When a rule has both an end date and a count, the date is told and the count is left out.
    EXPECT_EQ(end(R"("Times":3,"EndDate":"2027-03-05")", Count::More), ", until 5 Mar 2027");
    EXPECT_EQ(end(R"("Times":3)", Count::Total), ", 3 times");
    EXPECT_EQ(end(R"("Times":2)", Count::More), ", 1 more time");
    EXPECT_EQ(end(R"("Times":1)", Count::More), "");
}

TEST(Wording, OrdinalsFollowTheLanguage)
{
    // English goes by the last digit, so 21 is "21st", except that numbers ending in 11, 12 or 13
    // take "th", as 112 does. -1 stands for the last one. In French only 1 is special. Korean has
    // a word for the fifth and writes the sixth with a digit.
    const std::tuple<Language, int, std::string_view> cases[] = {
        {Language::English, 3, "3rd"},   {Language::English, 21, "21st"}, {Language::English, 112, "112th"},
        {Language::English, -1, "last"}, {Language::French, 1, "1er"},    {Language::French, 2, "2e"},
        {Language::Korean, 5, "다섯째"}, {Language::Korean, 6, "6번째"},
    };
    for (const auto& [language, number, text] : cases) {
        const Conventions conventions(language);
        EXPECT_EQ(ordinal(number), text);
    }
    // Standing alone beside a day, as in the form's "Which" menu, an ordinal agrees with that day's gender.
    const std::tuple<Language, core::Day, int, std::string_view> agreeing[] = {
        {Language::Arabic, core::Day::Friday, 1, "الأولى"},
        {Language::Arabic, core::Day::Friday, -1, "الأخيرة"},
        {Language::Arabic, core::Day::Saturday, -1, "الأخير"},
        {Language::Portuguese, core::Day::Friday, 2, "2ª"},
        {Language::Portuguese, core::Day::Friday, -1, "última"},
        {Language::Portuguese, core::Day::Sunday, -1, "último"},
        {Language::Portuguese, core::Day::WorkDay, 3, "3º"},
        {Language::French, core::Day::Monday, 1, "1er"},
        {Language::Spanish, core::Day::Sunday, 1, "1.º"},
        {Language::English, core::Day::Friday, -1, "last"},
    };
    for (const auto& [language, day, number, text] : agreeing) {
        const Conventions conventions(language);
        // The gender has to be passed in, because the day's name isn't part of this text. Spanish
        // gives "1.º" here and not "1.er", since the short form needs a noun after it. A working
        // day counts as masculine in Portuguese, hence "3º", although Friday takes "2ª".
        EXPECT_EQ(ordinal(number, day_gender(day)), text);
    }
    // "é" takes two bytes in UTF-8, so raising the first byte alone would not give "É". An empty
    // text comes back empty, with no first letter read.
    EXPECT_EQ(capitalize_first("été"), "Été");
    EXPECT_EQ(capitalize_first(""), "");
}

} // namespace
} // namespace tavix::labels
