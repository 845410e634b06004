#include "sync/request.h"

#include "base/json.h"
#include "sync/account_settings.h"
#include "sync/keys.h"
#include "sync/protocol.h"
#include "sync/sealing.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_set>

namespace tavix::sync {

namespace {

/// The stamps of a document that has never been synced. Both lose to whatever the account holds.
constexpr std::int64_t first_stamp = 0;
constexpr std::int64_t first_stamp_when_empty = -1;

/// The stamp of this device's labels while it has never synced them. They lose to whatever the account holds, as any
/// first document does, but each text that goes has a stamp of its own, below the one before and below the 0 and -1
/// that older programs give all their first labels. Where the account had no labels and took these, the answer
/// lost, it then tells by `LabelsTaken` which text it took, so that a label made here and renamed on another device
/// before this one heard is that label renamed, not another device's label that came by the same number.
std::int64_t first_labels_stamp(std::int64_t before, std::int64_t now)
{
    const auto below_before =
        std::min(std::max(before, std::numeric_limits<std::int64_t>::min() + 1), first_stamp_when_empty) - 1;
    return std::min(-std::max(now, std::int64_t{0}), below_before);
}

/// This device's documents. One whose file cannot be read is missing, so that it is held back and not sent as
/// empty.
struct LocalDocuments {
    std::optional<store::Settings> settings;
    std::optional<std::vector<store::Shared>> calendars;
    std::optional<std::int64_t> labels_changed_at;
    std::optional<std::int64_t> settings_changed_at;
};

LocalDocuments read_documents(store::Store& store)
{
    LocalDocuments documents{.labels_changed_at = store.labels_changed_at(),
                             .settings_changed_at = store.account_settings_changed_at()};
    if (auto settings = store.read_settings())
        documents.settings = std::move(*settings);
    if (const auto calendars = store.lock_calendars(); calendars.readable())
        documents.calendars = store::shared_calendars(calendars.records());
    return documents;
}

std::optional<std::set<std::string>> keys_of(const store::KeysById& keys, const std::string& id)
{
    const auto found = keys.find(id);
    if (found == keys.end())
        return std::nullopt;
    return std::set<std::string>(found->second.begin(), found->second.end());
}

class Composer {
public:
    Composer(InFlight flight, std::int64_t now)
        : m_flight(std::move(flight))
        , m_now(now)
    {}

    /// Picks the documents that go, and stamps them in the state.
    void add_documents(const LocalDocuments& documents, store::State& state)
    {
        if (m_flight.mode == How::Account) {
            state.labels = state.settings = state.calendars = std::nullopt;
            state.labels_unanswered.clear();
            state.labels_unanswered_at.clear();
            state.labels_before_key.reset();
            state.settings_unanswered.clear();
            state.calendars_unanswered.clear();
        }

        if (const auto& settings = documents.settings) {
            m_request.labels = offer(settings->labels, state.labels, state.labels_updated, m_flight.labels,
                                     state.reseal ? Unchanged::SendAgain : Unchanged::Skip, documents.labels_changed_at,
                                     first_labels_stamp(state.labels_updated, m_now));
            m_flight.labels_stamped_when_changed =
                m_request.labels && documents.labels_changed_at && m_flight.mode != How::Account;
            note_unanswered(m_flight.labels, state.labels_unanswered, state.labels_updated,
                            &state.labels_unanswered_at);
            m_flight.settings_stamps.agreed = state.settings_updated;
            m_request.settings =
                offer(json::Value(settings_document(*settings, state.settings)), state.settings, state.settings_updated,
                      m_flight.settings, unchanged(state.settings_unanswered), documents.settings_changed_at);
            m_flight.settings_stamps.sent = state.settings_updated;
            m_flight.reseal = state.reseal;
            note_unanswered(m_flight.settings, state.settings_unanswered);
        }
        if (documents.calendars) {
            m_flight.calendars_stamps.agreed = state.calendars_updated;
            m_request.calendars = offer(*documents.calendars, state.calendars, state.calendars_updated,
                                        m_flight.calendars, unchanged(state.calendars_unanswered));
            m_flight.calendars_stamps.sent = state.calendars_updated;
            note_unanswered(m_flight.calendars, state.calendars_unanswered);
        }
    }

