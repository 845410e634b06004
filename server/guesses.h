#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tavix::server {

/// Counts tries by subject. It lives in memory, since a refused request's transaction is rolled back.
class Guesses {
public:
    static constexpr std::int64_t window_ms = 10 * 60 * 1000;

    /// How often the subject was counted since its window opened.
    int count(const std::string& subject, std::int64_t now)
    {
        std::erase_if(m_windows, [&](const auto& entry) { return now - entry.second.opened >= window_ms; });
        const auto found = m_windows.find(subject);
        return found == m_windows.end() ? 0 : found->second.count;
    }

    void add(const std::string& subject, std::int64_t now)
    {
        ++m_windows.try_emplace(subject, Window{now}).first->second.count;
    }

private:
    struct Window {
        std::int64_t opened;
        int count = 0;
    };

    std::map<std::string, Window> m_windows;
};

} // namespace tavix::server
