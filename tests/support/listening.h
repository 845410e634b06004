#pragma once

#include <fmt/core.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavix::test {

/// The IPv4 ports on which a process itself listens, as the kernel's tables tell. A free port handed to a program may
/// be taken by another before it binds it, and that other then answers there: this tells whose socket it is.
inline std::vector<int> ports_listened_by(pid_t process)
{
    std::vector<std::string> own;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", process), error)) {
        const auto target = std::filesystem::read_symlink(file.path(), error).string();
        if (target.starts_with("socket:[") && target.ends_with(']'))
            own.push_back(target.substr(8, target.size() - 9));
    }
    std::vector<int> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, user, timeout, inode;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
        constexpr auto listen = "0A";
        if (state == listen && std::ranges::find(own, inode) != own.end())
            ports.push_back(std::stoi(address.substr(address.find(':') + 1), nullptr, 16));
    }
    return ports;
}

} // namespace tavix::test