    void add_items(const store::ItemList& items, const store::State& state, const Keys& keys)
    {
        const std::unordered_set<std::string_view> dirty(state.dirty.begin(), state.dirty.end());
        for (const auto& [item, calendar, number, _] : items) {
            if (calendar || !item.id || !dirty.contains(*item.id))
                continue;
            if (auto data = keys.seal_item(item))
                add_item(item, std::move(*data), state);
        }
    }

    void add_removals(const store::State& state)
    {
        for (const auto& [id, stamp] : state.deleted) {
            m_request.items.push_back({.id = id, .updated = stamp, .deleted = true});
            m_flight.deletions.push_back(id);
        }
        for (const auto& [id, stamp] : state.purged) {
            m_request.items.push_back(
                {.id = id, .updated = stamp, .deleted = true, .data = json::Object{{"Purged", true}}});
            m_flight.purges.push_back(id);
        }
    }

    bool has_news() const
    {
        return !m_request.items.empty() || m_request.labels || m_request.settings || m_request.calendars;
    }

    Outgoing finish(const store::State& state, const crypto::Key& account_key) &&
    {
        m_request.version = m_flight.mode == How::Device ? 0 : state.version;
        m_flight.version = m_request.version;
        m_request.replace = m_flight.mode == How::Account;
        m_request.key_id = state.key_id;
        if (m_request.labels) {
            for (auto& label : m_request.labels->data)
                label.name = seal_text(account_key, label.name);
        }
        return {json::to_text(m_request), std::move(m_flight)};
    }

private:
    /// What becomes of a document that has not changed since it was last synced.
    enum class Unchanged : std::uint8_t { Skip, SendAgain, SendAsItWas };

    /// At a sign-in, or once the server was found to be put back from an older copy, the documents go even
    /// unchanged, as they were: the server may have lost them, and keeps the newer of the two. One that went without
    /// an answer since the last agreed goes again even when it is back as it was then, since the account may hold
    /// what went.
    Unchanged unchanged(const std::vector<std::string>& unanswered) const
    {
        if (m_flight.mode == How::Both)
            return Unchanged::SendAsItWas;
        return unanswered.empty() ? Unchanged::Skip : Unchanged::SendAgain;
    }

    /// Notes the text of a document that goes, until an answer tells what the account made of it, and where asked
    /// the stamps that it went with: one that goes again unanswered goes with a new stamp, and the account may have
    /// taken it at either. The account takes at most the first of them that reaches it, as it refuses the rest from
    /// a device that hasn't heard of what it took: so past the limit the first stays, and the one after it goes.
    static void note_unanswered(const std::optional<std::string>& sent, std::vector<std::string>& unanswered,
                                std::int64_t stamp = 0, std::vector<std::vector<std::int64_t>>* stamps = nullptr)
    {
        constexpr std::size_t most = 8;
        if (stamps && stamps->size() != unanswered.size())
            stamps->assign(unanswered.size(), {}); // kept by a version that didn't note them
        if (!sent)
            return;
        const auto at = static_cast<std::size_t>(std::ranges::find(unanswered, *sent) - unanswered.begin());
        if (at == unanswered.size()) {
            if (unanswered.size() == most) {
                unanswered.erase(std::next(unanswered.begin()));
                if (stamps)
                    stamps->erase(std::next(stamps->begin()));
            }
            unanswered.push_back(*sent);
            if (stamps)
                stamps->emplace_back();
        }
        if (!stamps)
            return;
        auto& went = (*stamps)[std::min(at, unanswered.size() - 1)];
        if (std::ranges::find(went, stamp) != went.end())
            return;
        if (went.size() == most)
            went.erase(std::next(went.begin()));
        went.push_back(stamp);
    }

