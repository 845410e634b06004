#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::store {
class Store;
}

namespace tavix::calendars {

/// What lets a server tell that we have its calendar already.
struct Validators {
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
};

struct Download {
    /// Valid UTF-8.
    std::string text;
    Validators validators;
    /// The address that the calendar's own has moved to for good, without a password.
    std::optional<std::string> moved_to;
};

bool looks_like_a_calendar(std::string_view text);

/// Fetches the calendar at a typed address; none when it has not changed since `known`.
/// The error is a text for the user, and may hold the address.
Result<std::optional<Download>> download(store::Store& store, std::string_view typed_url, const Validators& known);

} // namespace tavix::calendars
