#include "base/civil_text.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "calendars/subscriptions.h"
#include "core/occurrences.h"
#include "ics/component.h"
#include "ics/reader.h"
#include "support/file_faults.h"
#include "support/http_proxy.h"
#include "support/items.h"
#include "support/rig.h"
#include "support/silent_port.h"
#include "support/web_server.h"

#include <gmock/gmock.h>

#include <future>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr core::CalendarId first{1};

/// A calendar with an event for each name, which is also its UID.
http::Response feed(std::initializer_list<std::string_view> names, std::string_view more = "")
{
    auto text = fmt::format("BEGIN:VCALENDAR\n{}\n", more);
    for (const auto name : names)
        text += fmt::format("BEGIN:VEVENT\nUID:{0}\nSUMMARY:{0}\nDTSTART:20260302T150000\nEND:VEVENT\n", name);
    text += "END:VCALENDAR\n";
    return {.status = 200, .headers = {{"etag", fmt::format("\"{}\"", std::hash<std::string>{}(text))}}, .body = text};
}

struct Subscriptions : testing::Test {
    calendars::Subscriptions& subscriptions() { return rig.context().subscriptions; }
    store::Calendar record() { return rig.store().lock_calendars().records().at(0); }
    bool has_no_calendar() { return rig.store().lock_calendars().records().empty(); }

    void subscribe_to(http::Response page)
    {
        server.serve("/secret.ics", std::move(page));
        must(subscriptions().subscribe(server.url("/secret.ics")));
    }

    Result<void> refresh_to(http::Response page)
    {
        server.serve("/secret.ics", std::move(page));
        return subscriptions().refresh(first);
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> found;
        for (const auto& entry : rig.store().lock_items())
            found.push_back(entry.item.title);
        return found;
    }

    Rig rig;
    WebServer server;
};

TEST_F(Subscriptions, ShowTheirEventsAgainAfterARestartWithoutTheNetwork)
{
    subscribe_to(feed({"a", "b"}, "X-WR-CALNAME:Team\nREFRESH-INTERVAL:PT90M"));
    EXPECT_THAT(rig.take_event_names(), ElementsAre("changed", "calendars"));
    EXPECT_THAT(server.take_requests(), ElementsAre(ContainsRegex(R"(User-Agent: Tavix/[0-9.]+ \(Linux\))")));
    EXPECT_TRUE(rig.store().local_changes().take());

    rig.advance(1h);
    rig.restart();
    EXPECT_THAT(titles(), ElementsAre("a", "b"));
    EXPECT_THAT(server.take_requests(), IsEmpty());
    EXPECT_EQ(record().name, "Team");
    EXPECT_EQ(record().every, 90);
    EXPECT_EQ(rig.store().lock_items().entries().at(0).item.alerted, at("2026-03-02T12:00"));
}

