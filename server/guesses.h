#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tavix::server {

/// Counts wrong tries at a secret, such as an account's password, and says when the next one may be checked.
///
/// All tries at a secret together take turns at a slow pace once a few have failed, which delays a try rather
/// than refusing it. A device that the secret's owner has let in before (it holds a session, or a device key that
/// was given a session of the account, or that asked for the reset code) skips the turns and has a count of its own,
/// which shuts only it out. Nothing else that a request says of itself tells one sender from another.
///
/// The counts of a secret that stands (an account's, or a live code's) are kept apart from those of addresses
/// that have neither, and are never forgotten before their time, so that no number of requests can wipe them.
/// The others, and the plain counts, keep at most `most_others`, forgetting the oldest first. It lives in
/// memory, since a refused request's transaction is rolled back.
class Guesses {
public:
    static constexpr std::int64_t window_ms = 10 * 60 * 1000;
    static constexpr int most_per_device = 10; ///< Wrong tries from one known device in a window.
    static constexpr int paced_after = 10;     ///< Wrong tries from all senders in a window, before turns.
    static constexpr std::int64_t pace_ms = 60 * 1000;
    static constexpr std::int64_t longest_wait_ms = 20 * 1000; ///< Shorter than a client waits for an answer.
    static constexpr std::size_t most_entries = 20'000;
    /// Tries held for their turn at once. Each holds its connection meanwhile, and strangers who time their tries at
    /// many addresses could otherwise hold every connection that the server has room for.
    static constexpr std::size_t most_waiting = 64;

    explicit Guesses(std::size_t most_others = most_entries)
        : m_most_others(most_others)
    {}

    /// What a try is at.
    struct Secret {
        std::string subject;
        bool stands = true; ///< False for an address that has no account, or no code, to guess.
    };

    /// Who tries.
    struct Guesser {
        std::string id;     ///< A session's, or a device key's; empty when the server cannot tell.
        bool known = false; ///< The secret's owner let it in before.
    };

    struct Check {}; ///< The secret may be checked now.
    struct Refuse {};
    struct Wait {
        std::int64_t until; ///< The try's turn; asking again then with that turn checks it.
    };
    using Verdict = std::variant<Check, Wait, Refuse>;

    /// Whether a try at the secret may be checked. `turn` is the one that an earlier Wait gave the same request, or
    /// 0: it lets only the secret that it was given at be checked out of its pace, and a request that waited once
    /// waits no more, so that it is answered within `longest_wait_ms`.
    Verdict admit(const Secret& secret, const Guesser& guesser, std::int64_t now, std::int64_t turn = 0);

    void add_wrong(const Secret& secret, const Guesser& guesser, std::int64_t now);

    /// Whether a plain count may make room for others, or is one that no flood may wipe.
    enum class Kept { WhileThereIsRoom, Always };

    /// A plain count per subject, for limits that are not about secrets. It starts again once `window` has passed
    /// since its first.
    int count(const std::string& subject, std::int64_t now, Kept kept = Kept::WhileThereIsRoom);
    void add(const std::string& subject, std::int64_t now, Kept kept = Kept::WhileThereIsRoom,
             std::int64_t window = window_ms);

    std::size_t size() const { return m_standing.size() + m_others.size(); }

private:
    struct Entry {
        std::int64_t opened = 0; ///< When the window of `wrong` began.
        std::int64_t window = window_ms;
        int wrong = 0;
        std::int64_t next_turn = 0;      ///< When the next paced try may be checked.
        std::vector<std::int64_t> given; ///< The turns that tries held for them were given in the last minute.
        std::int64_t touched = 0;

        bool is_spent(std::int64_t now) const { return (wrong == 0 || now - opened >= window) && next_turn <= now; }
    };

    /// The entries of a secret that stands, or the others.
    std::map<std::string, Entry>& table(bool stands) { return stands ? m_standing : m_others; }

    Entry* find(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now);
    Entry& entry(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now);
    void count_wrong(std::map<std::string, Entry>& entries, const std::string& key, std::int64_t now,
                     std::int64_t window = window_ms);
    void make_room(std::map<std::string, Entry>& entries, std::int64_t now);

    std::map<std::string, Entry> m_standing; ///< By subject, and by subject, a line feed and known device.
    std::map<std::string, Entry> m_others;
    std::size_t m_most_others;
    std::size_t m_standing_sweep = most_entries; ///< The size at which spent entries of `m_standing` go.
    std::multiset<std::int64_t> m_waits;         ///< The turns of the tries that are held for them.
};

} // namespace tavix::server
