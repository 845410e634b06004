#include "calendars/download.h"

#include "base/text.h"
#include "base/utf8.h"
#include "calendars/address.h"
#include "calendars/answer_text.h"
#include "calendars/http_client.h"
#include "ics/component.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::calendars {
namespace {

using Failure = http::Failure;

constexpr int network_sign_in_needed = 511;

constexpr std::chrono::seconds timeout{30};
constexpr int not_modified = 304;

http::Request request_for(std::string_view url, const Validators& known)
{
    // People copy addresses as a browser shows them, blanks and all.
    http::Request request{.url = with_ascii_host(text::replace_all(url, " ", "%20")),
                          .largest_answer = ics::max_calendar_bytes};
    if (known.etag)
        request.headers.push_back({"If-None-Match", *known.etag});
    if (known.last_modified)
        request.headers.push_back({"If-Modified-Since", *known.last_modified});
    return request;
}

/// "webcal://" does not say whether its server speaks TLS. One with a bad certificate does, though,
/// and whoever forged that would be glad to be given the address in the clear; so does one that answered, whatever
/// became of its answer (a redirect to nowhere, or one cut off).
bool may_try_plain_http(const Failure& failure)
{
    return failure.kind != Failure::Kind::Certificate && !failure.in_body && failure.status == 0;
}

/// What stood in the way, in words that follow "Couldn't subscribe: " or a calendar's "Couldn't fetch it".
std::string obstacle_text(Obstacle what, std::string_view url)
{
    switch (what) {
    case Obstacle::ProxyUnreachable: return std::string(labels::tr("couldn't reach the proxy in Settings"));
    case Obstacle::ProxyWantsSignIn:
        return std::string(labels::tr("the proxy in Settings asks for a user name and password"));
    case Obstacle::ProxyRefusedSignIn:
        return std::string(labels::tr("the proxy in Settings refused its user name and password"));
    case Obstacle::ProxyRefusedAddress:
        return labels::trf("the proxy in Settings refused to let Tavix through to {0}", url);
    case Obstacle::UntrustedCertificate:
        return labels::trf("couldn't verify the certificate of {0}: it may be out of date, self-signed or for another "
                           "name, or something on the network may stand in its place",
                           url);
    case Obstacle::OutOfDateCertificate:
        return labels::trf("couldn't verify the certificate of {0}: by this PC's clock it is out of date or not yet "
                           "valid, so check the PC's date and time",
                           url);
    }
    return {};
}

std::string failure_text(const http::Client& client, const Failure& failure, std::string_view url)
{
    if (failure.kind == Failure::Kind::TooLarge)
        return std::string(labels::tr("that calendar is too large to read"));
    if (failure.in_body) {
        return failure.kind == Failure::Kind::TimedOut ? labels::trf("{0} didn't answer in 30 s", url)
                                                       : std::string(labels::tr("the calendar came cut short"));
    }
    if (const auto found = obstacle(client, failure))
        return obstacle_text(*found, url);
    // The connection was made: the server speaks no TLS on that port, or refused every form of it offered.
    if (failure.kind == Failure::Kind::Tls)
        return labels::trf("couldn't make a secure connection with {0}", url);
    // A site that sends each request on, round and round, or further than a calendar's address ever moves.
    if (failure.kind == Failure::Kind::EndlessRedirects)
        return labels::trf("{0} sent Tavix from address to address without end", url);
    // Only http and https are followed: a server that sends Tavix to a file or another program's address was reached.
    if (failure.kind == Failure::Kind::NotWeb)
        return labels::trf("{0} sent Tavix on to an address that isn't http or https", url);
    if (failure.kind == Failure::Kind::TimedOut)
        return failure.reached ? labels::trf("{0} didn't answer in 30 s", url)
                               : labels::trf("couldn't reach {0} (no answer in 30 s)", url);
    // Taken and then reset or closed with no answer: reached all the same.
    if (failure.kind == Failure::Kind::BrokeOff && failure.reached)
        return labels::trf("the connection to {0} broke off before its answer", url);
    return labels::trf("couldn't reach {0}", url);
}

Result<http::Response> get(const http::Client& client, std::string_view typed_url, const Validators& known)
{
    TRY(check_address(typed_url));
    const auto addresses = fetch_addresses(typed_url);
    const auto& url = addresses.front();
    auto answer = client.send(request_for(url, known));
    if (!answer && addresses.size() > 1 && may_try_plain_http(answer.error())) {
        auto plain = client.send(request_for(addresses[1], known));
        if (plain || plain.error().in_body)
            answer = std::move(plain);
    }
    if (!answer)
        return fail(failure_text(client, answer.error(), without_password(url)));
    return *std::move(answer);
}

/// A text from its first character that is neither a blank nor a byte-order mark: a file joined to another may begin
/// with the marks of both.
std::string_view past_blanks_and_marks(std::string_view text)
{
    for (text = text::trim_start(text); text.starts_with(utf8::byte_order_mark);)
        text = text::trim_start(utf8::without_marks(text));
    return text;
}

/// Whether the body is a web page: one that a network puts in place of every address until a person signs in to it,
/// a site's own sign-in page, or the page that tells of the calendar.
bool is_page(std::string_view body)
{
    return past_blanks_and_marks(body).starts_with('<');
}

/// A header's value, when it is fit to be stored and sent back.
std::optional<std::string> validator(const http::Response& answer, std::string_view name)
{
    const auto is_printable = [](char byte) { return byte == '\t' || (byte >= ' ' && byte <= '~'); };
    auto value = answer.header(name);
    return value && std::ranges::all_of(*value, is_printable) ? value : std::nullopt;
}

} // namespace

