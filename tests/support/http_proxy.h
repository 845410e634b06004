#pragma once

#include "base/files.h"
#include "support/child_process.h"
#include "support/silent_port.h"
#include "support/temp_folder.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

/// A real HTTP proxy on loopback, which may ask for a user name and password.
class HttpProxy {
public:
    /// `more` are lines of its settings besides.
    explicit HttpProxy(std::string sign_in = {}, std::string_view more = {})
    {
        // The proxy can't be handed a listening socket, only a port, and another program may take a free port
        // before the proxy does: it then ends, or a proxy with other settings answers there. So it is started
        // again on another port until its own socket listens.
        for (int tries = 0; tries < 10; ++tries) {
            m_port = RefusingPort().port;
            m_process.emplace(start(m_folder, m_port, sign_in, more));
            if (listens(*m_process, m_port))
                return;
            m_process.reset();
        }
        throw std::runtime_error("the proxy did not listen");
    }

    std::string address() const { return fmt::format("127.0.0.1:{}", m_port); }

private:
    /// `sign_in` is "user password", or empty for a proxy that asks for none.
    static std::vector<std::string> start(const TempFolder& folder, int port, const std::string& sign_in,
                                          std::string_view more)
    {
        auto conf = fmt::format("Listen 127.0.0.1\nPort {}\n{}", port, more);
        if (!sign_in.empty())
            conf += fmt::format("BasicAuth {}\n", sign_in);
        if (!files::write(folder / "conf", conf))
            throw std::runtime_error("can't write the proxy's settings");
        return {"tinyproxy", "-d", "-c", folder / "conf"};
    }

    /// Waits until the process listens on the port, and says whether it does: false once it has ended.
    static bool listens(ChildProcess& process, int port)
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline && !process.has_ended()) {
            const auto own = sockets_of(process.id());
            for (const auto& socket : listening_sockets(port))
                if (std::ranges::find(own, socket) != own.end())
                    return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    /// The inodes of the sockets that a process holds open.
    static std::vector<std::string> sockets_of(pid_t process)
    {
        std::vector<std::string> sockets;
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", process), error)) {
            const auto target = std::filesystem::read_symlink(file.path(), error).string();
            if (target.starts_with("socket:[") && target.ends_with(']'))
                sockets.push_back(target.substr(8, target.size() - 9));
        }
        return sockets;
    }

    /// The inodes of the IPv4 sockets that listen on the port.
    static std::vector<std::string> listening_sockets(int port)
    {
        std::vector<std::string> sockets;
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line); // the heading
        const auto local = fmt::format(":{:04X}", port);
        const std::string listen = "0A";
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, address, remote, state, queues, timer, retransmits, user, timeout, inode;
            fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
            if (address.ends_with(local) && state == listen)
                sockets.push_back(inode);
        }
        return sockets;
    }

    TempFolder m_folder;
    int m_port = 0;
    std::optional<ChildProcess> m_process;
};

} // namespace tavix::test
