#include "ics/description.h"

#include <gtest/gtest.h>

namespace tavix::ics {
namespace {

TEST(Description, TurnsKnownHtmlIntoPlainText)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<p>Hello <b>world</b></p><ul><li>one</li><li>two</li></ul>", "Hello world\n\n• one\n• two"},
        {"<br><br>a  <br/><br><br><br>b<br>", "a\n\nb"},
        {"<SPAN>Tom &amp; Jerry &amp;lt;</SPAN> <custom>x</custom> 1<2", "Tom & Jerry &lt; <custom>x</custom> 1<2"},
        {"a < b > c &amp;  \n\n\nd", "a < b > c &amp;  \n\n\nd"},
        {"<a HREF='X'> X </a>, <a href=\"Y>here</a>, <a href=Z id=1>there</a>, <a>plain</a></a>",
         " X , here (Y), there (Z), plain"},
        // Web editors write letters and punctuation as named or numbered references.
        {"<p>f&uuml;r M&auml;rz &ndash; it&rsquo;s &#8220;caf&#xE9;&#x201D; &euro;5&hellip; &#160;&Eacute;</p>",
         "f\u00fcr M\u00e4rz \u2013 it\u2019s \u201ccaf\u00e9\u201d \u20ac5\u2026  \u00c9"},
        // What names no character stays as written.
        {"<b>&#0; &#xD800; &#1114112; &#x; &bogus; &amp</b> &", "&#0; &#xD800; &#1114112; &#x; &bogus; &amp &"},
    };
    for (const auto& [html, plain] : cases)
        EXPECT_EQ(clean_description(html), plain);
}

TEST(Description, KeepsOnlyTheLinkOfAMeetingBlock)
{
    EXPECT_EQ(
        strip_meeting_block("Agenda\r\n-::~:~::-\nJoin: https://meet.google.com/abc\nDial 555\n -::~:~::- \nBye\n"),
        "Agenda\nJoin: https://meet.google.com/abc\nBye");
    EXPECT_EQ(strip_meeting_block("Agenda\n-::~:~::-\nDial 555\n"), "Agenda\n-::~:~::-\nDial 555\n");
}

} // namespace
} // namespace tavix::ics
