#include "sync/syncer.h"

#include "base/json.h"
#include "base/log.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "sync/apply.h"
#include "sync/device_data.h"
#include "sync/failure.h"

#include <fmt/format.h>

#include <algorithm>

namespace tavix::sync {

namespace {

constexpr std::chrono::seconds usual_interval{15};
/// An alert that is up should close soon after it is answered elsewhere.
constexpr std::chrono::seconds interval_while_alerting{2};
/// The live connection tells of every change, so asking is only a safeguard.
constexpr std::chrono::seconds interval_while_live{900};
/// A failure that comes again and again is written to the log again after this long.
constexpr std::chrono::hours failure_log_interval{1};

/// Ten thousand items with long notes and checklists come in about 230,000 values, so this holds far larger
/// accounts than any person keeps. A value costs memory however short its text, so without a bound an answer of
/// nothing but `0,` would take many times its size.
constexpr std::size_t most_answer_values = 8'000'000;

std::expected<Message, Failure> read_answer(const Exchange& exchange)
{
    if (!exchange)
        return std::unexpected(exchange.error());
    auto message = json::from_text<Message>(*exchange, most_answer_values);
    if (!message) {
        log::sync.error("sync: the server's answer: {}", message.error().text);
        return std::unexpected(Failure{std::string(labels::tr("the server's answer couldn't be read"))});
    }
    return std::move(*message);
}

} // namespace

Syncer::Syncer(Device device, Controls& controls, const Clock& clock, Transport transport)
    : m_device(std::move(device))
    , m_controls(controls)
    , m_clock(clock)
    , m_transport(transport ? std::move(transport) : std::bind_front(post_sync_message, std::ref(m_device.store)))
{}

void Syncer::tick()
{
    if (!m_looked_for_removal)
        finish_removal_left_unmade();
    // A hold sends nothing, and leaves what asks for a sync raised: what changed meanwhile goes as soon as the
    // hold ends, whatever the interval, and a timed pull that fell due during it comes at once.
    if (m_controls.is_held())
        return;
    if (!m_last_pull || m_clock.steady() - *m_last_pull >= interval() || m_controls.take_asked()) {
        m_controls.note_pull_begun();
        attempt(Pull::Always);
        m_last_pull = m_clock.steady();
        m_controls.note_pull();
        return;
    }
    const bool data_changed = m_device.store.local_changes().take();
    const bool settings_changed = m_device.store.settings_changed().take();
    if (data_changed || settings_changed)
        attempt(Pull::IfNeeded);
}

/// Another device signed this one out, and its data stayed: the program ended during the removal, or the removal
/// failed. It is made once a run, so that a removal that keeps failing doesn't fill the log. Where nothing is left to
/// remove, the copies kept before the first try stay as they are; where a sign-in holds (a file edited or put
/// together by hand), the data is that sign-in's, and emptied would go to its account as deleted.
void Syncer::finish_removal_left_unmade()
{
    m_looked_for_removal = true;
    auto items = m_device.store.lock_items();
    const auto state = m_device.store.sync_state();
    if (!state->removes_data)
        return;
    const bool has_data = std::ranges::any_of(items.entries(),
                                              [&](const store::ItemEntry& entry) {
                                                  return !is_made_since_removal(*state, entry.item);
                                              }) ||
                          !m_device.store.settings().labels.empty() ||
                          !m_device.store.lock_calendars().records().empty();
    if (has_data && !state->is_signed_in()) {
        log::commands.info("sync: removing this device's data, as another device signed it out");
        remove_device_data(m_device, items);
    } else {
        (void)m_device.store.change_sync_state([](store::State& state) {
            state.removes_data = false;
            state.made_since_removal.clear();
        });
    }
}

std::chrono::seconds Syncer::interval()
{
    if (m_controls.is_live() && !m_last_attempt_failed)
        return interval_while_live;
    const auto items = m_device.store.lock_items();
    return std::ranges::any_of(items.entries(), is_alerting) ? interval_while_alerting : usual_interval;
}

void Syncer::attempt(Pull pull)
{
    auto outgoing = compose(pull);
    if (!outgoing)
        return;
    const auto exchange = m_transport(outgoing->flight.token, std::move(outgoing->body));
    take_outcome(exchange, std::move(outgoing->flight));
}

std::optional<Outgoing> Syncer::compose(Pull pull)
{
    auto items = m_device.store.lock_items();
    const auto state = m_device.store.sync_state();
    // A list that could not be read is not this device's data: nothing may be concluded from it.
    if (items.refusal() || m_controls.is_held() || !state->token || !state->key)
        return std::nullopt;

    if (const auto check = m_controls.sign_in_to_check()) {
        if (check == state->token)
            return compose_sign_in_check(m_device.store);
        m_controls.check_sign_in(std::nullopt);
    }
    auto mode = m_controls.take_ask();
    // As an ordinary ask leaves a replacement that is still to be made in place.
    if (state->replaces && mode.value_or(How::Both) == How::Both)
        mode = way_of(*state->replaces);
    if (state->new_key && mode != How::Device)
        mode = How::Account;
    if (!mode && m_controls.is_manual())
        return std::nullopt;
    return compose_sync_message(m_device.store, items, mode, mode ? Pull::Always : pull);
}

void Syncer::take_outcome(const Exchange& exchange, InFlight flight)
{
    auto answer = read_answer(exchange);
    const bool more = answer && answer->more;
    auto items = m_device.store.lock_items();
    if (drop_if_overtaken(flight))
        return;

    std::optional<Failure> failure;
    if (!answer)
        failure = answer.error();
    else if (flight.checks_sign_in)
        catch_up_with_server_behind(m_device, items, m_controls);
    else if (const auto applied = apply_answer(m_device, items, std::move(*answer), flight); !applied)
        failure = Failure{labels::system_text(applied.error())};

    m_last_attempt_failed = failure.has_value();
    if (failure) {
        log_failure(*failure);
        handle_sync_failure(m_device, items, m_controls, *failure, flight);
    } else {
        log_unlogged_failures();
        m_logged_failure.reset();
        if (more)
            fetch_next_part();
    }
}

/// The rest of what is due follows at once, whether or not the live connection would tell of it, and also when
/// automatic sync is off: the person asked for all of it.
void Syncer::fetch_next_part()
{
    if (m_controls.is_manual())
        m_controls.ask(How::Both);
    else
        m_controls.wake();
}

void Syncer::log_failure(const Failure& failure)
{
    const auto now = m_clock.steady();
    auto text = failure.detail.empty() ? failure.text : fmt::format("{} ({})", failure.text, failure.detail);
    auto& last = m_logged_failure;
    if (last && last->text == text && now - last->at < failure_log_interval) {
        ++last->unlogged;
        return;
    }
    log_unlogged_failures();
    log::commands.error("sync: {}", text);
    last = {.text = std::move(text), .at = now};
}

void Syncer::log_unlogged_failures()
{
    if (m_logged_failure && m_logged_failure->unlogged > 0)
        log::commands.error("sync: {} ({} more times)", m_logged_failure->text, m_logged_failure->unlogged);
}

/// An outcome belongs to the sign-in, the key and the files that its request was made from. Once one of them has
/// changed it says nothing about this device any more.
bool Syncer::drop_if_overtaken(const InFlight& flight)
{
    auto& store = m_device.store;
    (void)store.settings(); // finds the file damaged now, not halfway through the answer
    const auto state = store.sync_state();
    if (state->token != flight.token)
        return true;
    if (state->key == flight.key && store.files_set_aside() == flight.files_set_aside)
        return false;

    if (flight.mode)
        m_controls.give_back(*flight.mode);
    m_controls.wake();
    return true;
}

} // namespace tavix::sync
