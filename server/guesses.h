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
/// Tries at whatever anyone may name (an address, with an account or not), and the plain counts kept `Bounded`, are
/// kept alike, in tables of at most `most_subjects` each: when one is full, the tenth with the fewest counts make
/// way, and every subject that the table lacks starts from the most that one of them still holds, until that count
/// ends, and from their latest next turn. So a flood of new subjects lowers no count, keeps none past its window,
/// and forgets nothing that would tell an account's address from another. The counts that only an account's own devices
/// make, and plain counts kept `Always`, are few, and go only once spent. It lives in memory, since a refused request's
/// transaction is rolled back.
class Guesses {
public:
    static constexpr std::int64_t window_ms = 10 * 60 * 1000;
    static constexpr int most_per_device = 10; ///< Wrong tries from one known device in a window.
    static constexpr int paced_after = 10;     ///< Wrong tries from all senders in a window, before turns.
    static constexpr std::int64_t pace_ms = 60 * 1000;
    static constexpr std::int64_t longest_wait_ms = 20 * 1000; ///< Shorter than a client waits for an answer.
    static constexpr std::size_t most_entries = 100'000;
    /// Tries held for their turn at once. Each holds its connection meanwhile, and strangers who time their tries at
    /// many addresses could otherwise hold every connection that the server has room for.
    static constexpr std::size_t most_waiting = 64;

    explicit Guesses(std::size_t most_subjects = most_entries)
        : m_tries{.most = most_subjects}
        , m_counts{.most = most_subjects}
    {}

    /// What a try is at.
    struct Secret {
        std::string subject;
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

    /// Whether a plain count is of a subject that anyone may name, kept in a bounded table, or one of the few that
    /// only accounts make (or one for all), kept whole.
    enum class Kept { Bounded, Always };

    /// A plain count per subject, for limits that are not about secrets. It starts again once `window` has passed
    /// since its first.
    int count(const std::string& subject, std::int64_t now, Kept kept = Kept::Bounded);
    void add(const std::string& subject, std::int64_t now, Kept kept = Kept::Bounded, std::int64_t window = window_ms);

    std::size_t size() const { return m_tries.entries.size() + m_counts.entries.size() + m_owned.size(); }

private:
    struct Entry {
        std::int64_t opened = 0; ///< When the window of `wrong` began.
        std::int64_t window = window_ms;
        int wrong = 0;
        std::int64_t next_turn = 0;      ///< When the next paced try may be checked.
        std::vector<std::int64_t> given; ///< The turns that tries held for them were given in the last minute.
        std::int64_t touched = 0;
        bool born = false; ///< Made while the floor held a count, which it took.

        bool is_live(std::int64_t now) const { return wrong != 0 && now - opened < window; }
        int live_wrong(std::int64_t now) const { return is_live(now) ? wrong : 0; }
        bool is_spent(std::int64_t now) const { return !is_live(now) && next_turn <= now; }
    };

    using Entries = std::map<std::string, Entry>;

    /// What the subjects that made way still hold: for any time, the most that one of them holds then. Each count
    /// is kept with its own end, so that none outlasts its window by another's; those that another holds as high
    /// until as late go, which leaves them as many as the distinct counts.
    struct Floor {
        struct Step {
            int wrong;
            std::int64_t end;
        };
        std::vector<Step> steps; ///< By end, so with fewer wrong tries from one to the next.
        std::int64_t next_turn = 0;

        int wrong(std::int64_t now);
        void raise(int wrong, std::int64_t end);
    };

    /// Counts of subjects that anyone may name, at most `most` of them.
    struct Table {
        Entries entries;
        std::size_t most;
        Floor floor; ///< Where the subjects that it lacks stand, since any may have made way for others.

        Entry* find(const std::string& key, std::int64_t now);
        Entry& entry(const std::string& key, std::int64_t now);
        int wrong(const std::string& key, std::int64_t now);
        void start_from_floor(Entry& counted, std::int64_t now);
        void make_room(std::int64_t now);
        void raise_floor(const Entry& gone, std::int64_t now);
    };

    static Entry* find(Entries& entries, const std::string& key, std::int64_t now);
    Entry& owned(const std::string& key, std::int64_t now);
    static void count_wrong(Entry& counted, std::int64_t now, std::int64_t window = window_ms);

    Table m_tries;   ///< By the subject of a secret.
    Table m_counts;  ///< Plain counts kept `Bounded`.
    Entries m_owned; ///< By subject, a line feed and known device; and plain counts kept `Always`.
    std::size_t m_owned_sweep = most_entries; ///< The size at which spent entries of `m_owned` go.
    std::multiset<std::int64_t> m_waits;      ///< The turns of the tries that are held for them.
};

} // namespace tavix::server