TEST_F(Subscriptions, AreKeptOnlyAfterAGoodFirstFetch)
{
    server.serve("/page", "<html>");
    server.serve("/json", R"({"error":"no such calendar"})");
    server.serve("/cut", {.status = 200, .headers = {{"content-length", "900"}}, .body = "BEGIN:VCALENDAR\n"});
    server.serve("/huge", "BEGIN:VCALENDAR\n" + std::string(ics::max_calendar_bytes, 'x'));
    std::string crowded = "BEGIN:VCALENDAR\n";
    for (std::size_t number = 0; number <= ics::max_calendar_times; ++number)
        crowded += fmt::format("BEGIN:VEVENT\nUID:{}\nDTSTART:20260302T150000\nEND:VEVENT\n", number);
    server.serve("/crowded", crowded + "END:VCALENDAR\n");
    server.serve("/unasked", {.status = 304});
    server.serve("/half", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20260302T150000\nEND:VEVENT\nBEGIN:VEV");
    server.serve("/shown", "<html><body>No BEGIN:VCALENDAR here: sign in to see this calendar.</body></html>");
    server.serve("/error", "Error: could not write BEGIN:VCALENDAR for that calendar\n");
    server.serve("/marked", "\xEF\xBB\xBF\r\n<!DOCTYPE html>\n<html><body>Sign in</body></html>");
    const std::pair<std::string, std::string> cases[] = {
        {"HTTPS://example.org", "Give the calendar's address, starting with https://, http:// or webcal://."},
        {server.url("/gone"), "Couldn't subscribe: the server answered 404 Not Found."},
        {server.url("/page"),
         "Couldn't subscribe: that address gave a web page, not a calendar (.ics), perhaps a network's page that asks "
         "you to sign in."},
        {server.url("/json"), "Couldn't subscribe: that address doesn't give a calendar (.ics)."},
        {server.url("/cut", "webcal"), "Couldn't subscribe: the calendar came cut short."},
        {server.url("/huge"), "Couldn't subscribe: that calendar is too large to read."},
        {server.url("/crowded"), "Couldn't subscribe: that calendar is too large to read."},
        {server.url("/unasked"), "Couldn't subscribe: the server answered 304 Not Modified."},
        {server.url("/half"), "Couldn't subscribe: the calendar came cut short."},
        // Pages and errors that speak of a calendar are none.
        {server.url("/shown"),
         "Couldn't subscribe: that address gave a web page, not a calendar (.ics), perhaps a network's page that asks "
         "you to sign in."},
        {server.url("/error"), "Couldn't subscribe: that address doesn't give a calendar (.ics)."},
        {server.url("/marked"),
         "Couldn't subscribe: that address gave a web page, not a calendar (.ics), perhaps a network's page that asks "
         "you to sign in."},
        // A server that speaks no TLS was reached all the same.
        {server.url("/page", "webcals"),
         "Couldn't subscribe: couldn't make a secure connection with " + server.url("/page", "https") + "."},
    };
    for (const auto& [url, error] : cases)
        EXPECT_EQ(error_of(subscriptions().subscribe(url)), error);
    // A server that took the request and hung up on it was reached all the same.
    for (const bool reset : {true, false}) {
        const SilentPort port(16);
        const auto hangs_up = port.hang_up_after_each_request(reset);
        EXPECT_EQ(error_of(subscriptions().subscribe(port.url("/team.ics"))),
                  "Couldn't subscribe: the connection to " + port.url("/team.ics") + " broke off before its answer.")
            << reset;
    }
    rig.restart();
    EXPECT_TRUE(has_no_calendar());
}

TEST_F(Subscriptions, NameTheServersAnswerInTheWordsOfTheLanguage)
{
    // HTTP's phrases are English: another language words those that calendars' servers give most, or the number
    // stands alone.
    const struct {
        std::string language;
        int status;
        std::string_view error;
    } cases[] = {
        {"en", 404, "Couldn't subscribe: the server answered 404 Not Found."},
        {"en", 418, "Couldn't subscribe: the server answered 418 I'm a teapot."},
        {"en", 599, "Couldn't subscribe: the server answered 599."},
        {"de", 404, "Abonnieren fehlgeschlagen: Der Server antwortete mit 404 Nicht gefunden."},
        {"de", 503, "Abonnieren fehlgeschlagen: Der Server antwortete mit 503 Dienst nicht verfügbar."},
        {"de", 418, "Abonnieren fehlgeschlagen: Der Server antwortete mit 418."},
        {"fr", 410, "Abonnement impossible\u00a0: le serveur a répondu 410 N’existe plus."},
        {"ja", 403, "登録できませんでした：サーバーが403（アクセス禁止）を返しました。"},
        {"hi", 401, "सदस्यता नहीं ली जा सकी: सर्वर ने 401 (अनधिकृत) जवाब दिया।"},
    };
    for (const auto& [language, status, error] : cases) {
        SCOPED_TRACE(error);
        must(rig.call("set_language", json::Object{{"language", language}}));
        server.serve("/refused", {.status = status});
        EXPECT_EQ(error_of(subscriptions().subscribe(server.url("/refused"))), error);
    }
}

TEST_F(Subscriptions, TryWebcalWithoutTlsButNeverAfterABadCertificateOrAnAnswer)
{
    WebServer forged(WebServer::Tls::SelfSigned);
    forged.serve("/a", feed({"a"}));
    EXPECT_THAT(error_of(subscriptions().subscribe(forged.url("/a", "webcal"))),
                HasSubstr("couldn't verify the certificate of https://"));
    EXPECT_THAT(forged.take_requests(), IsEmpty());
    {
        // A server that answered over TLS speaks it, however its answer failed.
        const TrustOnly trust(forged);
        forged.serve("/away", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
        forged.serve("/round", {.status = 302, .headers = {{"Location", forged.url("/round", "https")}}});
        for (const auto* path : {"/away", "/round"}) {
            EXPECT_THAT(error_of(subscriptions().subscribe(forged.url(path, "webcal"))), HasSubstr("sent Tavix"));
            EXPECT_THAT(forged.take_requests(), IsEmpty()) << path;
        }
    }

    // Nor with a password, which would then go in the clear.
    server.serve("/a", feed({"a"}));
    EXPECT_THAT(error_of(subscriptions().subscribe(fmt::format("webcal://ann:secret@127.0.0.1:{}/a", server.port()))),
                HasSubstr("couldn't make a secure connection with https://ann@127.0.0.1:"));
    EXPECT_THAT(server.take_requests(), IsEmpty());

    must(subscriptions().subscribe(" " + server.url("/a", "webcal")));
    EXPECT_EQ(record().name, fmt::format("127.0.0.1:{}", server.port()));
    EXPECT_EQ(error_of(subscriptions().subscribe(server.url("/a", "https"))),
              "You're subscribed to that calendar already.");

    // A proxy's refusal to open the way over TLS is no answer of the server's.
    const HttpProxy strict("", "ConnectPort 1\n");
    must(rig.store().change_settings([&](store::Settings& settings) { settings.proxy = strict.address(); }));
    server.serve("/b", feed({"b"}));
    must(subscriptions().subscribe(server.url("/b", "webcal")));
}

TEST_F(Subscriptions, TakeNoCalendarTwiceUnderAnotherSpellingOfItsAddress)
{
    const auto port = server.port();
    server.serve("/a.ics", feed({"a"}));
    must(subscriptions().subscribe(fmt::format("http://localhost:{}/a.ics", port)));
    for (const auto& spelling : {
             fmt::format("http://LocalHost:{}/a.ics", port),
             fmt::format("http://localhost:{}/a.ics#today", port),
             fmt::format("http://localhost:{}/x/../a.ics", port),
             fmt::format("webcal://localhost:{}/a.ics", port),
         })
        EXPECT_EQ(error_of(subscriptions().subscribe(spelling)), "You're subscribed to that calendar already.")
            << spelling;

    // Another path, query or user name may well give another calendar.
    for (const auto& other : {"/A.ics", "/a.ics?week=2", "/b/a.ics"}) {
        server.serve(other, feed({"b"}));
        must(subscriptions().subscribe(fmt::format("http://localhost:{}{}", port, other)));
    }
    must(subscriptions().subscribe(fmt::format("http://ann@localhost:{}/a.ics", port)));
    EXPECT_EQ(rig.store().lock_calendars().records().size(), 5);
}

TEST_F(Subscriptions, TakeAnAddressMovedForGoodForTheOneItMovedTo)
{
    const auto moved = [&](int status, std::string_view to) {
        return http::Response{.status = status, .headers = {{"Location", server.url(to)}}};
    };
    for (const auto* path : {"/new.ics", "/b.ics", "/c.ics", "/d.ics"})
        server.serve(path, feed({path}));
    server.serve("/old.ics", moved(301, "/older.ics"));
    server.serve("/older.ics", moved(308, "/new.ics"));
    server.serve("/to-b", moved(308, "/b.ics"));
    server.serve("/for-now", moved(302, "/c.ics"));
    server.serve("/for-good-then-now", moved(301, "/for-now-to-d"));
    server.serve("/for-now-to-d", moved(307, "/d.ics"));

    // Kept and shown as it was typed, which other devices fetch too.
    must(subscriptions().subscribe(server.url("/old.ics")));
    EXPECT_EQ(record().url, server.url("/old.ics"));
    rig.restart();
    EXPECT_EQ(error_of(subscriptions().subscribe(server.url("/new.ics", "webcal"))),
              "You're subscribed to that calendar already.");

    // Either way round.
    must(subscriptions().subscribe(server.url("/b.ics")));
    EXPECT_EQ(error_of(subscriptions().subscribe(server.url("/to-b"))), "You're subscribed to that calendar already.");

    // A redirect for now may go elsewhere next time: its address is another calendar.
    for (const auto* path : {"/for-now", "/c.ics", "/for-good-then-now", "/d.ics"})
        must(subscriptions().subscribe(server.url(path)));
    EXPECT_EQ(rig.store().lock_calendars().records().size(), 6);
    EXPECT_THAT(titles(), ElementsAre("/new.ics", "/b.ics", "/c.ics", "/c.ics", "/d.ics", "/d.ics"));

    // Once the old address gives the calendar itself, the new one is another again.
    server.serve("/old.ics", feed({"/new.ics", "more"}));
    must(subscriptions().refresh(first));
    must(subscriptions().subscribe(server.url("/new.ics")));
}

TEST_F(Subscriptions, TakeAnAddressAsABrowserShowsIt)
{
    server.serve("/My%20caf%c3%a9.ics", feed({"a"}));
    must(subscriptions().subscribe(server.url("/My café.ics")));
    // An international host, also where the PC's language isn't one of UTF-8, as here.
    must(subscriptions().subscribe(fmt::format("http://ann@BÜCHER.localhost:{}/My café.ics", server.port())));
    EXPECT_EQ(rig.store().lock_calendars().records().at(1).name, fmt::format("BÜCHER.localhost:{}", server.port()));
}

TEST_F(Subscriptions, DecodeTheCharsetThatTheServerNames)
{
    // Without one, what is not UTF-8 is read as Latin-1, which is what most such feeds are in.
    auto page = feed({"Caf\xE9 \x80", "\xE1\xE2\xE3"});
    subscribe_to(page);
    EXPECT_THAT(titles(), ElementsAre("Café €", "áâã"));
    page.headers = {{"content-type", "text/calendar; Charset=\"iso-8859-7\""}};
    must(refresh_to(page));
    EXPECT_THAT(titles(), ElementsAre("Caf\u03B9 \u0080", "αβγ"));
    // ICU names some charsets whose tables it lacks: such a text is read as without a name, not as nothing.
    page.headers = {{"content-type", "text/calendar; charset=iso-8859-16"}};
    must(refresh_to(page));
    EXPECT_THAT(titles(), ElementsAre("Café €", "áâã"));

    // Servers name a charset for every text by default, and UTF-16 may come without its byte-order mark.
    must(refresh_to({.status = 200, .headers = page.headers, .body = feed({"Café"}).body}));
    EXPECT_THAT(titles(), ElementsAre("Café"));
    const auto wide = [](std::string_view ascii, bool little_end) {
        std::string bytes;
        for (const char c : ascii)
            bytes += little_end ? std::string{c, '\0'} : std::string{'\0', c};
        return bytes;
    };
    for (const auto& charset : {"", "; charset=utf-16"}) {
        for (const bool little_end : {true, false}) {
            const auto title = little_end ? "little" : "big";
            must(refresh_to({.status = 200,
                             .headers = {{"content-type", fmt::format("text/calendar{}", charset)}},
                             .body = wide(feed({title}).body, little_end)}));
            EXPECT_THAT(titles(), ElementsAre(title)) << charset;
        }
    }
}

TEST_F(Subscriptions, DecodeTheLettersOfTheCharsetThatExtendsTheOneTheServerNames)
{
    // Servers send these charsets under the names of older ones that they extend, as browsers read them.
    struct Case {
        std::string_view charset;
        std::string_view title;
        std::string_view expected;
    };
    const Case cases[] = {
        {"gb2312", "\x95\x72\xE9\x67\xB8\xEE\xA4\xCE\xCA\xDA\x98\x49", "時間割の授業"},
        {"GBK", "\xBB\xE1\xD2\xE9\x94\x39\xFC\x36", "会议😀"},
        {"euc-kr", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF\x20\xC8\xB8\xC0\xC7", "똠방각하 회의"},
        {"iso-8859-9", "\x54\x6F\x70\x6C\x61\x6E\x74\xFD\x20\x96\x20\x93\x45\x6B\x69\x6D\x94", "Toplantı – “Ekim”"},
        {"iso-8859-11", "\xBB\xC3\xD0\xAA\xD8\xC1\x85", "ประชุม…"},
        {"\"x-gbk\"", "\xBB\xE1\xD2\xE9", "会议"},
        {"GB_2312-80; name=a.ics", "\xBB\xE1\xD2\xE9", "会议"},
        {"ks_c_5601-1987", "\x8C\x63\xB9\xE6", "똠방"},
        {"latin5 ", "\xFD\xF0 \x96", "ığ –"},
    };
    subscribe_to(feed({"a"}));
    for (const auto& [charset, title, expected] : cases) {
        auto page = feed({std::string(title)});
        page.headers = {{"content-type", fmt::format("text/calendar; charset={}", charset)}};
        must(refresh_to(page));
        EXPECT_THAT(titles(), ElementsAre(std::string(expected))) << charset;
    }
}

TEST_F(Subscriptions, JoinACharacterThatAFoldSplits)
{
    // Also where the server names a charset of its own for every text, as many do.
    const http::Response page{
        .status = 200,
        .body = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Caf\xC3\r\n \xA9 \xF0\x9F\r\n\t\x8D\xB0\r\n"
                "DTSTART:20260302T150000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"};
    subscribe_to(page);
    EXPECT_THAT(titles(), ElementsAre("Café 🍰"));
    for (const auto* charset : {"iso-8859-1", "windows-1252"}) {
        auto named = page;
        named.headers = {{"content-type", fmt::format("text/calendar; charset={}", charset)}};
        named.body = text::replace_all(page.body, "Caf", charset);
        must(refresh_to(named));
        EXPECT_THAT(titles(), ElementsAre(fmt::format("{}é 🍰", charset)));
    }
}

TEST_F(Subscriptions, ReadACalendarWrittenInLowerCaseAgainAfterARestart)
{
    subscribe_to({.status = 200,
                  .body = "begin:vcalendar\nbegin:vevent\nuid:a\nsummary:a\ndtstart:20260302T150000\nend:vevent\n"
                          "end:vcalendar\n"});
    rig.restart();
    EXPECT_THAT(titles(), ElementsAre("a"));
}

TEST_F(Subscriptions, KeepTheirEventsWhenARefreshFailsAndTryAgainSooner)
{
    subscribe_to(feed({"a"}));
    const auto before = record();
    rig.advance(59min);
    server.serve("/secret.ics", {.status = 599});
    subscriptions().refresh_due();
    EXPECT_EQ(record(), before);

    rig.advance(1min);
    subscriptions().refresh_due();
    EXPECT_EQ(record().error, "the server answered 599");
    EXPECT_EQ(record().synced, before.synced);
    EXPECT_THAT(titles(), ElementsAre("a"));

    server.serve("/secret.ics", feed({"a"}));
    rig.advance(15min);
    subscriptions().refresh_due();
    EXPECT_THAT(server.take_requests().back(), HasSubstr("If-None-Match"));
    EXPECT_EQ(record().error, std::nullopt);
    EXPECT_EQ(record().synced, "2026-03-02T13:15:00");

    // A file served while it was being written.
    auto half = feed({"a", "b"});
    half.body.resize(half.body.find("UID:b"));
    EXPECT_EQ(error_of(refresh_to(half)), "the calendar came cut short");
    EXPECT_THAT(titles(), ElementsAre("a"));

    // A site that shows the file's text in a page of its own, in place of the file.
    std::string shown = "<!DOCTYPE html>\n<table>";
    const auto file = feed({"a"}).body;
    for (const auto line : text::lines(file))
        shown += fmt::format("<tr><td>{}</td></tr>", line);
    EXPECT_THAT(error_of(refresh_to({.status = 200, .body = shown + "</table>\n"})),
                HasSubstr("that address gave a web page, not a calendar (.ics)"));
    EXPECT_THAT(titles(), ElementsAre("a"));
    // A script that warns before its calendar still gives it.
    auto warned = feed({"b"});
    warned.body = "<br />\n<b>Warning</b>: Undefined index on line 12<br />\n" + warned.body;
    must(refresh_to(warned));
    EXPECT_THAT(titles(), ElementsAre("b"));
    // So do the marks and blanks before a first line that a file joined to another, or indented, has.
    for (const std::string_view lead :
         {"\xEF\xBB\xBF  ", "\xEF\xBB\xBF\xEF\xBB\xBF", "\n \xEF\xBB\xBF\xEF\xBB\xBF\t"}) {
        auto marked = feed({"c"});
        marked.body.insert(0, lead);
        EXPECT_TRUE(refresh_to(marked)) << lead;
        EXPECT_THAT(titles(), ElementsAre("c")) << lead;
        must(refresh_to(warned));
    }
}

TEST_F(Subscriptions, LeaveACalendarThatIsBeingFetchedToThatFetch)
{
    subscribe_to(feed({"a"}));
    const SilentPort slow(16);
    {
        auto calendars = rig.store().lock_calendars();
        calendars.records().at(0).url = slow.url("/secret.ics");
        calendars.records().at(0).tried.reset();
    }
    auto by_hand = std::async(std::launch::async, [&] { return subscriptions().refresh(first); });
    const int asked = slow.next_connection(5s);
    ASSERT_NE(asked, -1);

    // The timed round comes while the server is slow to answer.
    auto round = std::async(std::launch::async, [&] { subscriptions().refresh_due(); });
    const int asked_again = slow.next_connection(500ms);
    EXPECT_EQ(asked_again, -1);
    for (const int connection : {asked, asked_again})
        ::close(connection);
    round.get();
    EXPECT_THAT(error_of(by_hand.get()), HasSubstr("broke off before its answer"));
    EXPECT_THAT(titles(), ElementsAre("a"));
}

TEST_F(Subscriptions, ComeDueAgainWhenThePcsClockGoesBack)
{
    subscribe_to(feed({"a"}));
    server.take_requests();
    // Ten and a half hours back, as the clock of a PC taken from Kolkata to New York reads.
    rig.set_now("2026-03-02T01:30:00");
    subscriptions().refresh_due();
    EXPECT_THAT(server.take_requests(), testing::SizeIs(1));
    EXPECT_EQ(record().tried, "2026-03-02T01:30:00");

    rig.advance(59min);
    subscriptions().refresh_due();
    EXPECT_THAT(server.take_requests(), IsEmpty());
}

TEST_F(Subscriptions, KeepASnoozedAlertWhenTheFeedChanges)
{
    subscribe_to(feed({"a", "twin", "twin", "gone"}));
    std::vector<ItemNumber> numbers;
    for (auto& entry : rig.store().lock_items()) {
        entry.item.status = core::Status::Snoozed;
        entry.item.snooze_until = at("2026-03-02T14:00");
        numbers.push_back(entry.number);
    }

    must(refresh_to(feed({"a", "twin", "twin", "gone"}, "X-CHANGED:1")));
    EXPECT_EQ(rig.item(numbers[1]).status, core::Status::Snoozed) << "the same events are left alone";

    rig.advance(1h);
    must(refresh_to(feed({"new", "twin", "a"})));
    EXPECT_EQ(rig.item(numbers[0]).title, "a");
    EXPECT_EQ(rig.item(numbers[0]).status, core::Status::Snoozed);
    EXPECT_EQ(rig.item(numbers[0]).snooze_until, at("2026-03-02T14:00"));
    EXPECT_EQ(rig.store().lock_items().entries().at(1).item.status, core::Status::Snoozed)
        << "a UID written twice is one event";
    EXPECT_EQ(record().alerted,
              (std::map<std::string, std::string>{
                  {"a", "2026-03-02T12:00:00"}, {"new", "2026-03-02T13:00:00"}, {"twin", "2026-03-02T12:00:00"}}));

    // Put on Kolkata's clock, five and a half hours ahead of the PC's, the snooze ends at the same moment.
    must(refresh_to({.status = 200,
                     .body =
                         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART;TZID=Asia/Kolkata:20260302T203000\nEND:VEVENT\n"
                         "END:VCALENDAR\n"}));
    EXPECT_EQ(rig.item(numbers[0]).snooze_until, at("2026-03-02T19:30"));
    EXPECT_EQ(record().alerted, (std::map<std::string, std::string>{{"a", "2026-03-02T17:30:00"}}));
}

TEST_F(Subscriptions, KeepASnoozedAlertWhenTheFeedGivesItsEventsNewUidsAtEachFetch)
{
    const auto page = [](std::string_view uids) {
        std::string text = "BEGIN:VCALENDAR\n";
        for (const auto& [uid, title] : {std::pair{uids[0], "a"}, std::pair{uids[1], "b"}, std::pair{uids[2], "b"}})
            text += fmt::format("BEGIN:VEVENT\nUID:{}\nSUMMARY:{}\nDTSTART:20260302T150000\nEND:VEVENT\n", uid, title);
        return http::Response{.status = 200, .body = text + "END:VCALENDAR\n"};
    };
    subscribe_to(page("123"));
    for (auto& entry : rig.store().lock_items()) {
        entry.item.status = core::Status::Snoozed;
        entry.item.snooze_until = at("2026-03-02T14:00");
    }
    rig.advance(30min);
    must(refresh_to(page("456")));
    EXPECT_EQ(record().alerted,
              (std::map<std::string, std::string>{
                  {"4", "2026-03-02T12:00:00"}, {"5", "2026-03-02T12:30:00"}, {"6", "2026-03-02T12:30:00"}}));
    const auto items = rig.store().lock_items();
    const auto& events = items.entries();
    EXPECT_EQ(events.at(0).item.status, core::Status::Snoozed);
    EXPECT_EQ(events.at(0).item.snooze_until, at("2026-03-02T14:00"));
    EXPECT_EQ(events.at(0).number, ItemNumber(1));
    EXPECT_EQ(events.at(1).item.status, core::Status::Pending) << "two events alike are told apart by UID alone";
}

TEST_F(Subscriptions, ShowEachOccurrenceOfASeriesWrittenInSeveralRevisionsOnce)
{
    const auto revisions = [](std::string_view more) {
        std::string text = fmt::format("BEGIN:VCALENDAR\n{}\n", more);
        for (const auto* revision : {"SEQUENCE:1|DTSTART:20260302T150000", "SEQUENCE:0|DTSTART:20260302T140000",
                                     "RECURRENCE-ID:20260309T150000|DTSTART:20260310T090000"}) {
            text += fmt::format("BEGIN:VEVENT\nUID:s\nSUMMARY:s\n{}\nRRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n",
                                text::replace_all(revision, "|", "\n"));
        }
        return http::Response{.status = 200, .body = text + "END:VCALENDAR\n"};
    };
    subscribe_to(revisions(""));
    must(refresh_to(revisions("X-CHANGED:1")));
    must(refresh_to(revisions("X-CHANGED:2")));

    std::vector<std::string> starts;
    for (const auto& entry : rig.store().lock_items()) {
        core::Occurrences walk(entry.item, entry.item.due);
        for (auto start = walk.next(); start; start = walk.next())
            starts.push_back(iso_date_time(*start));
    }
    EXPECT_THAT(starts, ElementsAre("2026-03-02T15:00:00", "2026-03-16T15:00:00", "2026-03-10T09:00:00"));
}

TEST_F(Subscriptions, FollowAFeedAsItsOccurrencesMoveAndAreCancelledAndAsItsSeriesIsCut)
{
    const auto event = [](std::string_view lines) {
        return fmt::format("BEGIN:VEVENT\nUID:club\nSUMMARY:Club\n{}\nEND:VEVENT\n",
                           text::replace_all(lines, "|", "\n"));
    };
    const auto series = [&](std::string_view sequence, std::string_view end) {
        return event(
            fmt::format("SEQUENCE:{}|DTSTART;TZID=Europe/Berlin:20260302T190000|RRULE:FREQ=WEEKLY;{}", sequence, end));
    };
    const auto moved = event("SEQUENCE:1|RECURRENCE-ID;TZID=Europe/Berlin:20260316T190000|"
                             "DTSTART;TZID=Europe/Berlin:20260317T200000");
    const auto cancelled = event("SEQUENCE:1|RECURRENCE-ID;TZID=Europe/Berlin:20260323T190000|"
                                 "DTSTART;TZID=Europe/Berlin:20260323T190000|STATUS:CANCELLED");
    // Sent to cancel one occurrence, without a STATUS, and joined to the file.
    const auto cancel = "END:VCALENDAR\nBEGIN:VCALENDAR\nMETHOD:CANCEL\n" +
                        event("SEQUENCE:3|RECURRENCE-ID;TZID=Europe/Berlin:20260309T190000|"
                              "DTSTART;TZID=Europe/Berlin:20260309T190000");
    const auto page = [](const std::string& events) {
        return http::Response{.status = 200, .body = "BEGIN:VCALENDAR\n" + events + "END:VCALENDAR\n"};
    };
    const auto starts = [&] {
        std::vector<std::string> found;
        for (const auto& entry : rig.store().lock_items()) {
            core::Occurrences walk(entry.item, entry.item.due);
            for (auto start = walk.next(); start; start = walk.next())
                found.push_back(iso_date_time(zones::utc_clock(*zones::zone_to_utc(*entry.item.zone, *start))));
        }
        std::ranges::sort(found);
        return found;
    };

    subscribe_to(page(series("0", "COUNT=6")));
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-09T18:00:00", "2026-03-16T18:00:00",
                                      "2026-03-23T18:00:00", "2026-03-30T17:00:00", "2026-04-06T17:00:00"));
    must(refresh_to(page(series("0", "COUNT=6") + moved)));
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-09T18:00:00", "2026-03-17T19:00:00",
                                      "2026-03-23T18:00:00", "2026-03-30T17:00:00", "2026-04-06T17:00:00"));
    must(refresh_to(page(series("0", "COUNT=6") + moved + cancelled)));
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-09T18:00:00", "2026-03-17T19:00:00",
                                      "2026-03-30T17:00:00", "2026-04-06T17:00:00"));
    must(refresh_to(page(series("2", "UNTIL=20260331T000000Z") + moved + cancelled)));
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-09T18:00:00", "2026-03-17T19:00:00",
                                      "2026-03-30T17:00:00"));
    must(refresh_to(page(series("2", "UNTIL=20260331T000000Z") + moved + cancelled + cancel)));
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-17T19:00:00", "2026-03-30T17:00:00"));

    rig.restart();
    EXPECT_THAT(starts(), ElementsAre("2026-03-02T18:00:00", "2026-03-17T19:00:00", "2026-03-30T17:00:00"));
}

