#pragma once

#include "desktop/process.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace tavix::desktop {

/// This very process.
class SystemProcess final : public Process {
public:
    SystemProcess();

    std::filesystem::path executable() const override { return m_executable; }
    Result<void> start_successor() override;

    /// `start_successor` for a signal handler: it allocates nothing. Gives 0 or an error number.
    int spawn_successor() const noexcept;

private:
    std::filesystem::path m_executable;
    std::string m_id;
};

/// Waits until the process with this id has ended, but no longer than `limit`.
void wait_for_process(std::uint32_t id, std::chrono::milliseconds limit);

} // namespace tavix::desktop
