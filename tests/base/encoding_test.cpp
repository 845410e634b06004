#include "base/base64.h"
#include "base/charsets.h"
#include "base/crypto.h"
#include "base/text.h"
#include "base/url.h"
#include "base/utf8.h"

#include <gmock/gmock.h>

namespace tavix {
namespace {

using ::testing::ElementsAre;

TEST(Base64, EachByteStringHasOneText)
{
    const std::pair<std::string, std::string> pairs[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"\xFB\xFF\xFE", "+//+"}};
    for (const auto& [bytes, text] : pairs) {
        EXPECT_EQ(base64::encode(bytes), text);
        EXPECT_EQ(base64::decode(text), bytes);
        EXPECT_EQ(base64::decode_url(base64::encode_url(bytes)), bytes);
    }
    for (const auto* text : {"Zg", "Zg=", "Zh==", "Z===", "Zg==Zg==", "Zm 8", "-__-"})
        EXPECT_FALSE(base64::decode(text)) << text;
}

TEST(Sealing, OpensOnlyWithItsKeyAndUnchanged)
{
    const auto key = crypto::Key::random();
    auto sealed = key.seal("Dentist");

    EXPECT_EQ(key.open(sealed), "Dentist");
    EXPECT_EQ(key.open(key.seal("")), "");
    EXPECT_NE(key.seal("Dentist"), sealed);
    EXPECT_FALSE(crypto::Key::random().open(sealed));
    EXPECT_FALSE(key.open(sealed.substr(0, 27)));
    sealed[14] ^= 1;
    EXPECT_FALSE(key.open(sealed));
}

TEST(Utf8, FindsAndRepairsIllFormedBytes)
{
    EXPECT_EQ(utf8::first_fault("twelve bytes ก\xED\xA0\x80"), 16);
    EXPECT_EQ(utf8::repaired("a\xE0\xB8 \xFFก"), "a\uFFFD \uFFFDก");
    // Latin-1 text among UTF-8, even where its bytes begin a character that they do not end.
    EXPECT_EQ(utf8::repaired_as_windows_1252("Caf\xE9 \x80\x81\x9F \xC3\xA9 G\xF6\x93 \xE9\x85"),
              "Café €\u0081Ÿ é Gö“ é…");
    EXPECT_EQ(utf8::prefix("กข😀ค", 3), "กข😀");
}

TEST(Charsets, ReadANameAsBrowsersDo)
{
    // Each name as the web gives it, which ICU's own table reads as another charset or not at all: GB 2312's names
    // stand for GBK, and the web reads GBK and the ISO names of Latin-1, Turkish and Thai in the charsets that extend
    // them. Names are read whatever their case and the blanks around them.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"gb_2312-80", "\xBB\xE1\xD2\xE9\x94\x39\xFC\x36", "会议😀"},
        {"Chinese", "\xBB\xE1\xD2\xE9", "会议"},
        {"iso-ir-58", "\xBB\xE1\xD2\xE9", "会议"},
        {"csISO58GB231280", "\xBB\xE1\xD2\xE9", "会议"},
        {"x-gbk", "\xBB\xE1\xD2\xE9", "会议"},
        {" csGB2312\t", "\xBB\xE1\xD2\xE9", "会议"},
        {"ks_c_5601-1987", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF", "똠방각하"},
        {"csEUCKR", "\x8C\x63\xB9\xE6", "똠방"},
        {"latin5", "\xFD\xF0 \x96", "ığ –"},
        {"x-cp1254", "\xFD\xF0 \x96", "ığ –"},
        {"TIS-620", "\xBB\xC3\xD0\xAA\xD8\xC1\x85", "ประชุม…"},
        {"dos-874", "\xBB\xC3\xD0\xAA\xD8\xC1\x85", "ประชุม…"},
        {"us-ascii", "Caf\xE9 \x80", "Café €"},
        {"x-cp1252", "Caf\xE9 \x80", "Café €"},
        {"x-cp1251", "\xC2\xF1\xF2\xF0\xE5\xF7\xE0", "Встреча"},
        {"koi", "\xF7\xD3\xD4\xD2\xC5\xDE\xC1", "Встреча"},
        {"cn-big5", "\xB6\x7D\xB7\x7C", "開會"},
        {"x-x-big5", "\xB6\x7D\xB7\x7C", "開會"},
        {"visual", "\xF9\xEC\xE5\xED", "שלום"},
        {"x-mac-ukrainian", "\xA2\xE0\xED\xEE\xEA", "Ґанок"},
        {"Shift_JIS", "\x89\xEF\x8B\x63", "会議"},
    };
    for (const auto& [name, bytes, text] : cases)
        EXPECT_EQ(charsets::decoded(bytes, name), text) << name;
    // UTF-8's own name, one that no charset has (a path too), and one whose converter this ICU lacks leave the bytes to
    // the caller.
    for (const auto* name : {"UTF-8", "utf8", "X-UNKNOWN", "", "/tmp/ibm-943", "iso-8859-16"})
        EXPECT_EQ(charsets::decoded("Caf\xE9", name), std::nullopt) << name;
}

TEST(Text, KnowsUnicodeSpaceAndCase)
{
    EXPECT_EQ(text::trim("\u3000\t ก ข\u00A0\n"), "ก ข");
    EXPECT_THAT(text::words(" a\u2003b  ก"), ElementsAre("a", "b", "ก"));
    EXPECT_THAT(text::lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
    EXPECT_EQ(text::upper("straße"), "STRASSE");
    EXPECT_EQ(text::to_number<std::uint8_t>("+255"), 255);
    for (const auto* wrong : {"256", "-1", "+", "", "1 ", "+-1"})
        EXPECT_FALSE(text::to_number<std::uint8_t>(wrong)) << wrong;
}

TEST(Text, StatesItsDirectionWhereADesktopWouldLayItOutTheOtherWay)
{
    // A window's title or a tray's tooltip runs the way of its first letter, looked for inside isolates too.
    constexpr std::string_view rlm = "\u200F", lrm = "\u200E";
    struct Case {
        std::string_view text;
        bool right_to_left;
        std::string_view stated; ///< The mark put before it, if any.
    };
    for (const auto& [text, right_to_left, stated] : {
             Case{"إعدادات Tavix", true, ""},
             Case{"Tavix - غير المنجَز: 12", true, rlm},
             Case{"\u2068Pay rent\u2069، السبت 09:00", true, rlm},
             Case{"09:00", true, rlm},
             Case{"\u200F\u2068Pay rent\u2069", true, ""},
             Case{"Tea, Tue 10 Mar", false, ""},
             Case{"\u2068שרה\u2069, Tue 10 Mar", false, lrm},
             // An embedding or an override runs the line its way, as the first letter would.
             Case{"\u202BPay rent\u202C, Tue 10 Mar", false, lrm},
             Case{"\u2068\u202EPay\u202C\u2069, Tue 10 Mar", false, lrm},
             Case{"\u202Aשרה\u202C، السبت", true, rlm},
             Case{"\u202Dשרה\u202C, Tue 10 Mar", false, ""},
             Case{"", true, ""},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text::stating_direction(text, right_to_left), std::string(stated) + std::string(text));
    }
}

TEST(Url, TheOriginIgnoresCaseCredentialsAndTheUsualPort)
{
    EXPECT_EQ(Url::parse("HTTPS://me@Example.org:443/a?b").value().origin(), "https://example.org");
    EXPECT_EQ(Url::parse("http://localhost:8080").value().origin(), "http://localhost:8080");
    for (const auto* wrong : {"example.org", "http://", "file:///etc/passwd", "http://a b/"})
        EXPECT_FALSE(Url::parse(wrong)) << wrong;
}

} // namespace
} // namespace tavix