TEST_F(Subscriptions, UseValidatorsOnlyWithAGoodCachedCopy)
{
    subscribe_to(feed({"a"}));
    must(files::write(rig.store().cache_path(first), ""));
    rig.restart();
    EXPECT_EQ(error_of(refresh_to({.status = 304})), "the server answered 304 Not Modified");
    must(refresh_to(feed({"a"})));
    EXPECT_THAT(titles(), ElementsAre("a"));

    const Unwritable fault(rig.store().cache_path(first));
    must(refresh_to(feed({"b"})));
    EXPECT_EQ(record().etag, std::nullopt);
    rig.restart();
    must(subscriptions().refresh(first));
    EXPECT_THAT(titles(), ElementsAre("b"));
}

// A copy that the disk or another program damaged shows what it still holds, but no longer vouches for the calendar:
// the server, asked without validators, sends it whole again rather than "not modified" for good.
TEST_F(Subscriptions, FetchACalendarWholeAgainWhoseCachedCopyWasDamaged)
{
    subscribe_to(feed({"a", "b", "c"}));
    const auto whole = must(files::read(rig.store().cache_path(first)));
    const auto middle = whole.find("UID:b");
    const std::pair<std::string_view, std::string> damaged[]{
        {"cut short", whole.substr(0, middle)},
        {"a run of zeros", std::string(whole).replace(middle, 20, std::string(20, '\0'))},
        // A block of another file written where one of the copy belonged: it still ends as a calendar does.
        {"a block of other text", std::string(whole).replace(middle, 20, "lorem ipsum dolor si")},
        {"a letter changed", std::string(whole).replace(middle + 4, 1, "x")},
    };
    for (const auto& [damage, bytes] : damaged) {
        must(files::replace(rig.store().cache_path(first), bytes));
        rig.restart();
        EXPECT_THAT(titles(), testing::Contains("a")) << damage;
        std::ignore = server.take_requests();
        must(refresh_to(feed({"a", "b", "c"})));
        EXPECT_THAT(server.take_requests(), ElementsAre(Not(HasSubstr("If-None-Match")))) << damage;
        EXPECT_THAT(titles(), ElementsAre("a", "b", "c")) << damage;
    }
}

