/*
 * Works out the per-user folders from environment variables, with the home folder as the last
 * resort, and only builds paths, creating nothing on disk.
 */
#include "desktop/folders.h"

#include "desktop/product.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tavix::desktop {

namespace {

namespace fs = std::filesystem;

/// A relative folder would put the files wherever the program happens to be started, so it counts as unset.
fs::path variable_or(const char* name, fs::path fallback)
{
    const char* value = std::getenv(name);
    return value && fs::path(value).is_absolute() ? fs::path(value) : std::move(fallback);
}

fs::path home_folder()
{
    const passwd* user = getpwuid(getuid());
    // A user without a password entry gives null, from which no path may be built.
    return variable_or("HOME", user ? user->pw_dir : "");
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

Folders Folders::of_user()
{
    const auto home = home_folder();
    // The inner variable is the outer one's fallback: with APPDATA unset and XDG_DATA_HOME at /d,
    // the data base is /d.
    return under(variable_or("APPDATA", variable_or("XDG_DATA_HOME", home / ".local/share")),
                 variable_or("LOCALAPPDATA", variable_or("XDG_STATE_HOME", home / ".local/state")),
                 variable_or("XDG_CONFIG_HOME", home / ".config"));
}

} // namespace tavix::desktop
