#pragma once

#include "base/http.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

/// A web server on loopback that answers GET requests with the pages it was given, and 404 otherwise.
/// A request that names a page's ETag gets 304.
class WebServer {
public:
    /// What it does with a client that begins a TLS handshake on its port.
    enum class Tls { HangUp, SelfSigned };

    explicit WebServer(Tls tls = Tls::HangUp);
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;
    ~WebServer();

    int port() const { return m_port; }
    std::string url(std::string_view path, std::string_view scheme = "http") const;

    void serve(const std::string& path, http::Response page);
    void serve(const std::string& path, std::string body) { serve(path, {.status = 200, .body = std::move(body)}); }

    /// The heads of the plain requests since the last time, as they were sent.
    std::vector<std::string> take_requests();

private:
    void answer(int connection);
    http::Response page_for(const std::string& head);

    const Tls m_tls;
    int m_socket = -1;
    int m_port = 0;

    std::mutex m_mutex;
    std::map<std::string, http::Response> m_pages;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace tavix::test
