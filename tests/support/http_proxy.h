#pragma once

#include "base/files.h"
#include "support/child_process.h"
#include "support/listening.h"
#include "support/silent_port.h"
#include "support/temp_folder.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <optional>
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
            if (m_port == 0)
                throw std::runtime_error("no free port");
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
            const auto ports = ports_listened_by(process.id());
            if (std::ranges::find(ports, port) != ports.end())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    TempFolder m_folder;
    int m_port = 0;
    std::optional<ChildProcess> m_process;
};

} // namespace tavix::test
