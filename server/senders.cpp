/*
 * Judges a request by its headers and never looks into its body. The Host is checked first, then
 * the Origin if one was sent, then the body's type; the first that fails gives the refusal, and
 * passing all of them gives nullopt.
 */
#include "server/senders.h"

#include "base/page_origin.h"
#include "base/text.h"
#include "base/url.h"

#include <gio/gio.h>

namespace tavix::server {

namespace {

bool is_loopback(std::string_view host)
{
    if (host == "localhost")
        return true;
    std::string address(host);
    // GLib parses an address without brackets, so "[::1]" has to become "::1" first.
    if (address.starts_with('[') && address.ends_with(']'))
        address = address.substr(1, address.size() - 2);
    g_autoptr(GInetAddress) parsed = g_inet_address_new_from_string(address.c_str());
    return parsed && g_inet_address_get_is_loopback(parsed);
}

bool is_json(std::string_view content_type)
{
    const auto type = content_type.substr(0, content_type.find(';'));
    return text::ascii_lower(text::trim(type)) == "application/json";
}

} // namespace

std::optional<Refusal> refusal_for(const Sender& sender, std::string_view public_url)
{
    const auto public_address = Url::parse(public_url);
    // Parsed as a whole address, so that a header with more than a host in it, such as
    // "localhost/x", shows a path and is refused below.
    const auto host = Url::parse(fmt::format("http://{}", sender.host));
    if (!host || host->path != "/" || host->has_credentials ||
        (!is_loopback(host->host) && (!public_address || public_address->host != host->host)))
        return Refusal{Status::Forbidden, "Not this server's address."};

    if (!sender.origin.empty()) {
        const auto origin = Url::parse(sender.origin);
        // The host was parsed with http, so a page on https can match only by the other two.
        const auto is_own = origin && (origin->origin() == page_origin ||
                                       (public_address && origin->origin() == public_address->origin()) ||
                                       origin->origin() == host->origin());
        if (!is_own)
            return Refusal{Status::Forbidden, "Not from Tavix's pages."};
    }

    if (sender.has_body && !is_json(sender.content_type))
        return Refusal{Status::WrongType, "Send JSON."};
    return std::nullopt;
}

} // namespace tavix::server
