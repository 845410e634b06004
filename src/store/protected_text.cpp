/*
 * Turns a secret into prefixed base64 text for a data file and back, where the prefix alone tells
 * a protected value from a plain one.
 */
#include "store/protected_text.h"

#include "base/base64.h"
#include "base/utf8.h"

namespace tavix::store {

namespace {

constexpr std::string_view prefix = "dpapi:";

} // namespace

Result<std::string> protect_secret(desktop::Secrets& secrets, std::string_view secret)
{
    if (secret.empty())
        return std::string();
    const auto bytes = TRY(secrets.protect(secret));
    return std::string(prefix) + base64::encode(bytes);
}

Result<std::optional<std::string>> unprotect_secret(desktop::Secrets& secrets, std::string_view stored)
{
    if (!stored.starts_with(prefix))
        return std::string(stored);
    const auto bytes = base64::decode(stored.substr(prefix.size()));
    if (!bytes)
        return std::nullopt;
    // An error here passes to the caller, while bytes that open to something other than UTF-8 give
    // none.
    auto secret = TRY(secrets.unprotect(*bytes));
    if (secret && !utf8::is_valid(*secret))
        return std::nullopt;
    return secret;
}

} // namespace tavix::store
