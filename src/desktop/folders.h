#pragma once

#include <filesystem>

namespace tavix::desktop {

/// Where the program keeps its files. None of the folders need exist yet.
struct Folders {
    /// The data files.
    std::filesystem::path data;
    /// What stays on this device: the log and the key file.
    std::filesystem::path state;
    /// The data folder of earlier versions.
    std::filesystem::path older_data;
    /// The user's autostart entries.
    std::filesystem::path autostart;

    std::filesystem::path logs() const { return state / "logs"; }

    /// The program's folders inside the three per-user bases.
    static Folders under(const std::filesystem::path& data_home, const std::filesystem::path& state_home,
                         const std::filesystem::path& config_home);

    /// This user's folders: under APPDATA and LOCALAPPDATA when set, else the XDG homes. A variable that is empty or
    /// names a relative folder counts as unset.
    static Folders of_user();
};

} // namespace tavix::desktop
