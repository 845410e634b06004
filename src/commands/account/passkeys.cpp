/*
 * Lets the pages create, use and forget passkeys through the program's authenticator. The three
 * requests that name a site go through `check_site` first and reach the authenticator only when
 * that name equals the one derived from the server's base address.
 */
#include "commands/account/passkeys.h"

#include "commands/context.h"
#include "commands/registry.h"
#include "desktop/product.h"
#include "passkey/authenticator.h"
#include "passkey/site.h"

namespace tavix::commands {

namespace {

/// The server names the site. Were any site taken, it could have another site's challenge signed.
Result<void> check_site(std::string_view site)
{
    // Emptiness is tested apart from the comparison: were `site_of` to give an empty name, an
    // empty request would equal it.
    if (site.empty() || site != passkey::site_of(desktop::server_base()))
        return fail("SecurityError");
    return {};
}

/// The authenticator is the program's own, so it is always there.
bool passkey_supported()
{
    return true;
}

Result<passkey::Creation> passkey_create(Context& context, const Caller& caller, const passkey::CreateRequest& request)
{
    TRY(check_site(request.rp_id));
    return context.authenticator.create(caller.label, request);
}

Result<passkey::Assertion> passkey_get(Context& context, const Caller& caller, const passkey::GetRequest& request)
{
    TRY(check_site(request.rp_id));
    return context.authenticator.get(caller.label, request);
}

std::optional<std::size_t> passkey_forget(Context& context, const std::string& site, const passkey::Bytes& user_id,
                                          const std::vector<passkey::Bytes>& keep)
{
    // Another site gets no value here instead of "SecurityError", and the authenticator is not
    // asked to forget.
    if (!check_site(site))
        return std::nullopt;
    return context.authenticator.forget(site, user_id, keep);
}

} // namespace

void bind_passkey_commands(Registry& registry)
{
    registry.immediate("passkey_supported", passkey_supported);
    registry.task("passkey_create", passkey_create, {"req"});
    registry.task("passkey_get", passkey_get, {"req"});
    registry.task("passkey_forget", passkey_forget, {"rpId", "userId", "keep"});
}

} // namespace tavix::commands
