#pragma once

#include "base/result.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavix::store {
class Store;
}

// The requests to the sync server. Each waits for its answer, and none follows a redirect, which could take the
// token elsewhere.
namespace tavix::sync {

/// Why a sync did not succeed.
struct Failure {
    std::string text;
    /// The server's HTTP status, or 0 when it gave none.
    int status = 0;
    /// The server's own words for a refusal, in English.
    std::string refusal = {};
    /// What the network said of a request that got no answer, in English, for the log beside the text.
    std::string detail = {};
};

/// The text of the server's answer.
using Exchange = std::expected<std::string, Failure>;

Exchange post_sync_message(store::Store& store, const std::string& token, std::string body);

/// Tells the server that this device signs out. A failure is only logged.
void post_sign_out(store::Store& store, const std::string& token);

/// One of the pages' account requests.
struct PagePost {
    std::string url;
    std::string body;
    std::optional<std::string> token;
    std::string device_name;
};

/// Sends a page's request and gives the answer's status and text, whatever the status. Fails for an address outside
/// the server's API.
Result<std::pair<int, std::string>> pass_through(store::Store& store, PagePost post);

/// The address of the socket on which the server says that the account has changed.
std::string live_address();

} // namespace tavix::sync
