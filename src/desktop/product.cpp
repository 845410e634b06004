/*
 * Chooses the sync server's address from the environment, passing over a value that isn't valid
 * UTF-8.
 */
#include "desktop/product.h"

#include "base/build_settings.h"
#include "base/utf8.h"

#include <cstdlib>

namespace tavix::desktop {

std::string server_base()
{
    const char* chosen = std::getenv("TAVIX_SERVER");
    return std::string(chosen && utf8::is_valid(chosen) ? chosen : build_settings::default_server);
}

} // namespace tavix::desktop
