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

TEST(Description, ReadsTheHtmlThatMailAndOfficeProgramsWriteAsABrowserShowsIt)
{
    const std::pair<std::string, std::string> cases[] = {
        // A whole document, with a style sheet, office programs' own tags and a comment.
        {"<html><head><meta charset=\"utf-8\"><title>Invite</title><style>p {margin:0}</style></head>"
         "<body><!-- Converted from text/rtf format --><div class=WordSection1><p class=MsoNormal>Hi team,"
         "<o:p></o:p></p><p>&nbsp;<o:p></o:p></p><p>Ask <mailto:ann@example.com>.</p></div></body></html>",
         "Hi team,\n\nAsk <mailto:ann@example.com>."},
        {"<table><thead><tr><th>When</th><th>Where</th></tr></thead><tbody><tr><td>Monday</td><td>Room 4</td>"
         "</tr></tbody></table>",
         "When Where\nMonday Room 4"},
        // Closing tags that HTML lets a writer leave out, and the line breaks of the HTML's own lines.
        {"<p>One<p>Two<ul><li>a<li>b</ul>", "One\nTwo\n• a\n• b"},
        {"<ul><li><p>One</p></li><li><div>Two</div></li></ul><div><div>A</div></div><div>B</div>",
         "• One\n• Two\nA\nB"},
        {"<p>Sincerely,<br>\r\n  Ann</p>\n<ul>\n  <li>x</li>\n  <li>y</li>\n</ul>", "Sincerely,\nAnn\n\n• x\n• y"},
        {"<h4>Four</h4><blockquote>Quoted</blockquote><hr><pre>a\nb</pre><p>End</p>", "Four\nQuoted\n\na\nb\nEnd"},
        // A link's text that says its target already; one that names another address keeps its target.
        {"<a href=\"mailto:ann@example.com\">ann@example.com</a> <a href=\"https://example.com/\">"
         "https://example.com</a> <a href=\"https://other.example/\">https://example.com/</a>",
         "ann@example.com https://example.com https://example.com/ (https://other.example/)"},
        // A comment that ends where it opens, as browsers read "<!-->" and "<!--->", hides nothing after it.
        {"<p>a</p><!--->b<!-->c<!-- d -->e", "a\nbce"},
        // Without a tag that calendar services write, nothing is taken for HTML.
        {"<html><custom>x</custom><!-- y --></html>", "<html><custom>x</custom><!-- y --></html>"},
    };
    for (const auto& [html, plain] : cases)
        EXPECT_EQ(clean_description(html), plain) << html;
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
