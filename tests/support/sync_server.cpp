/*
 * Runs the real server as a child process and passes its address on through the environment. start
 * forks and waits for the line in which the server names its address; kill ends and reaps it.
 * back_up and put_back stop the server around the copying, so that its files don't change
 * meanwhile. A start may bring another port, so url has to be read again after it.
 */
#include "support/sync_server.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/http.h"
#include "support/paths.h"
#include "support/results.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace tavix::test {

SyncServer::SyncServer(std::optional<std::size_t> open_files)
    : m_open_files(open_files)
{
    start();
}

SyncServer::~SyncServer()
{
    // The server is ended first, so that the errors read below are complete.
    kill();
    ::unsetenv("TAVIX_SERVER");
    std::fputs(errors().c_str(), stderr);
}

void SyncServer::start()
{
    const auto program = built_program("tavix-server");
    int output[2];
    // O_CLOEXEC closes both pipe ends in the server at exec; the copy that dup2 puts on standard
    // output stays open.
    if (::pipe2(output, O_CLOEXEC) != 0 || (m_process = ::fork()) < 0)
        throw std::runtime_error("the server could not be started");
    if (m_process == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(output[1], STDOUT_FILENO);
        // Appending keeps the errors of earlier runs when the server is started again. The file
        // lies outside the data folder, so stored_bytes and backups don't include it.
        const int errors = ::open((m_output / "errors").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(errors, STDERR_FILENO);
        if (m_open_files) {
            const rlimit limit{*m_open_files, *m_open_files};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::execl(program.c_str(), program.c_str(), "--port", "0", "--data", m_folder.path().c_str(), nullptr);
        ::_exit(EXIT_FAILURE);
    }

    ::close(output[1]);
    // Reads up to the first newline, or to the end of the pipe if the server exits early. That end
    // is only seen because this process has closed its own writing side above.
    std::string line;
    for (char byte = 0; ::read(output[0], &byte, 1) == 1 && byte != '\n';)
        line += byte;
    ::close(output[0]);
    if (!line.starts_with("listening on "))
        throw std::runtime_error(program.string() + " did not start");
    m_url = line.substr(line.rfind(' ') + 1);
    ::setenv("TAVIX_SERVER", m_url.c_str(), 1);
}

void SyncServer::kill()
{
    // A second call does nothing, since the process number is set to 0 below. Passing 0 on to
    // ::kill would signal the test's whole process group.
    if (m_process <= 0)
        return;
    ::kill(m_process, SIGKILL);
    ::waitpid(std::exchange(m_process, 0), nullptr, 0);
}

void SyncServer::back_up(const std::filesystem::path& copy)
{
    kill();
    std::filesystem::copy(m_folder.path(), copy, std::filesystem::copy_options::recursive);
    start();
}

void SyncServer::put_back(const std::filesystem::path& copy)
{
    kill();
    // Files that appeared after the copy was made must not survive beside it.
    std::filesystem::remove_all(m_folder.path());
    std::filesystem::copy(copy, m_folder.path(), std::filesystem::copy_options::recursive);
    start();
}

std::pair<std::string, std::string> SyncServer::sign_in_request()
{
    const json::Object credentials{
        {"email", email},
        {"key", base64::encode(std::string(32, 'p'))},
        {"keys", json::Object{{"kid", key_id}, {"wrapped", "w"}, {"rwrapped", "r"}, {"recovery", "r"}}},
    };
    // The flag changes when a request is built, not when it is sent: the first one signs up, and
    // the later ones need that account to exist.
    const auto* route = std::exchange(m_has_account, true) ? "/api/signin" : "/api/signup";
    return {m_url + route, json::to_text(credentials)};
}

std::string SyncServer::sign_in()
{
    auto [url, body] = sign_in_request();
    const auto answer = must(http::Client{std::chrono::seconds{30}}.send(
        {.url = std::move(url), .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)}));
    if (!answer.is_success())
        throw std::runtime_error(answer.body);
    return std::string(must(json::parse(answer.body))["token"].text());
}

std::string SyncServer::errors() const
{
    return files::read(m_output / "errors").value_or("");
}

std::string SyncServer::stored_bytes() const
{
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path())) {
        if (entry.is_regular_file())
            bytes += must(files::read(entry.path()));
    }
    return bytes;
}

} // namespace tavix::test
