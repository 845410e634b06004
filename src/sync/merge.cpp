#include "sync/merge.h"

#include "base/json.h"
#include "sync/sealing.h"
#include "sync/shares.h"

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

/// Before the account's data replaces this device's.
void forget_local_data(store::State& state)
{
    state.dirty.clear();
    state.deleted.clear();
    state.purged.clear();
    state.fields.clear();
    state.edited.clear();
    state.from.clear();
    state.checklists.clear();
    state.labels = state.settings = state.calendars = std::nullopt;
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

std::optional<ReceivedLabels> take_labels(std::optional<LabelsDoc> doc, const InFlight& flight, store::State& state,
                                          Keys& keys)
{
    if (!doc) {
        if (flight.labels)
            state.labels = flight.labels;
        return std::nullopt;
    }
    for (auto& label : doc->data)
        keys.open_name(label.name);
    const auto base = std::exchange(state.labels, json::to_text(doc->data));
    state.labels_updated = doc->updated;
    return ReceivedLabels{std::move(doc->data), json::from_text<Labels>(base.value_or("")).value_or(Labels{})};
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

/// The account's settings, each key taken from the side that changed it since the two last agreed. Of a key that
/// both changed, the newer stamp's value holds.
json::Object fold_settings(const json::Object& agreed, const json::Object& here, const json::Object& account,
                           bool account_is_newer)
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
        const bool take_mine = !is_same(mine, was) && (is_same(theirs, was) || !account_is_newer);
        if (const auto* value = take_mine ? mine : theirs)
            folded[key] = *value;
    }
    return folded;
}

/// The settings that the server kept over this device's, which it sends back when another device changed them
/// since this one last heard. What this device changed meanwhile is kept and goes again, so that a setting changed
/// on each of two devices offline reaches both. A document older than the one that this device last agreed on is
/// an older copy of the account's, put back on the server: this device's then holds whole.
std::optional<json::Value> take_settings(SettingsDoc doc, const InFlight& flight, store::State& state, bool& resend)
{
    const auto here = json::from_text<json::Object>(*flight.settings);
    const auto* account = doc.data.as_object();
    if (!here || !account)
        return take_document(std::optional(std::move(doc)), flight.settings, state.settings, state.settings_updated);

    const bool account_is_newer = doc.updated >= flight.settings_stamp;
    const auto agreed = json::from_text<json::Object>(state.settings.value_or(""));
    auto folded = !agreed || doc.updated < flight.settings_agreed
                      ? (account_is_newer ? *account : *here)
                      : fold_settings(*agreed, *here, *account, account_is_newer);

    state.settings = json::to_text(*account);
    state.settings_updated = doc.updated;
    resend = !(folded == *account);
    if (folded == *here)
        return std::nullopt;
    return json::Value(std::move(folded));
}

} // namespace

Result<Merged> merge_answer(Message answer, const InFlight& flight, std::vector<core::Item> items, store::State state,
                            const store::Settings& settings, std::int64_t now)
{
    const auto account_key = cipher_from_key(state.key.value_or(""));
    if (!account_key)
        return fail("locked: no key to open the account's items");

    const auto shares_before = state.shares;
    Merged merged{.state = std::move(state)};
    auto& next = merged.state;
    merge_account(answer, *account_key, merged);
    Keys keys(*account_key, next.shares);

    const bool replaces_device = flight.mode == How::Device;
    if (replaces_device) {
        items.clear();
        forget_local_data(next);
    }
    merged.items = merge_items(answer, flight, ItemMerge(std::move(items), next, settings), keys);
    merged.items.changed |= replaces_device;

    merged.labels = take_labels(std::move(answer.labels), flight, next, keys);
    if (!merged.labels && merged.items.changed && !settings.labels.empty())
        merged.labels = unchanged_labels(next, settings.labels);
    bool resend_settings = false;
    merged.settings =
        answer.settings && flight.settings
            ? take_settings(std::move(*answer.settings), flight, next, resend_settings)
            : take_document(std::move(answer.settings), flight.settings, next.settings, next.settings_updated);
    merged.calendars =
        take_document(std::move(answer.calendars), flight.calendars, next.calendars, next.calendars_updated);

    const bool rekeyed = is_received_share_rekeyed(shares_before, next.shares);
    next.version = rekeyed ? 0 : answer.version;
    next.synced = now;
    next.error.reset();
    if (flight.reseal && !keys.met_plain_text())
        next.reseal = false;
    merged.needs_another_sync = mark_for_resealing(next, shares_before, merged.items.items) || rekeyed ||
                                merged.items.resend || resend_settings;
    return merged;
}

} // namespace tavix::sync
