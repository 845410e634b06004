#include "calendars/address.h"

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

TEST(Address, GivesOneCalendarHoweverItsAddressIsWritten)
{
    struct Case {
        std::string_view typed, other;
        bool same;
    };
    const Case cases[] = {
        // As people bring an address: from mail, a chat, a web calendar's share button, another device.
        {"https://example.com/a.ics", "  https://EXAMPLE.com/a.ics\t", true},
        {"https://example.com/a.ics", "https://example.com:443/a.ics", true},
        {"http://example.com/a.ics", "http://example.com:80/a.ics", true},
        {"https://example.com/a.ics", "webcal://example.com:443/a.ics", true},
        {"http://example.com/a.ics", "webcal://example.com/a.ics", true},
        {"https://example.com/a.ics", "webcals://Example.com/a.ics", true},
        {"https://example.com", "https://example.com/", true},
        {"https://example.com/a.ics", "https://example.com/a.ics#today", true},
        {"https://example.com/~ann/a.ics", "https://example.com/%7Eann/a.ics", true},
        {"https://example.com/~ann/a.ics", "https://example.com/%7eann/%61.ics", true},
        {"https://example.com/a%2fb.ics", "https://example.com/a%2Fb.ics", true},
        {"https://example.com/a.ics?who=%7Eann", "https://example.com/a.ics?who=~ann", true},
        {"https://example.com/café.ics", "https://example.com/caf%C3%A9.ics", true},
        {"https://example.com/café.ics", "https://example.com/caf%c3%a9.ics", true},
        {"https://example.com/my cal.ics", "https://example.com/my%20cal.ics", true},
        {"https://bücher.example/a.ics", "https://xn--bcher-kva.example/a.ics", true},
        {"https://BÜCHER.example/a.ics", "webcal://xn--bcher-kva.example/a.ics", true},
        {"https://ann@example.com/a.ics", "https://ann:secret@example.com/a.ics", true},
        // What a server may well answer otherwise: the URL standard keeps each of these apart.
        {"https://example.com/a.ics?a=1&b=2", "https://example.com/a.ics?b=2&a=1", false},
        {"https://example.com/cal", "https://example.com/cal/", false},
        {"https://example.com/a.ics", "http://example.com/a.ics", false},
        {"http://example.com/a.ics", "webcals://example.com/a.ics", false},
        {"https://example.com/a%2Fb.ics", "https://example.com/a/b.ics", false},
        {"https://example.com/a.ics", "https://example.com/A.ics", false},
        {"https://example.com/a.ics", "https://example.com:8443/a.ics", false},
        {"https://example.com/a.ics", "https://ann@example.com/a.ics", false},
        {"https://example.com/a.ics", "HTTPS://example.com/a.ics", false},
    };
    for (const auto& [typed, other, same] : cases) {
        EXPECT_EQ(calendars::same_calendar(typed, other), same) << typed << " against " << other;
        EXPECT_EQ(calendars::same_calendar(other, typed), same) << other << " against " << typed;
    }
}

} // namespace
} // namespace tavix::test
