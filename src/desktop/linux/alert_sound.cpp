#include "desktop/linux/alert_sound.h"

#include "base/log.h"
#include "desktop/product.h"

#include <canberra.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavix::desktop {

namespace {

/// The sound that a sound theme plays for a warning.
constexpr auto warning_event = "dialog-warning";

/// How long a sound server may take to start a sound before the bell rings in its place.
constexpr std::chrono::seconds answer_time{2};

/// Rings nearer together than this are one: dozens of alerts due at once, after a sleep or at the start,
/// come within a moment of each other, and each cycle of the alerts thread is farther apart.
constexpr std::chrono::milliseconds together{1000};

void ring_bell()
{
    gdk_display_beep(gdk_display_get_default());
}

std::string sound_theme()
{
    char* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-sound-theme-name", &name, nullptr);
    std::string theme = name ? name : "";
    g_free(name);
    return theme;
}

bool event_sounds_on()
{
    gboolean on = TRUE;
    g_object_get(gtk_settings_get_default(), "gtk-enable-event-sounds", &on, nullptr);
    return on;
}

} // namespace

struct AlertSound::Player {
    explicit Player(MainLoop& main_loop)
        : loop(main_loop)
    {}

    /// The thread's body: plays each sound asked for, until told to end.
    void run()
    {
        ca_context* context = nullptr;
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return ending || asked; });
            if (ending)
                break;
            const auto theme = std::exchange(asked, std::nullopt).value();
            ++started;
            playing = true;
            lock.unlock();
            const int error = play(context, theme);
            lock.lock();
            playing = false;
            if (!ending)
                tell(error);
        }
        lock.unlock();
        if (context)
            ca_context_destroy(context);
    }

    int play(ca_context*& context, const std::string& theme)
    {
        if (!context) {
            if (const int error = ca_context_create(&context); error != CA_SUCCESS)
                return error;
            const std::string name(product_name);
            const std::string id(identifier);
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, name.c_str(), CA_PROP_APPLICATION_ID, id.c_str(),
                                    nullptr);
        }
        if (!theme.empty())
            ca_context_change_props(context, CA_PROP_CANBERRA_XDG_THEME_NAME, theme.c_str(), nullptr);
        return ca_context_play(context, 0, CA_PROP_EVENT_ID, warning_event, CA_PROP_EVENT_DESCRIPTION, "An alert",
                               nullptr);
    }

    /// Rings the bell in place of a sound that the server holds up, and says so once.
    void ring_held_up()
    {
        ring_bell();
        if (!std::exchange(told_held_up, true))
            log::windows.warn("alert sound: the sound server doesn't answer, so the display's bell rang instead");
    }

    /// Says in the log when the sound fails, or plays again after failing, and rings the bell for a failure.
    void tell(int error)
    {
        if (error == CA_SUCCESS) {
            if (std::exchange(last_error, CA_SUCCESS) != CA_SUCCESS)
                log::windows.info("alert sound: plays again");
            return;
        }
        loop.post(ring_bell);
        if (std::exchange(last_error, error) != error)
            log::windows.warn("alert sound: the sound theme's \"{}\" could not be played ({}), so the display's bell "
                              "rang instead",
                              warning_event, ca_strerror(error));
    }

    MainLoop& loop;
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> asked;
    bool playing = false;
    /// How many sounds the thread has begun to play.
    unsigned started = 0;
    bool ending = false;
    int last_error = CA_SUCCESS;
    bool told_held_up = false;
};

AlertSound::AlertSound(MainLoop& loop)
    : m_player(std::make_shared<Player>(loop))
{
    std::thread([player = m_player] { player->run(); }).detach();
}

AlertSound::~AlertSound()
{
    const std::scoped_lock lock(m_player->mutex);
    m_player->ending = true;
    m_player->wake.notify_one();
}

void AlertSound::ring()
{
    if (!event_sounds_on())
        return;
    // The sound, or the bell in its place, that the first of them began rings for them all.
    const auto now = std::chrono::steady_clock::now();
    if (const auto last = std::exchange(m_last_ring, now); last && now - *last < together)
        return;
    auto& player = *m_player;
    const std::scoped_lock lock(player.mutex);
    if (player.playing || player.asked) {
        // The sound server hasn't answered the last one yet, and may never.
        player.ring_held_up();
        return;
    }
    player.told_held_up = false;
    player.asked = sound_theme();
    player.wake.notify_one();
    player.loop.post_after(answer_time, [player = m_player, sound = player.started + 1] {
        const std::scoped_lock lock(player->mutex);
        if (!player->ending && player->playing && player->started == sound)
            player->ring_held_up();
    });
}

} // namespace tavix::desktop
