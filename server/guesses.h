#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace tavix::server {

/// Counts wrong tries at a secret, such as an account's password, and says when the next one may be checked.
///
/// Each client has its own count per subject, so that one who guesses shuts only itself out. All clients
/// together then take turns at a slow pace, which delays a try rather than refusing it; a client that once gave
/// the right secret skips the turns. It lives in memory, since a refused request's transaction is rolled back,
/// and keeps at most `most_entries` subjects and clients, forgetting the oldest first.
class Guesses {
public:
    static constexpr std::int64_t window_ms = 10 * 60 * 1000;
    static constexpr int most_per_client = 10; ///< Wrong tries from one client in a window.
    static constexpr int paced_after = 10;     ///< Wrong tries from all clients in a window, before turns.
    static constexpr std::int64_t pace_ms = 60 * 1000;
    static constexpr std::int64_t longest_wait_ms = 20 * 1000; ///< Shorter than a client waits for an answer.
    static constexpr std::int64_t known_ms = 90LL * 24 * 60 * 60 * 1000;
    static constexpr std::size_t most_entries = 20'000;

    struct Check {}; ///< The secret may be checked now.
    struct Refuse {};
    struct Wait {
        std::int64_t until; ///< The try's turn; asking again then with that turn checks it.
    };
    using Verdict = std::variant<Check, Wait, Refuse>;

    /// Whether a try at the subject's secret may be checked. `turn` is the one that an earlier Wait gave, or 0.
    Verdict admit(const std::string& subject, const std::string& client, std::int64_t now, std::int64_t turn = 0);

    void add_wrong(const std::string& subject, const std::string& client, std::int64_t now);
    void add_right(const std::string& subject, const std::string& client, std::int64_t now);

    /// A plain count per subject, for limits that are not about secrets.
    int count(const std::string& subject, std::int64_t now);
    void add(const std::string& subject, std::int64_t now);

    /// Starts the subject afresh, as when a new code replaces the one that was guessed.
    void forget(const std::string& subject);

    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::int64_t opened = 0; ///< When the window of `wrong` began.
        int wrong = 0;
        std::int64_t next_turn = 0; ///< For a subject: when the next paced try may be checked.
        std::int64_t known = 0;     ///< For a client: when it last gave the right secret.
        std::int64_t touched = 0;
    };

    Entry* find(const std::string& key, std::int64_t now);
    Entry& entry(const std::string& key, std::int64_t now);
    void make_room(std::int64_t now);

    std::map<std::string, Entry> m_entries; ///< By subject, and by subject, a line feed and client.
};

} // namespace tavix::server