    /// The document, when it has to go. The last-synced text changes only with the answer, so after a failure the
    /// document goes again. A change goes with the time it was made here, where that is known: sent later, after a
    /// time away, it would outrank a change made meanwhile on another device.
    template <typename Content>
    std::optional<core::Doc<Content>>
    offer(const Content& content, const std::optional<std::string>& last_synced, std::int64_t& stamp,
          std::optional<std::string>& sent, Unchanged unchanged = Unchanged::Skip,
          std::optional<std::int64_t> changed_at = std::nullopt, std::optional<std::int64_t> first = std::nullopt)
    {
        auto text = json::to_text(content);
        const bool is_unchanged = text == last_synced;
        if (is_unchanged && unchanged == Unchanged::Skip)
            return std::nullopt;

        if (m_flight.mode == How::Account)
            stamp = m_now;
        else if (!last_synced)
            stamp = first.value_or(text == "[]" || text == "{}" ? first_stamp_when_empty : first_stamp);
        else if (is_unchanged && unchanged == Unchanged::SendAsItWas)
            ; // its stamp stays, so that a newer one on the server holds
        else if (stamp < std::numeric_limits<std::int64_t>::max())
            // also when this clock is behind that of the last change
            stamp = std::max(std::min(changed_at.value_or(m_now), m_now), stamp + 1);
        sent = std::move(text);
        return core::Doc<Content>{stamp, content};
    }

    void add_item(const core::Item& item, json::Object data, const store::State& state)
    {
        const auto from = state.from.find(*item.id);
        const auto restored = state.restored_at.find(*item.id);
        core::ItemChange change{
            .id = *item.id,
            .updated = item.updated.value_or(0),
            .data = std::move(data),
            .fields = keys_of(state.fields, *item.id),
            .edited = keys_of(state.edited, *item.id).value_or(std::set<std::string>()),
            .from = from == state.from.end() ? std::string() : from->second,
            .resealed = keys_of(state.resealed, *item.id).value_or(std::set<std::string>()),
            .restored = std::ranges::count(state.restored, *item.id) > 0,
            .restored_at = restored == state.restored_at.end() ? 0 : restored->second,
        };
        m_flight.items.emplace_back(change.id, change.updated);
        m_request.items.push_back(std::move(change));
    }