TEST_F(Subscriptions, AnswerAFailedSave)
{
    subscribe_to(feed({"a"}));
    const Unwritable fault(rig.store().calendars_path());
    for (const auto& outcome : {subscriptions().subscribe(server.url("/other")), subscriptions().refresh(first),
                                subscriptions().set_listed(first, false), subscriptions().set_color(first, "sky"),
                                subscriptions().unsubscribe(first)})
        EXPECT_THAT(error_of(outcome), HasSubstr("calendars.json"));
}

TEST_F(Subscriptions, LogNoAddress)
{
    std::string lines;
    must(log::start({.listener = [&](std::string_view line) { lines += line; }}));
    subscribe_to(feed({"a"}));
    EXPECT_EQ(error_of(subscriptions().subscribe("https://ann:secret@127.0.0.1:1?a")),
              "Couldn't subscribe: couldn't reach https://ann@127.0.0.1:1?a.");
    EXPECT_FALSE(subscriptions().subscribe("https://ann:secret@127.0.0.1:1?secret"));
    must(log::start({}));
    EXPECT_THAT(lines, HasSubstr("calendar 2 (127.0.0.1:1): couldn't reach"));
    EXPECT_THAT(lines, Not(HasSubstr("secret")));
}

TEST_F(Subscriptions, GoThroughTheProxyInSettingsWithItsPassword)
{
    const HttpProxy proxy("ann pw-1");

    const auto use_proxy = [&](const std::string& address, const std::string& password) {
        must(rig.store().change_settings([&](store::Settings& settings) {
            settings.proxy = address;
            settings.proxy_user = "ann";
            settings.proxy_password = password;
        }));
    };
    use_proxy(proxy.address(), "pw-1");
    subscribe_to(feed({"a"}));
    EXPECT_THAT(server.take_requests(), ElementsAre(HasSubstr("tinyproxy")));

    use_proxy("HTTP://" + proxy.address(), "wrong");
    EXPECT_THAT(error_of(subscriptions().refresh(first)), HasSubstr("the server answered 40"));
    use_proxy("socks5://127.0.0.1:1080", "");
    EXPECT_EQ(error_of(subscriptions().refresh(first)), "the proxy in Settings isn't one Tavix can use");

    must(rig.store().change_settings([](store::Settings& settings) { settings.proxy_off = true; }));
    must(subscriptions().refresh(first));
    EXPECT_THAT(server.take_requests(), ElementsAre(Not(HasSubstr("tinyproxy"))));
}

