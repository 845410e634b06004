#include "desktop/folders.h"

#include "desktop/product.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tavix::desktop {

namespace {

namespace fs = std::filesystem;

// A relative folder would put the data wherever the program happens to be started, so such a value
// counts as unset.
fs::path variable_or(const char* name, fs::path fallback)
{
    const char* value = std::getenv(name);
    return value && fs::path(value).is_absolute() ? fs::path(value) : std::move(fallback);
}

fs::path home_folder()
{
    const passwd* user = getpwuid(getuid());
    return variable_or("HOME", user && user->pw_dir ? user->pw_dir : "");
}

} // namespace

Folders Folders::under(const fs::path& data_home, const fs::path& state_home, const fs::path& config_home)
{
    return {
        .data = data_home / identifier,
        .state = state_home / identifier,
        .older_data = data_home / "Reminder",
        .autostart = config_home / "autostart",
    };
}

Result<Folders> Folders::of_user()
{
    const auto home = home_folder();
    const auto base = [&](const char* variable, const char* xdg, const char* under_home) {
        return variable_or(variable, variable_or(xdg, home.empty() ? fs::path() : home / under_home));
    };
    auto data = base("APPDATA", "XDG_DATA_HOME", ".local/share");
    auto state = base("LOCALAPPDATA", "XDG_STATE_HOME", ".local/state");
    auto config = base("", "XDG_CONFIG_HOME", ".config");
    if (data.empty() || state.empty() || config.empty())
        return fail("No home folder is known: set HOME to an absolute path.");
    return under(data, state, config);
}

} // namespace tavix::desktop
