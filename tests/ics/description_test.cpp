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
