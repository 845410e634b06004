#pragma once

#include "support/temp_folder.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace tavix::test {

/// A running tavix-server with one account. While it lives, TAVIX_SERVER names it.
class SyncServer {
public:
    /// The account's key and that key's id, as the pages hand them to the program.
    static constexpr const char* key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    static constexpr const char* key_id = "kid";
    /// The account's address.
    static constexpr const char* email = "ann@example.com";

    /// `open_files` lowers the server's limit of open files.
    explicit SyncServer(std::optional<std::size_t> open_files = {});
    SyncServer(const SyncServer&) = delete;
    SyncServer& operator=(const SyncServer&) = delete;
    ~SyncServer();

    const std::string& url() const { return m_url; }
    pid_t process() const { return m_process; }

    /// Signs one more device in, and gives its token.
    std::string sign_in();

    /// The address and the body of a request that signs one more device in, for a device to send itself.
    std::pair<std::string, std::string> sign_in_request();

    /// Ends the server without warning, and starts it again on the same data and another port.
    void kill();
    void start();

    /// Copies its data while it is stopped, as a backup would; and puts such a copy back in place of its data.
    void back_up(const std::filesystem::path& copy);
    void put_back(const std::filesystem::path& copy);

    /// Its data folder.
    const std::filesystem::path& data() const { return m_folder.path(); }

    /// The bytes of all its files.
    std::string stored_bytes() const;

    /// What it wrote to its standard error. That is also echoed to the test's, once the server has ended.
    std::string errors() const;

private:
    TempFolder m_folder;
    TempFolder m_output;
    std::optional<std::size_t> m_open_files;
    pid_t m_process = 0;
    std::string m_url;
    bool m_has_account = false;
};

} // namespace tavix::test
