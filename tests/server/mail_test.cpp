#include "labels/translate.h"
#include "server_rig.h"
#include "support/paths.h"

#include <re2/re2.h>

#include <array>
#include <cstdio>
#include <memory>

// The server's mails, as a mail reader other than ours reads them.

namespace tavix::server {
namespace {

class Mails : public ServerRig {
protected:
    /// The subject and the text of the one mail sent, as Python's classic mail parser reads them.
    json::Value read_back()
    {
        std::vector<files::Path> sent;
        for (const auto& entry : std::filesystem::directory_iterator(mail))
            sent.push_back(entry.path());
        EXPECT_EQ(sent.size(), 1U);
        const auto command = fmt::format("/usr/bin/python3 '{}' '{}'", test::test_file("server/read_mail.py").string(),
                                         sent.at(0).string());
        const std::unique_ptr<FILE, decltype(&pclose)> reader(popen(command.c_str(), "r"), pclose);
        std::string output;
        std::array<char, 4096> buffer{};
        while (reader && std::fgets(buffer.data(), buffer.size(), reader.get()) != nullptr)
            output += buffer.data();
        std::filesystem::remove(sent.at(0));
        return value(output);
    }

    files::Path mail = made(folder.path() / "mail");
    Service mailing{{.data = folder.path() / "mailing", .mail = mail, .public_url = "http://localhost:1"}, clock};

private:
    static files::Path made(files::Path folder)
    {
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(Mails, ReadTheSameInEveryMailReaderInEveryLanguage)
{
    // A subject of many characters of several bytes each is cut into encoded words between characters.
    clock.set(from_unix_ms(1'804'078'923'456));
    for (const auto* code : {"en", "de", "fr", "ar", "hi", "th", "ja", "zh-TW"}) {
        SCOPED_TRACE(code);
        const auto email = fmt::format("{}@example.org", code);
        const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
        const json::Object body{{"email", email}, {"key", verifier("right")}, {"keys", keys}, {"lang", code}};
        const auto response =
            mailing.handle({.path = "/api/signup", .body = json::to_text(json::Value(body))}).response;
        ASSERT_EQ(response.status, Status::Ok) << response.body;

        const auto read = read_back();
        std::string typed;
        ASSERT_TRUE(RE2::PartialMatch(read["text"].text(), R"((\d{3} ?\d{3}))", &typed)) << read["text"].text();
        labels::set_current_language(language_from_code(code).value());
        EXPECT_EQ(read["subject"].text(), labels::trf("Your Tavix code: {0}", typed));
        // A mail reader shows when it was sent, on the reader's own clock.
        EXPECT_EQ(read["date"].text(), "Wed, 03 Mar 2027 13:02:03 +0000");
        EXPECT_EQ(read["sent"].as_int(), std::optional<std::int64_t>(1'804'078'923'000));
        EXPECT_EQ(read["text"].text(),
                  labels::trf("Type this code in Tavix to finish making your account: {0}\n\nIt works for 10 minutes. "
                              "If you didn't ask for it, someone typed your email by mistake: you can ignore this "
                              "email.",
                              typed) +
                      "\n");
    }
    labels::set_current_language(Language::English);
}

TEST_F(Mails, GoToTheOneAddressTypedWhateverItHolds)
{
    // Commas, colons and brackets make lists, groups and comments of a header's addresses: a local part that holds
    // them is quoted, and a domain cannot be, so it gets no mail.
    struct Case {
        std::string_view typed;
        std::string_view to; ///< Empty when no mail goes.
    };
    for (const auto& [typed, to] : {
             Case{"ann.b+tavix@example.org", "ann.b+tavix@example.org"},
             Case{"x,victim@example.org", R"("x,victim"@example.org)"},
             Case{"(note)victim@example.org", R"("(note)victim"@example.org)"},
             Case{"group:victim@example.org", R"("group:victim"@example.org)"},
             Case{"<victim@example.org", R"("<victim"@example.org)"},
             Case{R"(a"b\c@example.org)", R"("a\"b\\c"@example.org)"},
             // Typed quoted, a local part is the mailbox that the quotes name, quoted again only if it must be.
             Case{R"("john..doe"@example.org)", R"("john..doe"@example.org)"},
             Case{R"("Cleo"@example.org)", "cleo@example.org"},
             Case{R"("d\"e"@example.org)", R"("d\"e"@example.org)"},
             Case{"ann@example.org,bob", ""},
             Case{"ann@example.org;", ""},
             Case{"ann@(x)example.org", ""},
         }) {
        SCOPED_TRACE(typed);
        const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
        const json::Object body{{"email", std::string(typed)}, {"key", verifier("right")}, {"keys", keys}};
        const auto response =
            mailing.handle({.path = "/api/signup", .body = json::to_text(json::Value(body))}).response;
        if (to.empty()) {
            EXPECT_EQ(response.status, Status::BadRequest) << response.body;
            EXPECT_TRUE(std::filesystem::is_empty(mail));
            continue;
        }
        ASSERT_EQ(response.status, Status::Ok) << response.body;
        const auto read = read_back();
        ASSERT_TRUE(read["to"].as_array());
        EXPECT_EQ(read["to"].as_array()->size(), 1U);
        EXPECT_EQ(read["to"].as_array()->at(0).text(), to);
    }
}

TEST_F(Mails, TakeAnAddressTypedWithQuotesAsTheSameAccount)
{
    // Otherwise each way of quoting one mailbox would be an account of its own, mailed five codes an hour.
    const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
    for (const auto* typed : {"flo@example.org", R"("flo"@example.org)", R"("\f\l\o"@example.org)"}) {
        SCOPED_TRACE(typed);
        const json::Object body{{"email", typed}, {"key", verifier("right")}, {"keys", keys}};
        const auto response =
            mailing.handle({.path = "/api/signup", .body = json::to_text(json::Value(body))}).response;
        if (std::string_view(typed) == "flo@example.org") {
            ASSERT_EQ(response.status, Status::Ok) << response.body;
            read_back();
        } else {
            EXPECT_EQ(response.status, Status::TooOften) << response.body; // the same address's pause of a minute
        }
    }
}

// A flood of asks for reset codes at made-up addresses leaves tens of thousands of mails that were only written each
// minute. Thrown away all at once, 60,000 of them kept every request waiting for most of a second, and for several
// seconds while the flood went on: they go a few at a time, and the mails to send stay.
TEST_F(Mails, ThrowAwayWhatWasOnlyWrittenAFewAtATime)
{
    const auto ask = [&](std::string_view email) {
        const json::Object body{{"email", email}};
        return mailing.handle({.path = "/api/resetcode", .body = json::to_text(json::Value(body))}).response.status;
    };
    const auto files = [&] { return std::distance(std::filesystem::directory_iterator(mail), {}); };
    const auto keys = value(R"({"kid":"kid","wrapped":"w","rwrapped":"r","recovery":"proof"})");
    const json::Object sign_up{{"email", "ann@example.org"}, {"key", verifier("right")}, {"keys", keys}};
    ASSERT_EQ(mailing.handle({.path = "/api/signup", .body = json::to_text(json::Value(sign_up))}).response.status,
              Status::Ok);
    constexpr int made_up = 12;
    for (int asked = 0; asked < made_up; ++asked)
        ASSERT_EQ(ask(fmt::format("nobody{}@example.org", asked)), Status::Ok);
    ASSERT_EQ(files(), 1 + made_up);

    constexpr std::size_t a_step = 5;
    EXPECT_TRUE(mailing.sweep_rehearsals(a_step));
    EXPECT_GE(files(), 1 + made_up - static_cast<int>(a_step));
    int steps = 1;
    while (mailing.sweep_rehearsals(a_step) && steps < 2 * made_up)
        ++steps;
    EXPECT_EQ(files(), 1) << "only the mail to send stays";

    // One written after a sweep ended goes with the next.
    ASSERT_EQ(ask("nobody@example.net"), Status::Ok);
    while (mailing.sweep_rehearsals(a_step) && steps < 4 * made_up)
        ++steps;
    EXPECT_EQ(files(), 1);
    read_back();
}

} // namespace
} // namespace tavix::server
