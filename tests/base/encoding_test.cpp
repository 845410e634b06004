#include "base/base64.h"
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

TEST(Url, TheOriginIgnoresCaseCredentialsAndTheUsualPort)
{
    EXPECT_EQ(Url::parse("HTTPS://me@Example.org:443/a?b").value().origin(), "https://example.org");
    EXPECT_EQ(Url::parse("http://localhost:8080").value().origin(), "http://localhost:8080");
    for (const auto* wrong : {"example.org", "http://", "file:///etc/passwd", "http://a b/"})
        EXPECT_FALSE(Url::parse(wrong)) << wrong;
}

} // namespace
} // namespace tavix