    SyncRequest m_request;
    InFlight m_flight;
    std::int64_t m_now;
};

/// A commit notes a deletion before it writes the list. When the program ended between the two, the item is still
/// here, and the account keeps it too.
void withdraw_unfinished_deletions(store::State& state, const store::ItemList& items)
{
    std::unordered_set<std::string> deleted;
    for (const auto& [id, stamp] : state.deleted)
        deleted.insert(id);
    for (const auto& entry : items) {
        if (!entry.is_own() || !entry.item.id || !deleted.contains(*entry.item.id))
            continue;
        std::erase_if(state.deleted, [&](const store::StampedId& gone) { return gone.first == entry.item.id; });
        state.dirty.push_back(*entry.item.id);
    }
}

/// What had yet to go was lost with a damaged sync.json: every own item goes whole, as at a first sign-in, and so
/// do the deletions in Recently deleted. The account tells which of those it had: a deletion that it took already,
/// or that a restore elsewhere came after, changes nothing.
void send_what_may_have_been_lost(store::State& state, const store::ItemList& items)
{
    mark_all_dirty(state, items);
    resend_deletions(state, items);
    state.records_lost = false;
}

/// A checklist that goes may come back without an answer having said so: it is this device's own then.
void note_sent_checklists(store::State& state, const store::ItemList& items)
{
    for (auto& [id, checklist] : state.checklists) {
        const auto* entry = items.find_by_id(id);
        if (entry && !checklist.is_own(entry->item.checklist))
            checklist.sent.push_back(entry->item.checklist);
    }
}

/// Above the stamp that each had, whatever this clock says: else another device that holds the copy stamped by a
/// clock ahead of this one would keep it over the account's.
/// A replacement the person chose is this device's data, stamped now, over whatever another device changed before.
/// One that a new key makes replaces only what nobody can read any more: the person's other devices give back what
/// they hold, so each item goes just above its own stamp, and a change that another device made after this one last
/// heard, which it holds too, still wins.
void stamp_all(store::ItemList& items, std::int64_t now, bool new_key)
{
    constexpr auto max_stamp = std::numeric_limits<std::int64_t>::max();
    for (auto& entry : items) {
        if (!entry.is_own())
            continue;
        const auto above = std::min(entry.item.updated.value_or(0), max_stamp - 1) + 1;
        entry.item.updated = new_key ? above : std::max(now, above);
    }
}

} // namespace

void mark_all_dirty(store::State& state, const store::ItemList& items)
{
    state.fields.clear();
    state.resealed.clear();
    state.dirty.clear();
    for (const auto& entry : items) {
        if (entry.is_own() && entry.item.id)
            state.dirty.push_back(*entry.item.id);
    }
}

void resend_deletions(store::State& state, const store::ItemList& items)
{
    std::unordered_set<std::string> deleted;
    for (const auto& [id, stamp] : state.deleted)
        deleted.insert(id);
    for (const auto* gone : items.deleted().entries()) {
        const auto id = gone->id();
        if (id && !items.find_by_id(*id) && deleted.emplace(*id).second)
            state.deleted.emplace_back(std::string(*id), gone->stamp());
    }
}

std::size_t unsent_changes(store::Store& store, const store::Settings& settings, const store::State& state)
{
    const auto calendars = store::write_calendar_list(store::shared_calendars(store.lock_calendars().records()));
    return state.dirty.size() + state.deleted.size() +
           (json::to_text(settings.labels) != state.labels.value_or("[]") ? 1 : 0) +
           (calendars != state.calendars.value_or("[]") ? 1 : 0);
}

std::optional<Outgoing> compose_sign_in_check(store::Store& store)
{
    const auto state = store.sync_state();
    if (!state->token || !state->key)
        return std::nullopt;
    InFlight flight{
        .token = *state->token, .key = *state->key, .files_set_aside = store.files_set_aside(), .checks_sign_in = true};
    return Outgoing{json::to_text(SyncRequest{.key_id = state->key_id}), std::move(flight)};
}

std::optional<Outgoing> compose_sync_message(store::Store& store, store::ItemList& items, std::optional<How> mode,
                                             Pull pull)
{
    const auto account = store.sync_state();
    const auto account_key = cipher_from_key(account->key.value_or(""));
    if (!account->token || !account_key)
        return std::nullopt;

    const auto now = store.stamp_ms();
    Composer composer({.mode = mode,
                       .token = *account->token,
                       .key = *account->key,
                       .files_set_aside = store.files_set_aside(),
                       .new_key = mode == How::Account && account->new_key},
                      now);
    if (mode == How::Device)
        return std::move(composer).finish(*account, *account_key);
    if (mode == How::Account)
        stamp_all(items, now, account->new_key);

    const auto documents = read_documents(store);
    (void)store.change_sync_state([&](store::State& state) {
        if (state.records_lost)
            send_what_may_have_been_lost(state, items);
        if (!state.deleted.empty())
            withdraw_unfinished_deletions(state, items);
        if (mode == How::Account || state.reseal)
            mark_all_dirty(state, items);
        note_sent_checklists(state, items);
        composer.add_documents(documents, state);
    });

    const auto state = store.sync_state();
    composer.add_items(items, *state, Keys(*account_key, state->shares));
    composer.add_removals(*state);
    if (pull == Pull::IfNeeded && state->synced && !composer.has_news())
        return std::nullopt;
    return std::move(composer).finish(*state, *account_key);
}

} // namespace tavix::sync
