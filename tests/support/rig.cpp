/*
 * Runs the engine inside the test's process, on a memory desktop and a clock that the test moves.
 * launch builds a Program on the rig's folder and clock; restart takes it down and launches
 * another on the same folder, so stored files carry over while desktop, secrets and engine are
 * new. Commands go through the dispatcher, and what they leave for the UI thread runs before their
 * answer is parsed. Events gather under a mutex until a test takes them.
 */
#include "support/rig.h"

#include "base/base64.h"
#include "base/civil_text.h"
#include "core/item_json.h"
#include "desktop/sealed_secrets.h"
#include "lib/engine.h"

namespace tavix::test {

// Members go in reverse order, so the engine is destroyed before the secrets and the desktop it
// was given.
struct Rig::Program {
    Program(const TempFolder& folder, const Clock& clock)
        : desktop(desktop::Folders::under(folder / "data", folder / "state", folder / "config"), clock)
        , secrets(desktop.folders.state)
    {}

    ~Program() { desktop.loop.close(); }

    desktop::MemoryDesktop desktop;
    desktop::SealedSecrets secrets;
    std::optional<lib::Engine> engine;
};

namespace {

Instant instant_of(std::string_view reading, const std::string& zone)
{
    return zones::Zone::of_pc(zone).first_instant(must(parse_at(reading))).value();
}

} // namespace

Rig::Rig(std::string_view now, std::string zone)
{
    m_clock.set(instant_of(now, zone));
    launch(std::move(zone));
}

Rig::~Rig()
{
    // The language and the like are the whole process's: leave the next test the defaults.
    m_program.reset();
    const TempFolder empty;
    desktop::SealedSecrets secrets(empty.path());
    store::Store(empty.path(), m_clock, secrets).settings();
}

void Rig::launch(std::string zone)
{
    m_program = std::make_unique<Program>(m_folder, m_clock);
    // Zone, first day and listener are set before the engine is made, so its start finds them in
    // place and its first events are recorded.
    desktop().session.zone = std::move(zone);
    desktop().session.first_day = 0;
    desktop().events.listen([this](const desktop::Event& event) {
        const std::scoped_lock lock(m_events_mutex);
        m_events.push_back(event);
    });
    m_program->engine.emplace(desktop().services, m_clock, m_program->secrets);
    settle();
}

void Rig::restart()
{
    restart([] {});
}

void Rig::restart(const std::function<void()>& meanwhile)
{
    // The zone is kept in the desktop that is about to go, so it is copied out first.
    auto zone = desktop().session.zone_name();
    engine().wind_down();
    // Without this, launch would build the new program while the old one still existed, and
    // `meanwhile` would run beside it.
    m_program.reset();
    meanwhile();
    launch(std::move(zone));
}

desktop::MemoryDesktop& Rig::desktop()
{
    return m_program->desktop;
}

lib::Engine& Rig::engine()
{
    return *m_program->engine;
}

commands::Context& Rig::context()
{
    return engine().context();
}

Result<json::Value> Rig::call(std::string_view command, std::string_view arguments, const std::string& window)
{
    const auto answer = engine().dispatcher().run(window, command, arguments);
    // Settling comes before TRY, so posted work runs even when the command failed.
    settle();
    return json::parse(TRY(answer));
}

Result<json::Value> Rig::call(std::string_view command, const json::Object& arguments, const std::string& window)
{
    return call(command, json::to_text(json::Value(arguments)), window);
}

ItemNumber Rig::add(std::string_view row)
{
    return add(must(json::from_text<core::Item>(row)));
}

ItemNumber Rig::add(core::Item item)
{
    auto items = store().lock_items();
    const auto number = items.add(std::move(item)).number;
    must(items.commit());
    return number;
}

core::Item Rig::item(ItemNumber number)
{
    const auto items = store().lock_items();
    if (const auto* entry = items.find(number))
        return entry->item;
    throw std::runtime_error(fmt::format("there is no item {}", number));
}

void Rig::sign_in(const std::string& email)
{
    must(store().change_sync_state([&](store::State& state) {
        state.email = email;
        state.token = "token";
        state.key = base64::encode(crypto::Key::random().bytes());
    }));
}

void Rig::show_main()
{
    engine().summon_main();
    must(call("shown"));
}

void Rig::settle()
{
    // On another thread this does nothing, as the loop is run only from its own.
    if (desktop().loop.is_ui_thread())
        desktop().loop.run_pending();
}

void Rig::advance(std::chrono::milliseconds by)
{
    // Work already waiting runs at the old time, and the second settle runs the timers that the
    // new time makes due.
    settle();
    m_clock.advance(by);
    settle();
}

void Rig::set_now(std::string_view now)
{
    m_clock.set(instant_of(now, desktop().session.zone_name()));
}

std::vector<desktop::Event> Rig::take_events()
{
    // This must come before the lock: pending work may send events, and the listener takes the
    // same mutex.
    settle();
    const std::scoped_lock lock(m_events_mutex);
    return std::exchange(m_events, {});
}

std::vector<std::string> Rig::take_event_names()
{
    std::vector<std::string> names;
    for (auto& event : take_events())
        names.push_back(std::move(event.name));
    return names;
}

} // namespace tavix::test
