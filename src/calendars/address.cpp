/*
 * Turns a typed calendar address into the addresses to fetch, into keys to compare it by, and into
 * forms for showing or sending. check_address() settles the scheme, fetch_addresses() builds on
 * its answer and may add a plain HTTP address, and calendar_keys() brings each of those to one
 * spelling, so that two calendars are the same when they share a key. without_password(),
 * with_ascii_host() and address_host() cut the text itself instead of a parsed URL, so what they
 * keep of it stays as it was typed.
 */
#include "calendars/address.h"

#include "base/text.h"
#include "base/url.h"
#include "labels/translate.h"

#include <fmt/core.h>
#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace tavix::calendars {
namespace {

/// The byte that an escape such as "%7E" at the start of the text stands for.
std::optional<unsigned char> escaped_byte(std::string_view text)
{
    unsigned char byte = 0;
    // The end must be checked as well, since from_chars is content with fewer digits: "%4G" reads
    // as 4 but stops at the "G", and is no escape.
    if (text.size() < 3 || text[0] != '%' ||
        std::from_chars(text.data() + 1, text.data() + 3, byte, 16).ptr != text.data() + 3)
        return std::nullopt;
    return byte;
}

/// A path or query in the one form of all those that mean it alike: a letter, digit, "-", ".", "_" or "~" never
/// escaped, every other escape in capitals, and whatever a browser escapes before sending (blanks, bytes outside
/// ASCII, quotes and the like) escaped.
std::string escaped_alike(std::string_view text)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    const auto unreserved = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    };
    const auto sent_as_it_is = [](unsigned char c) {
        return c > ' ' && c < 0x7F && c != '%' && !std::string_view("\"<>\\^`{|}").contains(static_cast<char>(c));
    };
    std::string alike;
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto c = static_cast<unsigned char>(text[at]);
        if (const auto escaped = escaped_byte(text.substr(at))) {
            c = *escaped;
            // The loop's own step passes the third character of the escape.
            at += 2;
            if (unreserved(c)) {
                alike += static_cast<char>(c);
                continue;
            }
        } else if (sent_as_it_is(c)) {
            alike += static_cast<char>(c);
            continue;
        }
        // Reached by an escape that has to stay one and by a raw byte that needs escaping, such as
        // a lone "%", which becomes "%25". "%2f" is read as 0x2F and written as "%2F", never as
        // "/", which would divide the path elsewhere.
        alike += '%';
        alike += digits[c >> 4];
        alike += digits[c & 15];
    }
    return alike;
}

/// The name that a host is looked up by: an international one in its "xn--" form, as browsers send it.
std::string looked_up_as(const std::string& host)
{
    if (std::ranges::all_of(host, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return host;
    // Made once, on first use, and kept. If ICU can't make it, it stays null and hosts are used as
    // they were given.
    static const auto idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<const icu::IDNA> made(
            icu::IDNA::createUTS46Instance(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!idna)
        return host;
    std::string ascii;
    icu::StringByteSink sink(&ascii);
    icu::IDNAInfo info;
    UErrorCode status = U_ZERO_ERROR;
    idna->nameToASCII_UTF8(host, sink, info, status);
    // A name that ICU finds fault with is passed on unchanged.
    return U_FAILURE(status) || info.hasErrors() ? host : ascii;
}

/// One spelling for every way of writing an address that asks its server the same.
std::string spelling(std::string_view address)
{
    // Blanks go as a browser sends them.
    const auto sent = text::replace_all(address, " ", "%20");
    const auto url = Url::parse(sent);
    // An address that can't be parsed is its own key.
    if (!url)
        return sent;
    // The password and the fragment are left out, and the port is empty when it is the scheme's
    // own. Host "A" with port 443 and path "/x" over https gives a key that ends in "@a:/x?", as
    // it does without the port.
    return fmt::format("{}://{}@{}:{}{}?{}", url->scheme, escaped_alike(url->user), looked_up_as(url->host), url->port,
                       escaped_alike(url->path), escaped_alike(url->query));
}

} // namespace

Result<std::string> check_address(std::string_view typed)
{
    typed = text::trim(typed);
    for (const std::string_view scheme : {"webcal://", "webcals://"}) {
        if (typed.starts_with(scheme))
            return "https://" + std::string(typed.substr(scheme.size()));
    }
    if (typed.starts_with("https://") || typed.starts_with("http://"))
        return std::string(typed);
    return fail(labels::tr("Give the calendar's address, starting with https://, http:// or webcal://."));
}

std::vector<std::string> fetch_addresses(std::string_view typed)
{
    auto url = check_address(typed);
    if (!url)
        return {};
    std::vector<std::string> addresses{*url};
    const auto parsed = Url::parse(text::replace_all(*url, " ", "%20"));
    if (text::trim(typed).starts_with("webcal://") && !(parsed && parsed->has_credentials))
        addresses.push_back("http" + url->substr(url->find(':')));
    return addresses;
}

std::vector<std::string> calendar_keys(std::string_view typed)
{
    auto keys = fetch_addresses(typed);
    std::ranges::transform(keys, keys.begin(), spelling);
    return keys;
}

bool same_calendar(std::string_view typed, std::string_view other)
{
    const auto others = calendar_keys(other);
    return std::ranges::any_of(calendar_keys(typed),
                               [&](const std::string& key) { return std::ranges::count(others, key) > 0; });
}

std::string without_password(std::string_view typed)
{
    const auto scheme_end = typed.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(typed);
    const auto host_start = scheme_end + 3;
    // Without any of these characters the search gives npos, and the count stays large enough to
    // reach the end of the text.
    const auto authority = typed.substr(host_start, typed.find_first_of("/?#", host_start) - host_start);
    const auto at = authority.rfind('@');
    // The colon is looked for only before the last "@", so that a port is not taken for a
    // password. In "u:p@h:80" it stands at 1 and the "@" at 3, which leaves "u@h:80".
    const auto colon = authority.substr(0, at == std::string_view::npos ? 0 : at).find(':');
    if (colon == std::string_view::npos)
        return std::string(typed);
    return std::string(typed.substr(0, host_start + colon)).append(typed.substr(host_start + at));
}

std::string with_ascii_host(std::string_view address)
{
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(address);
    const auto authority_start = scheme_end + 3;
    const auto authority_end = std::min(address.find_first_of("/?#", authority_start), address.size());
    const auto at = address.substr(0, authority_end).rfind('@');
    // The search for "@" ran from the start of the address, so one before the authority has to be
    // ruled out.
    const auto host_start = at == std::string_view::npos || at < authority_start ? authority_start : at + 1;
    // Looking from `host_start` passes over a colon between user name and password. For "[::1]:80"
    // the host found is just "[", which is ASCII and comes back as it is, so the address is still
    // put together whole.
    const auto host_end = std::min(address.substr(0, authority_end).find(':', host_start), authority_end);
    const auto host = std::string(address.substr(host_start, host_end - host_start));
    return std::string(address.substr(0, host_start)) + looked_up_as(host) + std::string(address.substr(host_end));
}

std::string address_host(std::string_view typed)
{
    const auto pieces = text::split(typed, '/');
    auto host = pieces.size() < 3 ? typed : pieces[2];
    // Cut before the search for "@", since a query or fragment right after the host may hold one
    // too.
    host = host.substr(0, host.find_first_of("?#"));
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    return std::string(host);
}

} // namespace tavix::calendars
