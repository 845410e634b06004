#pragma once

#include "base/files.h"
#include "base/http.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/web_server.h"

#include <fmt/core.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavix::test {

/// A real HTTP proxy on loopback, which may ask for a user name and password.
class HttpProxy {
public:
    /// `more` are lines of its settings besides.
    explicit HttpProxy(std::string sign_in = {}, std::string_view more = {})
        : m_port(WebServer().port())
        , m_process(start(m_folder, m_port, sign_in, more))
    {
        using namespace std::chrono_literals;
        for (int tries = 0; tries < 1000 && !http::Client{1s}.send({fmt::format("http://127.0.0.1:{}/", m_port)});
             ++tries)
            std::this_thread::sleep_for(10ms);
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

    TempFolder m_folder;
    int m_port;
    ChildProcess m_process;
};

} // namespace tavix::test
