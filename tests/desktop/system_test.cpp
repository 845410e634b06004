/*
 * Tests the parts that meet the system and the web pages: addresses, autostart, the time zone,
 * content policies and the user's folders. Many cases feed in text that would change the meaning
 * of what it is put into, such as a command line, a policy or an HTML attribute, and check that it
 * is escaped or dropped. The zone and folder tests change the environment of the whole process, so
 * they can't run beside other threads that read it.
 */
#include "base/files.h"
#include "desktop/autostart.h"
#include "desktop/folders.h"
#include "desktop/page_files.h"
#include "desktop/system_session.h"
#include "desktop/web_address.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tavix::desktop {
namespace {

using test::must;
using testing::HasSubstr;

TEST(WebAddress, IsPlainHttpWithNothingThatCouldEndIt)
{
    // Letters beyond ASCII and shell characters such as `$(` are allowed.
    for (const auto* good : {"http://a", "https://example.com/ä?x=1&y=$(z)"})
        EXPECT_TRUE(is_web_address(good)) << good;
    // Besides plain spaces, the no-break and the ideographic space, a control character and a
    // quote are refused, as is a scheme in capitals.
    for (const auto* bad : {"", "https://", "HTTPS://a", " http://a", "file:///etc/passwd", "http://a b", "http://a\t",
                            "http://a\u00A0b", "http://a\u0090", "http://a\"b", "http://a\u3000"})
        EXPECT_FALSE(is_web_address(bad)) << bad;
}

TEST(Autostart, IsOnOnlyForThisProgramAndUntilTheUserTurnsItOff)
{
    const test::TempFolder folder;
    const auto file = folder / "autostart/com.pelko.tavix.desktop";
    // The path holds the characters that need escaping in an Exec line: quotes, a percent sign, a
    // dollar sign and a backslash.
    const Autostart autostart(folder / "autostart", R"(/my "apps"/100%/$x\tavix)");
    EXPECT_FALSE(autostart.is_enabled());

    must(autostart.set_enabled(true));
    const auto entry = must(files::read(file));
    // Two layers of escaping meet here. Quoting the argument turns a backslash into two, and the
    // entry's own string rules double these to four; a quote becomes `\"` and then `\\"`. A
    // percent sign is doubled, as it would begin a field code.
    EXPECT_THAT(entry, HasSubstr(R"(Exec="/my \\"apps\\"/100%%/\\$x\\\\tavix" --hidden)"));
    EXPECT_TRUE(autostart.is_enabled());
    // The entry exists but starts another program, so it doesn't count.
    EXPECT_FALSE(Autostart(folder / "autostart", "/another/tavix").is_enabled());

    // `Hidden=true` makes a desktop treat the entry as deleted. Turning autostart on again must
    // overcome it.
    must(files::write(file, entry + "Hidden=true\n"));
    EXPECT_FALSE(autostart.is_enabled());
    must(autostart.set_enabled(true));
    EXPECT_TRUE(autostart.is_enabled());
    must(autostart.set_enabled(false));
    EXPECT_FALSE(exists(file));
}

TEST(SystemZone, IsNamedByTheVariableOrByTheLinkThatItNames)
{
    const test::TempFolder folder;
    create_symlink("/usr/share/zoneinfo/Europe/Oslo", folder / "localtime");
    // A leading colon is dropped, a path is followed to the zone that its link names, and an empty
    // variable means UTC.
    const std::pair<std::string, std::string> cases[] = {
        {"Asia/Bangkok", "Asia/Bangkok"},
        {":America/Lima", "America/Lima"},
        {":" + (folder / "localtime").native(), "Europe/Oslo"},
        {"", "UTC"},
    };
    for (const auto& [variable, name] : cases) {
        setenv("TZ", variable.c_str(), 1);
        EXPECT_EQ(SystemSession().zone_name(), name);
    }
    unsetenv("TZ");
}

TEST(PagePolicy, NamesTheServerInEffectAndNothingThatItsAddressSmugglesIn)
{
    // The port stays, the path goes, and the same host is allowed for web sockets.
    EXPECT_THAT(content_security_policy("https://sync.example.com:8443/base"),
                HasSubstr("connect-src 'self' https://sync.example.com:8443 wss://sync.example.com:8443 "));
    // A semicolon would begin a directive of its own, so such an address counts as none.
    EXPECT_EQ(content_security_policy("https://a;script-src *"), content_security_policy(""));
}

TEST(CaptchaPolicy, RunsTheProviderOnlyInTheCaptchaDocumentInsideThePages)
{
    // The path is there to show that just the origin gets into the policy.
    const auto provider = "https://captcha.example.com/any/path";
    // The pages run their own scripts alone, and frame nothing but the captcha's document.
    EXPECT_THAT(content_security_policy(""), HasSubstr("script-src 'self'; "));
    EXPECT_THAT(content_security_policy(""), HasSubstr("frame-src tavix-captcha://localhost; "));

    const auto policy = captcha_policy(provider);
    for (const auto* directive : {"script-src 'self' https://captcha.example.com;",
                                  "frame-src https://captcha.example.com;", "frame-ancestors tavix://localhost"})
        EXPECT_THAT(policy, HasSubstr(directive));
    // A bad provider leaves its place empty, and with no origin left to frame, frames are
    // forbidden.
    EXPECT_THAT(captcha_policy("https://a;script-src *"), HasSubstr("script-src 'self' ;"));
    EXPECT_THAT(captcha_policy("https://a;script-src *"), HasSubstr("frame-src 'none';"));

    EXPECT_EQ(fill_in_provider(R"(<html data-provider="%provider%">)", provider),
              R"(<html data-provider="https://captcha.example.com">)");
    // The quote would end the attribute and add another one, so the value stays empty.
    EXPECT_EQ(fill_in_provider(R"(<html data-provider="%provider%">)", R"(https://a"onload="x)"),
              R"(<html data-provider="">)");

    // The refused addresses are near misses: another document, host or scheme, and a host that
    // merely begins with the provider's name.
    const std::pair<std::string_view, bool> frames[]{
        {"tavix-captcha://localhost/captcha.html?key=1", true},
        {"https://captcha.example.com/widget", true},
        {"about:blank", true},
        {"tavix-captcha://localhost/index.html", false},
        {"tavix-captcha://elsewhere/captcha.html", false},
        {"tavix://localhost/captcha.html", false},
        {"https://captcha.example.com.example.org/", false},
        {"http://captcha.example.com/", false},
    };
    for (const auto& [address, allowed] : frames)
        EXPECT_EQ(is_frame_address(address, provider), allowed) << address;
}

TEST(Folders, FollowTheVariablesThatNameAFolderAndNeverTheCurrentOne)
{
    // APPDATA goes before XDG_DATA_HOME, and the home folder comes last. An empty or relative
    // value is passed over, so `.` in APPDATA leads on to `/xdg`.
    const std::pair<std::vector<std::pair<const char*, const char*>>, std::string_view> cases[]{
        {{{"APPDATA", "/roaming"}, {"XDG_DATA_HOME", "/xdg"}}, "/roaming/com.pelko.tavix"},
        {{{"XDG_DATA_HOME", "/xdg"}}, "/xdg/com.pelko.tavix"},
        {{}, "/home/u/.local/share/com.pelko.tavix"},
        {{{"APPDATA", ""}, {"XDG_DATA_HOME", "data"}}, "/home/u/.local/share/com.pelko.tavix"},
        {{{"APPDATA", "."}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/com.pelko.tavix"},
    };
    const std::array names{"HOME", "APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"};
    // Copies the values, because the pointers from getenv may not outlast the changes below.
    std::vector<std::optional<std::string>> saved;
    for (const auto* name : names)
        saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);

    for (const auto& [variables, data] : cases) {
        // Clears all the names first, so that neither the user's environment nor the case before
        // has a say.
        for (const auto* name : names)
            unsetenv(name);
        setenv("HOME", "/home/u", 1);
        for (const auto& [name, value] : variables)
            setenv(name, value, 1);
        const auto folders = must(Folders::of_user());
        EXPECT_EQ(folders.data, data);
        EXPECT_EQ(folders.state, "/home/u/.local/state/com.pelko.tavix");
        EXPECT_EQ(folders.autostart, "/home/u/.config/autostart");
    }
    // A relative home counts as none: the user's own from the system, or no folders at all.
    setenv("HOME", "somewhere", 1);
    const auto homeless = Folders::of_user();
    // Without a usable HOME the folders must still be absolute; having none is right only if the
    // system has no entry for the user.
    EXPECT_TRUE(homeless ? homeless->data.is_absolute() : !getpwuid(getuid()));

    // Puts the variables back, and unsets those that were not set before. The index keeps step
    // with the order in which they were saved.
    for (std::size_t index = 0; const auto* name : names) {
        if (const auto& value = saved[index++])
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

} // namespace
} // namespace tavix::desktop
