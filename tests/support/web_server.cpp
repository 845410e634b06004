#include "support/web_server.h"

#include "base/text.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tavix::test {
namespace {

bool begins_tls(int connection)
{
    constexpr char handshake = 0x16;
    char first = 0;
    return recv(connection, &first, 1, MSG_PEEK) == 1 && first == handshake;
}

void offer_self_signed_certificate(int connection)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());

    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    const std::unique_ptr<SSL, decltype(&SSL_free)> session(SSL_new(context.get()), SSL_free);
    SSL_use_certificate(session.get(), certificate.get());
    SSL_use_PrivateKey(session.get(), key.get());
    SSL_set_fd(session.get(), connection);
    SSL_accept(session.get());
}

std::string read_head(int connection)
{
    std::string head;
    for (char byte = 0; !head.ends_with("\r\n\r\n") && recv(connection, &byte, 1, 0) == 1;)
        head += byte;
    return head;
}

} // namespace

WebServer::WebServer(Tls tls)
    : m_tls(tls)
    , m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    std::signal(SIGPIPE, SIG_IGN);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(m_socket, generic, size) != 0 || listen(m_socket, SOMAXCONN) != 0 ||
        getsockname(m_socket, generic, &size) != 0)
        throw std::runtime_error("can't listen on loopback");
    m_port = ntohs(address.sin_port);

    m_thread = std::thread([this] {
        for (int connection = 0; (connection = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            answer(connection);
            close(connection);
        }
    });
}

WebServer::~WebServer()
{
    shutdown(m_socket, SHUT_RDWR);
    m_thread.join();
    close(m_socket);
}

std::string WebServer::url(std::string_view path, std::string_view scheme) const
{
    return fmt::format("{}://127.0.0.1:{}{}", scheme, m_port, path);
}

void WebServer::serve(const std::string& path, http::Response page)
{
    const std::scoped_lock lock(m_mutex);
    m_pages[path] = std::move(page);
}

std::vector<std::string> WebServer::take_requests()
{
    const std::scoped_lock lock(m_mutex);
    return std::exchange(m_requests, {});
}

void WebServer::answer(int connection)
{
    if (begins_tls(connection)) {
        if (m_tls == Tls::SelfSigned)
            offer_self_signed_certificate(connection);
        return;
    }

    const auto page = page_for(read_head(connection));
    auto reply = fmt::format("HTTP/1.1 {} -\r\nConnection: close\r\n", page.status);
    if (!page.header("content-length"))
        reply += fmt::format("Content-Length: {}\r\n", page.body.size());
    for (const auto& [name, value] : page.headers)
        reply += fmt::format("{}: {}\r\n", name, value);
    reply.append("\r\n").append(page.body);
    send(connection, reply.data(), reply.size(), 0);
}

http::Response WebServer::page_for(const std::string& head)
{
    const std::scoped_lock lock(m_mutex);
    m_requests.push_back(head);
    const auto words = text::words(head);
    const auto page = words.size() < 2 ? m_pages.end() : m_pages.find(std::string(words[1]));
    if (page == m_pages.end())
        return {.status = 404};
    if (const auto etag = page->second.header("etag"); etag && head.contains("If-None-Match: " + *etag + "\r\n"))
        return {.status = 304};
    return page->second;
}

} // namespace tavix::test
