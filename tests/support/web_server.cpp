/*
 * Serves the test's pages on a loopback port, over plain HTTP or TLS, and records the heads of
 * plain requests. One thread takes connections in turn: it looks at the first byte to tell TLS
 * from plain, reads the head, finds the page, sends one reply and closes. Pages and recorded
 * requests are shared with the test's thread under m_mutex. TrustOnly has the HTTP client trust
 * the server's certificate in place of the system's until it is destroyed.
 */
#include "support/web_server.h"

#include "base/files.h"
#include "base/text.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tavix::test {
namespace {

// A TLS client opens with a handshake record, a plain one with the letters of its method. Peeking
// leaves the byte in the socket for whichever reader comes next.
bool begins_tls(int connection)
{
    constexpr char handshake = 0x16;
    char first = 0;
    return recv(connection, &first, 1, MSG_PEEK) == 1 && first == handshake;
}

/// A certificate of its own for 127.0.0.1, valid from `from` until `until` seconds from now.
WebServer::Certificate make_certificate(long from, long until)
{
    WebServer::Certificate made{.key = {EVP_EC_gen("P-256"), EVP_PKEY_free}, .certificate = {X509_new(), X509_free}};
    auto* const certificate = made.certificate.get();
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), from);
    X509_gmtime_adj(X509_getm_notAfter(certificate), until);
    auto* const name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, and the certificate is signed with its own key.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // Clients that connect to an IP address check it against this extension, so the common name
    // alone would not do.
    const std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> address(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"), X509_EXTENSION_free);
    X509_add_ext(certificate, address.get(), -1);
    X509_set_pubkey(certificate, made.key.get());
    // Signing comes last, because the signature covers everything set above.
    X509_sign(certificate, made.key.get(), EVP_sha256());
    return made;
}

// Reads single bytes so as to stop right after the blank line. If the client hangs up sooner, the
// head is returned as far as it came.
std::string read_head(const std::function<bool(char&)>& read_byte)
{
    std::string head;
    for (char byte = 0; !head.ends_with("\r\n\r\n") && read_byte(byte);)
        head += byte;
    return head;
}

std::string reply_for(const http::Response& page)
{
    auto reply = fmt::format("HTTP/1.1 {} -\r\nConnection: close\r\n", page.status);
    // A page with a Content-Length of its own keeps it, even one that differs from the size of its
    // body.
    if (!page.header("content-length"))
        reply += fmt::format("Content-Length: {}\r\n", page.body.size());
    for (const auto& [name, value] : page.headers)
        reply += fmt::format("{}: {}\r\n", name, value);
    return reply.append("\r\n").append(page.body);
}

} // namespace

WebServer::WebServer(Tls tls)
    : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // SelfSigned is valid from an hour ago until an hour from now; OutOfDate began three days ago
    // and ended one day ago.
    constexpr long day = 24 * 3600;
    if (tls == Tls::SelfSigned)
        m_certificate = make_certificate(-3600, 3600);
    else if (tls == Tls::OutOfDate)
        m_certificate = make_certificate(-3 * day, -day);
    // Without this, writing to a client that has hung up would end the test's process. It holds
    // for the whole process and is not undone.
    std::signal(SIGPIPE, SIG_IGN);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    // The port is left at 0 for the kernel to choose, and getsockname writes the chosen one back
    // into the address.
    if (bind(m_socket, generic, size) != 0 || listen(m_socket, SOMAXCONN) != 0 ||
        getsockname(m_socket, generic, &size) != 0)
        throw std::runtime_error("can't listen on loopback");
    m_port = ntohs(address.sin_port);

    // The socket already listens, so a client may connect before the thread first runs. The loop
    // ends when accept4 fails.
    m_thread = std::thread([this] {
        for (int connection = 0; (connection = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            answer(connection);
            close(connection);
        }
    });
}

WebServer::~WebServer()
{
    // Shutting down wakes the thread from accept4. The socket is closed only after the join, so
    // that its number can't be reused while the thread still accepts on it.
    shutdown(m_socket, SHUT_RDWR);
    m_thread.join();
    close(m_socket);
}

std::string WebServer::certificate_text() const
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> written(BIO_new(BIO_s_mem()), BIO_free);
    if (m_certificate)
        PEM_write_bio_X509(written.get(), m_certificate->certificate.get());
    // The text belongs to the BIO, so it is copied into the result before the BIO is freed.
    char* text = nullptr;
    const auto size = BIO_get_mem_data(written.get(), &text);
    return {text, static_cast<std::size_t>(size)};
}

TrustOnly::TrustOnly(const WebServer& server)
{
    const auto file = m_folder / "trusted.pem";
    if (!files::replace(file, server.certificate_text()))
        throw std::runtime_error("can't write the certificate to trust");
    http::trust_in_place_of_the_systems(file.string());
}

TrustOnly::~TrustOnly()
{
    http::trust_in_place_of_the_systems(std::nullopt);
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
        // Without a certificate, a TLS client is hung up on with no answer.
        if (m_certificate)
            answer_over_tls(connection);
        return;
    }

    const auto page = page_for(read_head([&](char& byte) { return recv(connection, &byte, 1, 0) == 1; }), true);
    const auto reply = reply_for(page);
    send(connection, reply.data(), reply.size(), 0);
}

void WebServer::answer_over_tls(int connection)
{
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    const std::unique_ptr<SSL, decltype(&SSL_free)> session(SSL_new(context.get()), SSL_free);
    SSL_use_certificate(session.get(), m_certificate->certificate.get());
    SSL_use_PrivateKey(session.get(), m_certificate->key.get());
    SSL_set_fd(session.get(), connection);
    // A client that doesn't trust the certificate hangs up here.
    if (SSL_accept(session.get()) != 1)
        return;
    const auto page = page_for(read_head([&](char& byte) { return SSL_read(session.get(), &byte, 1) == 1; }), false);
    const auto reply = reply_for(page);
    SSL_write(session.get(), reply.data(), static_cast<int>(reply.size()));
    SSL_shutdown(session.get());
}

http::Response WebServer::page_for(const std::string& head, bool plain)
{
    const std::scoped_lock lock(m_mutex);
    if (plain)
        m_requests.push_back(head);
    const auto words = text::words(head);
    // The second word is the path: "GET /feed HTTP/1.1" looks up "/feed", which must match
    // exactly, query included. A head too short to have one gets 404.
    const auto page = words.size() < 2 ? m_pages.end() : m_pages.find(std::string(words[1]));
    if (page == m_pages.end())
        return {.status = 404};
    // The header's name and value are compared as text, case included, and a match gets 304
    // without a body.
    if (const auto etag = page->second.header("etag"); etag && head.contains("If-None-Match: " + *etag + "\r\n"))
        return {.status = 304};
    return page->second;
}

} // namespace tavix::test
