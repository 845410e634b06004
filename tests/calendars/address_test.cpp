#include "calendars/address.h"

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

TEST(Address, GivesOneCalendarHoweverItsAddressIsWritten)
{
    // As people bring an address: from mail, a chat, a web calendar's share button, another device.
    const std::pair<std::string_view, std::string_view> same[] = {
        {"https://example.com/a.ics", "  https://EXAMPLE.com/a.ics\t"},
        {"https://example.com/a.ics", "https://example.com:443/a.ics"},
        {"http://example.com/a.ics", "http://example.com:80/a.ics"},
        {"https://example.com/a.ics", "webcal://example.com:443/a.ics"},
        {"http://example.com/a.ics", "webcal://example.com/a.ics"},
        {"https://example.com/a.ics", "webcals://Example.com/a.ics"},
        {"https://example.com", "https://example.com/"},
        {"https://example.com/a.ics", "https://example.com/a.ics#today"},
        {"https://example.com/~ann/a.ics", "https://example.com/%7Eann/a.ics"},
        {"https://example.com/~ann/a.ics", "https://example.com/%7eann/%61.ics"},
        {"https://example.com/a%2fb.ics", "https://example.com/a%2Fb.ics"},
        {"https://example.com/a.ics?who=%7Eann", "https://example.com/a.ics?who=~ann"},
        {"https://example.com/café.ics", "https://example.com/caf%C3%A9.ics"},
        {"https://example.com/café.ics", "https://example.com/caf%c3%a9.ics"},
        {"https://example.com/my cal.ics", "https://example.com/my%20cal.ics"},
        {"https://bücher.example/a.ics", "https://xn--bcher-kva.example/a.ics"},
        {"https://BÜCHER.example/a.ics", "webcal://xn--bcher-kva.example/a.ics"},
        {"https://ann@example.com/a.ics", "https://ann:secret@example.com/a.ics"},
    };
    for (const auto& [typed, other] : same) {
        EXPECT_TRUE(calendars::same_calendar(typed, other)) << typed << " against " << other;
        EXPECT_TRUE(calendars::same_calendar(other, typed)) << other << " against " << typed;
    }

    // What a server may well answer otherwise: the URL standard keeps each of these apart.
    const std::pair<std::string_view, std::string_view> others[] = {
        {"https://example.com/a.ics?a=1&b=2", "https://example.com/a.ics?b=2&a=1"},
        {"https://example.com/cal", "https://example.com/cal/"},
        {"https://example.com/a.ics", "http://example.com/a.ics"},
        {"http://example.com/a.ics", "webcals://example.com/a.ics"},
        {"https://example.com/a%2Fb.ics", "https://example.com/a/b.ics"},
        {"https://example.com/a.ics", "https://example.com/A.ics"},
        {"https://example.com/a.ics", "https://example.com:8443/a.ics"},
        {"https://example.com/a.ics", "https://ann@example.com/a.ics"},
        {"https://example.com/a.ics", "HTTPS://example.com/a.ics"},
    };
    for (const auto& [typed, other] : others) {
        EXPECT_FALSE(calendars::same_calendar(typed, other)) << typed << " against " << other;
        EXPECT_FALSE(calendars::same_calendar(other, typed)) << other << " against " << typed;
    }
}

} // namespace
} // namespace tavix::test
