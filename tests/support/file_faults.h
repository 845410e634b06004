#pragma once

#include "base/files.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

// Faults that work for every user; permission bits would not stop root.
namespace tavix::test {

/// While it lives, reading the file fails with an I/O error. Afterwards the file is back, unless something was
/// written in its place.
class Unreadable {
public:
    explicit Unreadable(std::filesystem::path path)
        : m_path(std::move(path))
    {
        std::filesystem::rename(m_path, hidden());
        std::filesystem::create_symlink(m_path.filename(), m_path);
    }

    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;

    ~Unreadable()
    {
        std::error_code ignored;
        if (std::filesystem::is_symlink(m_path, ignored))
            std::filesystem::rename(hidden(), m_path, ignored);
    }

private:
    std::filesystem::path hidden() const { return files::with_suffix(m_path, ".hidden"); }

    std::filesystem::path m_path;
};

/// While it lives, replacing the file fails.
class Unwritable {
public:
    explicit Unwritable(const std::filesystem::path& path)
        : m_obstacle(files::with_suffix(path, ".tmp"))
    {
        std::filesystem::create_directories(m_obstacle);
    }

    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    ~Unwritable()
    {
        std::error_code ignored;
        std::filesystem::remove(m_obstacle, ignored);
    }

private:
    std::filesystem::path m_obstacle;
};

/// While it lives, no file of this process grows past `bytes`, as on a disk that is full.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{.rlim_cur = bytes, .rlim_max = m_before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

} // namespace tavix::test
