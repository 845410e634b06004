#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavix::test {

/// Another program, found on the PATH and run without its output. It ends with this object at the latest.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> command)
    {
        std::vector<char*> arguments;
        for (auto& argument : command)
            arguments.push_back(argument.data());
        arguments.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp(&m_id, arguments.front(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            throw std::runtime_error("can't start " + command.front());
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    ~ChildProcess()
    {
        if (m_id != 0 && kill(m_id, SIGKILL) == 0)
            succeeds();
    }

    pid_t id() const { return m_id; }

    /// Whether it has ended, without waiting for it.
    bool has_ended()
    {
        if (m_id == 0 || ::waitpid(m_id, nullptr, WNOHANG) != m_id)
            return m_id == 0;
        m_id = 0;
        return true;
    }

    /// Waits for its end.
    bool succeeds()
    {
        int status = -1;
        waitpid(std::exchange(m_id, 0), &status, 0);
        return status == 0;
    }

private:
    pid_t m_id = 0;
};

} // namespace tavix::test
