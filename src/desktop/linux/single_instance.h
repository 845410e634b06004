#pragma once

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace tavix::desktop {

/// The claim to be the one running copy of the program.
class SingleInstance {
public:
    /// Null when another copy runs in this session, which has then been asked to come forward. A copy in
    /// another session that holds either folder, the one with this device's state or the one with the data
    /// files, is an error: the data folder may be shared by sessions whose state folders differ.
    static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& state_folder,
                                                         const std::filesystem::path& data_folder);

    virtual ~SingleInstance() = default;

    /// Names what a later start of the program does to this copy. It runs on the UI thread.
    virtual void on_second_start(std::function<void()> action) = 0;
};

} // namespace tavix::desktop
