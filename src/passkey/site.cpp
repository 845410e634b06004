/*
 * Widens a server's host to the web domain only at a dot, so that merely similar endings don't
 * match.
 */
#include "passkey/site.h"

#include "base/url.h"

namespace tavix::passkey {

std::string site_of(std::string_view server, std::string_view web_domain)
{
    const auto url = Url::parse(server);
    if (!url)
        return {};
    const std::string domain(web_domain);
    return !domain.empty() && url->host.ends_with("." + domain) ? domain : url->host;
}

} // namespace tavix::passkey
