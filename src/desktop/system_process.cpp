/*
 * Starts another copy of the running executable, and lets a process wait for another to end. The
 * constructor stores the path and the id as text, so that `spawn_successor` merely passes pointers
 * to them and needs no memory of its own in a signal handler.
 */
#include "desktop/system_process.h"

#include "base/files.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace tavix::desktop {

SystemProcess::SystemProcess()
    : m_id(std::to_string(getpid()))
{
    std::error_code unknown;
    m_executable = std::filesystem::read_symlink("/proc/self/exe", unknown);
}

Result<void> SystemProcess::start_successor()
{
    // `posix_spawn` returns its error number and doesn't set errno, so the number is handed on.
    if (const int error = spawn_successor())
        return fail(files::system_words(error));
    return {};
}

int SystemProcess::spawn_successor() const noexcept
{
    // Called from a signal handler, the new process would start with that signal blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    const std::array<const char*, 5> arguments{m_executable.c_str(), "--hidden", "--after", m_id.c_str(), nullptr};
    const int error =
        posix_spawn(nullptr, arguments[0], nullptr, &attributes, const_cast<char* const*>(arguments.data()), environ);
    posix_spawnattr_destroy(&attributes);
    return error;
}

void wait_for_process(std::uint32_t id, std::chrono::milliseconds limit)
{
    // A pidfd turns readable when its process ends. If the process has already gone, the opening
    // fails and there is nothing to wait for.
    pollfd process{.fd = static_cast<int>(syscall(SYS_pidfd_open, id, 0)), .events = POLLIN};
    if (process.fd < 0)
        return;
    poll(&process, 1, static_cast<int>(limit.count()));
    close(process.fd);
}

} // namespace tavix::desktop