bool looks_like_a_calendar(std::string_view text)
{
    // A calendar's first line may follow others, as a script's warnings, but a web page or a message that only
    // speaks of one has the words inside a line: a site that shows the file in a page of its own, in place of the
    // file, would otherwise empty the calendar. Names are read in any letter case, this one too.
    constexpr std::string_view begin = "BEGIN:VCALENDAR";
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find_first_of("\r\n", start), text.size());
        const auto line = past_blanks_and_marks(text.substr(start, end - start));
        if (text::equal_ignoring_ascii_case(line.substr(0, begin.size()), begin))
            return true;
        start = end + 1;
    }
    return false;
}

Result<std::optional<Download>> download(store::Store& store, std::string_view typed_url, const Validators& known)
{
    const auto client = TRY(http_client(store, timeout));
    const auto answer = TRY(get(client, typed_url, known));
    // "Not modified" answers a question; asked none, the server has given no calendar.
    if (answer.status == not_modified && (known.etag || known.last_modified))
        return std::nullopt;
    // A proxy's own refusal: the site's 401 is the site's.
    if (const auto found = obstacle(client, answer.status, true))
        return fail(obstacle_text(*found, without_password(typed_url)));
    const auto page_text = labels::tr(
        "that address gave a web page, not a calendar (.ics), perhaps a network's page that asks you to sign in");
    if (answer.status == network_sign_in_needed)
        return fail(page_text);
    if (!answer.is_success())
        return fail(labels::trf("the server answered {0}", status_text(answer.status)));

    // Folding counts octets, so a fold may fall inside a character of a calendar in UTF-8.
    auto text = body_text(answer, ics::calendar_text, ics::is_utf8_calendar);
    if (!looks_like_a_calendar(text))
        return fail(is_page(text) ? page_text : labels::tr("that address doesn't give a calendar (.ics)"));
    if (!ics::ends_whole(text))
        return fail(labels::tr("the calendar came cut short"));
    return Download{.text = std::move(text),
                    .validators = {validator(answer, "etag"), validator(answer, "last-modified")},
                    .moved_to = answer.moved_to.transform(without_password)};
}

} // namespace tavix::calendars
