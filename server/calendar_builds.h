#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavix::server {

/// A calendar address to build away from the requests, with all that it needs copied, since it is read on another
/// thread while the server answers the rest.
struct CalendarJob {
    std::string share, owner;
    std::string state;       ///< The build's state when it began (CalendarBuilds::Build).
    std::string key;         ///< The bytes of the share's key.
    std::string address_key; ///< The share's key as its address wraps it, which changes with the address.
    std::string name;        ///< The calendar's name, opened.
    std::int64_t now = 0;
    std::string if_none_match, if_modified_since; ///< What the fetch's headers say of the copy it has.
};

/// The calendars that the addresses of shares were last answered with, kept until what they show changes. A
/// fetch then reads none of the owner's items, and whoever holds an address cannot have it built again and again:
/// each address is built at most once in `pause_ms`, and the addresses of one owner, who may have many, at most
/// `most_per_owner` times together. The server forgets them at a restart.
class CalendarBuilds {
public:
    struct Build {
        std::string state; ///< What it was built from: the owner's version, the share, the day.
        std::string etag;
        std::string last_modified;
        std::shared_ptr<const std::string> body;
    };

    static constexpr std::int64_t pause_ms = 10'000;
    static constexpr std::size_t most_per_owner = 4;
    static constexpr std::size_t most_bytes = 64 * 1024 * 1024;

    /// The build kept for this share, whatever its state.
    const Build* find(const std::string& share) const;

    /// How long from `now` until the share may be built again; 0 when it may be now. A build that goes on holds
    /// the next for a pause at a time, so that no share waits for the builder twice.
    std::int64_t wait_ms(const std::string& share, const std::string& owner, std::int64_t now);

    /// Counts a build of the share as made now, from when it begins, so that fetches meanwhile wait for it.
    void begin(const std::string& share, const std::string& owner, std::int64_t now);

    /// Keeps the share's new build, letting go of those fetched longest ago when they would hold too much.
    const Build& keep(const std::string& share, Build build);

    /// Ends a build that made nothing.
    void fail(const std::string& share) { m_building.erase(share); }

    bool is_building(const std::string& share) const { return m_building.contains(share); }

    /// Marks the build as fetched now, so that it is among the last to go.
    void touch(const std::string& share);

    /// Counts one more fetch held until its address may be built again, unless `most_held` are held already:
    /// each holds its connection meanwhile.
    bool hold();
    void release() { m_held -= m_held > 0 ? 1 : 0; }

    static constexpr std::size_t most_held = 64;

private:
    struct Kept {
        Build build;
        std::list<std::string>::iterator place;
    };

    std::map<std::string, Kept> m_kept;
    /// Drops what was built `pause_ms` or more ago, or after `now` by a clock since put back.
    void forget_before(std::int64_t now);

    std::map<std::string, std::int64_t> m_made;                ///< When each share was last built.
    std::map<std::string, std::vector<std::int64_t>> m_owners; ///< When each owner's shares were built.
    std::list<std::string> m_order;                            ///< Shares kept, fetched longest ago first.
    std::set<std::string> m_building;                          ///< Shares whose build has begun and not ended.
    std::size_t m_bytes = 0;
    std::size_t m_held = 0;
};

} // namespace tavix::server
