#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

/// An absolute address with a host, taken apart.
struct Url {
    std::string scheme; ///< Lower case.
    std::string host;   ///< Lower case; an IPv6 address keeps its brackets.
    std::string port;   ///< Empty when it is the scheme's own.
    std::string path;   ///< Starts with "/"; dot segments are resolved, percent escapes kept.
    std::string query;  ///< Without its "?"; percent escapes kept.
    std::string user;   ///< As written; the password is not kept.
    bool has_credentials = false;

    static std::optional<Url> parse(std::string_view text);

    bool is_http() const { return scheme == "http" || scheme == "https"; }

    /// "scheme://host" or "scheme://host:port".
    std::string origin() const { return scheme + "://" + host + (port.empty() ? "" : ":" + port); }
};

} // namespace tavix
