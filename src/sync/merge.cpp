#include "sync/merge.h"

#include "base/json.h"
#include "base/log.h"
#include "calendars/address.h"
#include "labels/translate.h"
#include "sync/account_settings.h"
#include "sync/sealing.h"
#include "sync/shares.h"

#include <iterator>
#include <set>

namespace tavix::sync {

namespace {

void merge_account(const Message& answer, const crypto::Key& account_key, Merged& merged)
{
    auto& state = merged.state;
    if (answer.name && std::exchange(state.name, answer.name) != answer.name)
        merged.account_changed = true;
    if (answer.shares) {
        const auto shares = open_shares(*answer.shares, account_key);
        if (std::exchange(state.shares, shares) != shares)
            merged.account_changed = true;
    }
    if (answer.invites)
        merged.invites_grew = std::exchange(state.invites, *answer.invites) < *answer.invites;
}

/// The labels that this device's own items or its settings name.
std::unordered_set<core::LabelId> labels_in_use(const std::vector<core::Item>& items, const store::Settings& settings)
{
    std::unordered_set<core::LabelId> labels;
    for (const auto& item : items) {
        if (!item.share)
            labels.insert(item.label);
    }
    for (const auto& label : settings.labels)
        labels.insert(label.id);
    return labels;
}

/// Of this device's items, those that its replacement by the account's data leaves: made here after the person chose
/// it, as the program ended before it went. They go to the account, in no label, as this device's labels go.
std::vector<core::Item> made_since_choice(std::vector<core::Item> items, const store::State& state)
{
    std::erase_if(items, [&](const core::Item& item) {
        return item.share || !item.id || std::ranges::count(state.made_since_choice, *item.id) == 0;
    });
    for (auto& item : items)
        item.label = core::default_label;
    return items;
}

/// Before the account's data replaces this device's.
void forget_local_data(store::State& state)
{
    state.dirty.clear();
    state.deleted.clear();
    state.purged.clear();
    state.fields.clear();
    state.edited.clear();
    state.resealed.clear();
    state.restored.clear();
    state.restored_at.clear();
    state.from.clear();
    state.checklists.clear();
    state.splits.clear();
    state.labels = state.settings = state.calendars = std::nullopt;
    state.labels_unanswered.clear();
    state.labels_unanswered_at.clear();
    state.labels_before_key.reset();
    state.settings_unanswered.clear();
    state.calendars_unanswered.clear();
}

MergedItems merge_items(Message& answer, const InFlight& flight, ItemMerge merge, Keys& keys)
{
    merge.settle(flight);
    for (auto& change : answer.items)
        merge.take(std::move(change), keys);
    if (answer.live)
        merge.keep_only(*answer.live);
    return std::move(merge).finish();
}

/// A label that went from here without an answer and that the account holds as it went is this device's own, as if
/// agreed: a change made to it here since is a change, which holds over it, and one made here is not another label
/// that takes a number of its own.
Labels with_own_labels(Labels base, const Labels& account, const std::vector<std::string>& unanswered)
{
    for (const auto& text : unanswered) {
        for (const auto& sent : json::from_text<Labels>(text).value_or(Labels{})) {
            if (std::ranges::count(account, sent) == 0)
                continue;
            if (const auto agreed = std::ranges::find(base, sent.id, &store::Label::id); agreed != base.end())
                *agreed = sent;
            else
                base.push_back(sent);
        }
    }
    return base;
}

/// The name of a label as this device last read it, which one that no key here opens doesn't replace (see
/// `keep_readable_texts`): as the account last held it, else as it is here.
const std::string* readable_name(core::LabelId id, const Labels& synced, const Labels& here)
{
    for (const auto* labels : {&synced, &here}) {
        const auto label = std::ranges::find(*labels, id, &store::Label::id);
        if (label != labels->end() && !is_sealed(label->name))
            return &label->name;
    }
    return nullptr;
}

/// The labels that this device and the account give one same item: the account's label of such an id, though
/// changed, is the one agreed before, renamed there, and no other label that took its number.
std::unordered_set<core::LabelId> labels_on_items_alike(const std::vector<core::Item>& items,
                                                        const std::vector<core::ItemChange>& changes)
{
    std::unordered_map<std::string_view, core::LabelId> here;
    for (const auto& item : items) {
        if (item.id && !item.share && item.label != core::default_label)
            here.emplace(*item.id, item.label);
    }
    std::unordered_set<core::LabelId> alike;
    for (const auto& change : changes) {
        const auto* label = change.data.find("Label");
        const auto mine = here.find(change.id);
        if (label && mine != here.end() && json::from_value<core::LabelId>(*label) == mine->second)
            alike.insert(mine->second);
    }
    return alike;
}

/// Of the labels agreed before the account took another key, those that it still holds: as they were, or changed
/// where an item that both sides hold carries the label on both.
std::string held_alike(const std::string& agreed, const Labels& account,
                       const std::unordered_set<core::LabelId>& on_items_alike)
{
    auto labels = json::from_text<Labels>(agreed).value_or(Labels{});
    std::erase_if(labels, [&](const store::Label& label) {
        const auto held = std::ranges::find(account, label.id, &store::Label::id);
        return held == account.end() || (*held != label && !on_items_alike.contains(label.id));
    });
    return json::to_text(labels);
}

/// The labels as the account last held them that this device knows of: as it last agreed, or as it sent them later
/// without hearing the answer where the account says that it took them. Those sent after stay unanswered.
Labels agreed_labels(const std::optional<std::string>& synced, const Labels& account, store::State& state,
                     std::optional<std::int64_t> taken)
{
    auto unanswered = std::exchange(state.labels_unanswered, {});
    const auto stamps = std::exchange(state.labels_unanswered_at, {});
    auto agreed = synced;
    if (taken && stamps.size() == unanswered.size()) {
        const auto took = [&](const std::vector<std::int64_t>& went) { return std::ranges::count(went, *taken) > 0; };
        if (const auto found = std::ranges::find_if(stamps, took); found != stamps.end()) {
            const auto at = found - stamps.begin();
            agreed = unanswered[static_cast<std::size_t>(at)];
            unanswered.erase(unanswered.begin(), unanswered.begin() + at + 1);
        }
    }
    return with_own_labels(json::from_text<Labels>(agreed.value_or("")).value_or(Labels{}), account, unanswered);
}

std::optional<ReceivedLabels> take_labels(std::optional<LabelsDoc> doc, std::optional<std::int64_t> taken,
                                          const InFlight& flight, store::State& state, const Labels& here, Keys& keys,
                                          const std::unordered_set<core::LabelId>& on_items_alike, bool& kept_own_names)
{
    const auto before_key = std::exchange(state.labels_before_key, std::nullopt);
    if (!doc) {
        if (flight.labels) {
            state.labels = flight.labels;
            state.labels_unanswered.clear();
            state.labels_unanswered_at.clear();
        }
        return std::nullopt;
    }
    const auto synced = json::from_text<Labels>(state.labels.value_or("")).value_or(Labels{});
    for (auto& label : doc->data) {
        if (keys.open_name(label.name))
            continue;
        if (const auto* name = readable_name(label.id, synced, here)) {
            label.name = *name;
            kept_own_names = true;
        }
    }
    // Labels that went with a later time of change than the account's stamp, and were refused since this device
    // hadn't seen the account's yet, hold where both sides changed the same thing.
    const auto newer = flight.labels && flight.labels_stamped_when_changed && state.labels_updated > doc->updated
                           ? Newer::Here
                           : Newer::Account;
    auto base = std::exchange(state.labels, json::to_text(doc->data));
    if (!base && before_key)
        base = held_alike(*before_key, doc->data, on_items_alike);
    state.labels_updated = doc->updated;
    auto agreed = agreed_labels(base, doc->data, state, taken);
    return ReceivedLabels{std::move(doc->data), std::move(agreed), newer};
}

/// A label made while the request was under way may have the id of one that an arriving item brings. So it is
/// merged even though the account's labels have not changed.
std::optional<ReceivedLabels> unchanged_labels(const store::State& state, const Labels& local)
{
    const auto synced = json::from_text<Labels>(state.labels.value_or(""));
    if (!synced || *synced == local)
        return std::nullopt;
    return ReceivedLabels{*synced, *synced};
}

/// The content of a received document that wins over this device's.
template <typename Content>
std::optional<Content> take_document(std::optional<core::Doc<Content>> doc, const std::optional<std::string>& sent,
                                     std::optional<std::string>& last_synced, std::int64_t& stamp)
{
    if (sent)
        last_synced = sent;
    if (!doc || (last_synced && doc->updated < stamp))
        return std::nullopt;

    last_synced = json::to_text(doc->data);
    stamp = doc->updated;
    // Putting in the echo of what was sent could only undo a change made while the request was under way.
    if (last_synced == sent)
        return std::nullopt;
    return std::move(doc->data);
}

bool is_same(const json::Value* one, const json::Value* other)
{
    return one && other ? *one == *other : one == other;
}

/// Each key taken from the side that changed it since the two last agreed; of a key that both changed, the newer
/// stamp's value. A value that the account holds as this device sent it (`own`: what went without an answer) is
/// this device's own earlier change come back, not one made elsewhere, so a later change here holds over it. With
/// `Nested::Records`, a record that both sides hold is folded so too, key by key.
enum class Nested : bool { Whole, Records };

bool is_own(const json::Value* value, std::string_view key, const std::vector<const json::Object*>& own)
{
    return std::ranges::any_of(own, [&](const json::Object* sent) { return is_same(sent->find(key), value); });
}

std::vector<const json::Object*> records_of(const std::vector<const json::Object*>& own, std::string_view key)
{
    std::vector<const json::Object*> records;
    for (const auto* sent : own) {
        if (const auto* record = sent->find(key); record && record->as_object())
            records.push_back(record->as_object());
    }
    return records;
}

json::Object fold_keys(const json::Object& agreed, const json::Object& here, const json::Object& account,
                       const std::vector<const json::Object*>& own, bool account_is_newer, Nested nested)
{
    std::vector<std::string_view> keys;
    for (const auto* side : {&agreed, &here, &account}) {
        for (const auto& member : *side)
            keys.push_back(member.key);
    }
    json::Object folded;
    for (const auto key : keys) {
        const auto* mine = here.find(key);
        const auto* theirs = account.find(key);
        const auto* was = agreed.find(key);
        if (nested == Nested::Records && mine && theirs && mine->as_object() && theirs->as_object()) {
            const auto* had = was ? was->as_object() : nullptr;
            folded[key] = fold_keys(had ? *had : json::Object{}, *mine->as_object(), *theirs->as_object(),
                                    records_of(own, key), account_is_newer, Nested::Whole);
            continue;
        }
        if (is_own(theirs, key, own))
            was = theirs;
        const bool take_mine = !is_same(mine, was) && (is_same(theirs, was) || !account_is_newer);
        if (const auto* value = take_mine ? mine : theirs)
            folded[key] = *value;
    }
    return folded;
}

/// The account's settings folded with this device's.
json::Value fold_settings(const json::Value& agreed, const json::Value& here, const json::Value& account,
                          const std::vector<json::Value>& own, bool account_is_newer)
{
    if (!agreed.as_object() || !here.as_object() || !account.as_object())
        return account_is_newer ? account : here;
    std::vector<const json::Object*> sent;
    for (const auto& document : own) {
        if (const auto* object = document.as_object())
            sent.push_back(object);
    }
    return fold_keys(*agreed.as_object(), *here.as_object(), *account.as_object(), sent, account_is_newer,
                     Nested::Whole);
}

json::Object keyed(const std::vector<store::Shared>& calendars, CalendarPlaces& places)
{
    json::Object keyed;
    for (const auto& calendar : calendars)
        keyed[places.of(calendar.url)] = json::to_value(calendar);
    return keyed;
}

/// The account's calendars folded with this device's, each known by its address, however it is written, and each of
/// its settings apart. They keep the account's order, then this device's; one that came here under a number that
/// the account gave another gets a number of its own.
std::vector<store::Shared> fold_calendars(const std::vector<store::Shared>& agreed,
                                          const std::vector<store::Shared>& here,
                                          const std::vector<store::Shared>& account,
                                          const std::vector<std::vector<store::Shared>>& own, bool account_is_newer,
                                          CalendarPlaces& places)
{
    auto account_keyed = keyed(account, places);
    auto agreed_keyed = keyed(agreed, places);
    auto here_keyed = keyed(here, places);
    std::vector<json::Object> own_keyed;
    own_keyed.reserve(own.size());
    for (const auto& sent : own)
        own_keyed.push_back(keyed(sent, places));
    std::vector<const json::Object*> sent;
    for (const auto& object : own_keyed)
        sent.push_back(&object);
    const auto folded = fold_keys(agreed_keyed, here_keyed, account_keyed, sent, account_is_newer, Nested::Records);
    std::vector<store::Shared> calendars;
    std::set<std::string_view> taken_addresses;
    std::uint64_t last_id = 0;
    for (const auto* side : {&account, &here}) {
        for (const auto& calendar : *side) {
            const auto& address = places.of(calendar.url);
            const auto* kept = folded.find(address);
            if (!kept || !taken_addresses.insert(address).second)
                continue;
            auto taken = json::from_value<store::Shared>(*kept);
            if (!taken)
                continue;
            if (std::ranges::count(calendars, taken->id, &store::Shared::id) > 0)
                taken->id = core::CalendarId{last_id + 1};
            last_id = std::max(last_id, taken->id.value);
            calendars.push_back(std::move(*taken));
        }
    }
    return calendars;
}

/// A document that the server kept over this device's, which it sends back when another device changed it since
/// this one last heard. What this device changed meanwhile is folded in and goes again, so that what each of two
/// devices changed offline reaches both. Only a request that starts from no version, as after a server was put back
/// from a backup, can meet an older copy of the account's document than the one that this device last agreed on:
/// this device's then holds whole. Any other document that the server sends back is newer than this device's
/// history, whatever its stamp: a stamp that a failed request left newer than it does not make it an old copy. A
/// document that this device didn't send, or that the server didn't send back, is taken as `take_document` takes it.
template <typename Content, typename Fold>
std::optional<Content> take_folded(std::optional<core::Doc<Content>> doc, const std::optional<std::string>& sent,
                                   DocumentStamps stamps, bool from_no_version, std::optional<std::string>& last_synced,
                                   std::int64_t& stamp, std::vector<std::string>& unanswered, bool& resend, Fold fold)
{
    // Once the account's document is known, what went before is in it or lost to a newer one.
    std::vector<Content> own;
    if (doc || sent) {
        for (const auto& text : std::exchange(unanswered, {})) {
            if (auto went = json::from_text<Content>(text))
                own.push_back(std::move(*went));
        }
    }
    if (!doc || !sent)
        return take_document(std::move(doc), sent, last_synced, stamp);
    const auto here = json::from_text<Content>(*sent);
    if (!here)
        return take_document(std::move(doc), sent, last_synced, stamp);

    const bool account_is_newer = doc->updated >= stamps.sent;
    const auto agreed = json::from_text<Content>(last_synced.value_or(""));
    const bool is_older_copy = from_no_version && doc->updated < stamps.agreed;
    auto folded = !agreed || is_older_copy ? (account_is_newer ? doc->data : *here)
                                           : fold(*agreed, *here, doc->data, own, account_is_newer);

    last_synced = json::to_text(doc->data);
    stamp = doc->updated;
    const auto folded_text = json::to_text(folded);
    resend = folded_text != *last_synced;
    if (folded_text == *sent)
        return std::nullopt;
    return folded;
}

/// What was changed here while the request was under way goes over what the answer brings, and next time to the
/// account.
void keep_settings_changed_meanwhile(json::Value& taken, const std::string& sent, const store::Settings& settings)
{
    const auto went = json::from_text<json::Object>(sent);
    auto* into = taken.as_object();
    if (!went || !into)
        return;
    const auto now = settings_document(settings, sent);
    for (const auto key : store::account_keys) {
        const auto* was = went->find(key);
        const auto* is = now.find(key);
        if (is_same(was, is))
            continue;
        if (is)
            (*into)[key] = *is;
        else
            into->erase(key);
    }
}

} // namespace

CalendarPlaces::CalendarPlaces(const std::vector<store::Calendar>& here)
{
    for (const auto& calendar : here) {
        if (!calendar.moved_to)
            continue;
        for (auto& key : calendars::calendar_keys(calendar.url))
            m_moved_to.emplace(std::move(key), *calendar.moved_to);
    }
}

const std::string& CalendarPlaces::of(const std::string& url)
{
    auto keys = calendars::calendar_keys(url);
    if (keys.empty())
        keys.push_back(url); // no address: known by its text alone
    for (std::size_t index = 0, own = keys.size(); index < own; ++index) {
        if (const auto moved = m_moved_to.find(keys[index]); moved != m_moved_to.end())
            std::ranges::copy(calendars::calendar_keys(moved->second), std::back_inserter(keys));
    }
    for (const auto& key : keys) {
        if (const auto known = m_known.find(key); known != m_known.end())
            return *known->second;
    }
    const auto& address = m_addresses.emplace_back(url);
    for (auto& key : keys)
        m_known.emplace(std::move(key), &address);
    return address;
}

Result<Merged> merge_answer(Message answer, const InFlight& flight, std::vector<core::Item> items, store::State state,
                            const store::Settings& settings, const std::vector<store::Calendar>& calendars,
                            std::int64_t now)
{
    const auto account_key = cipher_from_key(state.key.value_or(""));
    if (!account_key)
        return fail("locked: no key to open the account's items");

    const auto shares_before = state.shares;
    Merged merged{.state = std::move(state)};
    auto& next = merged.state;
    merge_account(answer, *account_key, merged);
    if (is_key_moved(shares_before, next.shares, labels_in_use(items, settings)))
        return fail(labels::tr("the server handed the key of one shared label to another, so nothing of its answer "
                               "was taken"));
    Keys keys(*account_key, next.shares);

    const bool replaces_device = flight.mode == How::Device;
    if (replaces_device) {
        items = made_since_choice(std::move(items), next);
        forget_local_data(next);
        for (const auto& item : items)
            next.dirty.push_back(*item.id);
    }
    const bool sends_made_here = replaces_device && !items.empty();
    const auto on_items_alike = next.labels_before_key && !next.labels ? labels_on_items_alike(items, answer.items)
                                                                       : std::unordered_set<core::LabelId>{};
    merged.items = merge_items(answer, flight, ItemMerge(std::move(items), next, settings), keys);
    if (merged.items.older_copies > 0)
        log::sync.warn("sync: the server sent older copies of {} items than this device's, which go again",
                       merged.items.older_copies);
    merged.items.changed |= replaces_device;

    merged.kept_own_texts = merged.items.kept_own_texts;
    merged.labels =
        take_labels(std::move(answer.labels), answer.labels_taken, flight, next,
                    replaces_device ? Labels{} : settings.labels, keys, on_items_alike, merged.kept_own_texts);
    if (merged.kept_own_texts)
        log::sync.warn("sync: texts that no key of this device opens came in place of its own, which it kept");
    if (!merged.labels && replaces_device && !settings.labels.empty())
        // An account without labels has none to give: this device's, perhaps another account's, would go to it.
        merged.labels = ReceivedLabels{};
    else if (!merged.labels && merged.items.changed && !settings.labels.empty())
        merged.labels = unchanged_labels(next, settings.labels);
    bool resend_settings = false;
    // A request that carried no settings had them as last agreed.
    const auto composed_settings = flight.settings ? flight.settings : next.settings;
    merged.settings =
        take_folded(std::move(answer.settings), flight.settings, flight.settings_stamps, flight.version == 0,
                    next.settings, next.settings_updated, next.settings_unanswered, resend_settings, fold_settings);
    if (merged.settings && composed_settings)
        keep_settings_changed_meanwhile(*merged.settings, *composed_settings, settings);
    bool resend_calendars = false;
    CalendarPlaces places(calendars);
    merged.calendars =
        take_folded(std::move(answer.calendars), flight.calendars, flight.calendars_stamps, flight.version == 0,
                    next.calendars, next.calendars_updated, next.calendars_unanswered, resend_calendars,
                    [&](const auto&... sides) { return fold_calendars(sides..., places); });
    if (!merged.calendars && replaces_device && !calendars.empty())
        merged.calendars.emplace();

    const bool rekeyed = is_received_share_rekeyed(shares_before, next.shares);
    next.version = rekeyed ? 0 : answer.version;
    next.synced = now;
    next.error.reset();
    // Either side replaced by the other, the two sides hold the same under the new key.
    if (flight.mode && *flight.mode != How::Both) {
        next.new_key = false;
        next.replaces.reset();
        next.made_since_choice.clear();
    }
    if (flight.reseal && !keys.met_plain_text())
        next.reseal = false;
    merged.needs_another_sync = mark_for_resealing(next, shares_before, merged.items.items) || rekeyed ||
                                sends_made_here || merged.items.resend || resend_settings;
    return merged;
}

} // namespace tavix::sync