TEST_F(Subscriptions, SayWhatStandsInTheWayOfAFetchAndKeepTheirEvents)
{
    const HttpProxy open;
    const HttpProxy guarded("ann pw-1");
    const HttpProxy strict("", "ConnectPort 1\n");
    const WebServer forged(WebServer::Tls::SelfSigned);
    subscribe_to(feed({"a"}));
    const auto kept = record();
    // A network's sign-in page, at once or after a redirect.
    server.serve("/portal", {.status = 200, .body = "\r\n<!DOCTYPE html><html><body>Accept the terms</body></html>"});
    server.serve("/to-portal", {.status = 302, .headers = {{"Location", server.url("/portal")}}});
    server.serve("/walled", {.status = 511, .body = "<html>Sign in</html>"});
    // A site that sends every request on to where it came from.
    server.serve("/here", {.status = 302, .headers = {{"Location", server.url("/there")}}});
    server.serve("/there", {.status = 301, .headers = {{"Location", server.url("/here")}}});
    // A site that sends Tavix to a file of this PC, or to another program's address.
    server.serve("/to-file", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
    server.serve("/to-ftp", {.status = 301, .headers = {{"Location", "ftp://127.0.0.1/a.ics"}}});
    const auto not_web = [&](std::string_view path) {
        return server.url(path) + " sent Tavix on to an address that isn't http or https";
    };
    const auto page = "that address gave a web page, not a calendar (.ics), perhaps a network's page that asks you to "
                      "sign in";
    const auto certificate = fmt::format(
        "couldn't verify the certificate of {}: it may be out of date, self-signed or for another name, or something "
        "on the network may stand in its place",
        forged.url("/a", "https"));
    const struct {
        std::string url;
        std::optional<std::string> proxy;
        std::optional<std::string> user;
        std::string error;
    } cases[] = {
        {server.url("/secret.ics"), "127.0.0.1:1", {}, "couldn't reach the proxy in Settings"},
        {server.url("/secret.ics", "webcal"), "nowhere.invalid:3128", {}, "couldn't reach the proxy in Settings"},
        {server.url("/secret.ics"), guarded.address(), {}, "the proxy in Settings asks for a user name and password"},
        {forged.url("/a", "https"), guarded.address(), {}, "the proxy in Settings asks for a user name and password"},
        {forged.url("/a", "https"), guarded.address(), "ann",
         "the proxy in Settings refused its user name and password"},
        {forged.url("/a", "https"),
         strict.address(),
         {},
         "the proxy in Settings refused to let Tavix through to " + forged.url("/a", "https")},
        {forged.url("/a", "https"), {}, {}, certificate},
        {forged.url("/a", "webcal"), open.address(), {}, certificate},
        {server.url("/portal"), {}, {}, page},
        {server.url("/to-portal"), open.address(), {}, page},
        {server.url("/walled"), {}, {}, page},
        {server.url("/here"), {}, {}, server.url("/here") + " sent Tavix from address to address without end"},
        {server.url("/here"),
         open.address(),
         {},
         server.url("/here") + " sent Tavix from address to address without end"},
        {server.url("/to-file"), {}, {}, not_web("/to-file")},
        {server.url("/to-ftp"), {}, {}, not_web("/to-ftp")},
        {server.url("/to-file"), open.address(), {}, not_web("/to-file")},
    };
    for (const auto& [url, proxy, user, error] : cases) {
        SCOPED_TRACE(fmt::format("{} through {} as {}", url, proxy.value_or("-"), user.value_or("-")));
        must(rig.store().change_settings([&](store::Settings& settings) {
            settings.proxy = proxy;
            settings.proxy_user = user;
            settings.proxy_password = "wrong";
        }));
        rig.store().lock_calendars().records().at(0).url = url;
        EXPECT_EQ(error_of(subscriptions().refresh(first)), error);
        EXPECT_THAT(titles(), ElementsAre("a"));
        EXPECT_EQ(record().synced, kept.synced);
    }
    {
        // From an authority trusted here, but out of date by this PC's clock; webcal tries no plain http after it.
        WebServer expired(WebServer::Tls::OutOfDate);
        const TrustOnly trust(expired);
        expired.serve("/a", feed({"b"}));
        rig.store().lock_calendars().records().at(0).url = expired.url("/a", "webcal");
        EXPECT_EQ(error_of(subscriptions().refresh(first)),
                  "couldn't verify the certificate of " + expired.url("/a", "https") +
                      ": by this PC's clock it is out of date or not yet valid, so check the PC's date and time");
        EXPECT_THAT(titles(), ElementsAre("a"));
    }
    // Once the proxy in Settings is mended, they are fetched again at once, not a quarter of an hour later.
    rig.store().lock_calendars().records().at(0).url = server.url("/secret.ics");
    server.take_requests();
    must(rig.call("set_proxy", R"({"proxy":""})"));
    EXPECT_TRUE(rig.store().wake_calendars().take());
    subscriptions().refresh_due();
    EXPECT_EQ(record().error, std::nullopt);
    subscriptions().refresh_due();
    EXPECT_THAT(server.take_requests(), testing::SizeIs(1));

    rig.store().lock_calendars().records().at(0).url = server.url("/walled");
    must(rig.call("set_language", R"({"language":"de"})"));
    EXPECT_EQ(error_of(subscriptions().refresh(first)),
              "diese Adresse lieferte eine Webseite statt eines Kalenders (.ics), vielleicht die Seite eines "
              "Netzwerks, bei dem du dich anmelden sollst");
}

} // namespace
} // namespace tavix::test
