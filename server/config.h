#pragma once

#include "base/files.h"

#include <optional>
#include <string>

namespace tavix::server {

struct Config {
    files::Path data;                ///< The folder of the database and the server's key.
    std::optional<files::Path> mail; ///< Where each e-mail becomes a file; without it none is sent.
    std::string public_url;          ///< The address that clients use, without a final slash.
};

} // namespace tavix::server
