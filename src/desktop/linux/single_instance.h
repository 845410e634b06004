#pragma once

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace tavix::desktop {

/// The claim to be the one running copy of the program.
class SingleInstance {
public:
    /// Null when another copy runs, which has then been asked to come forward.
    static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& state_folder);

    virtual ~SingleInstance() = default;

    /// Names what a later start of the program does to this copy. It runs on the UI thread.
    virtual void on_second_start(std::function<void()> action) = 0;
};

} // namespace tavix::desktop
