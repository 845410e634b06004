#pragma once

#include "base/http.h"
#include "support/temp_folder.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

/// A web server on loopback that answers GET requests with the pages it was given, and 404 otherwise.
/// A request that names a page's ETag gets 304.
class WebServer {
public:
    /// What it does with a client that begins a TLS handshake on its port: hang up, or offer a certificate for
    /// 127.0.0.1 that it signed itself, valid now or expired yesterday, and serve its pages to a client that trusts it.
    enum class Tls { HangUp, SelfSigned, OutOfDate };

    struct Certificate {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key;
        std::unique_ptr<X509, decltype(&X509_free)> certificate;
    };

    explicit WebServer(Tls tls = Tls::HangUp);
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;
    ~WebServer();

    int port() const { return m_port; }
    /// The certificate that it offers, in PEM, for a client to trust; empty when it offers none.
    std::string certificate_text() const;
    std::string url(std::string_view path, std::string_view scheme = "http") const;

    void serve(const std::string& path, http::Response page);
    void serve(const std::string& path, std::string body) { serve(path, {.status = 200, .body = std::move(body)}); }

    /// The heads of the plain requests since the last time, as they were sent.
    std::vector<std::string> take_requests();

private:
    void answer(int connection);
    /// Serves its pages over TLS to a client that trusts its certificate.
    void answer_over_tls(int connection);
    /// Only plain requests are kept, for `take_requests`.
    http::Response page_for(const std::string& head, bool plain);

    std::optional<Certificate> m_certificate;
    int m_socket = -1;
    int m_port = 0;

    std::mutex m_mutex;
    std::map<std::string, http::Response> m_pages;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

/// While it lives, requests trust this server's certificate, and no authority of the system's.
class TrustOnly {
public:
    explicit TrustOnly(const WebServer& server);
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;
    ~TrustOnly();

private:
    TempFolder m_folder;
};

} // namespace tavix::test
