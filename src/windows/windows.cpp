/*
 * Wraps calls in tasks for the main loop, which pass them on to the main window, the alerts, the
 * secondary windows, the pop-up or the tray. Labels are made into strings before posting, since
 * the caller's text may be gone when the task runs. The label alone decides which part handles a
 * close or a shown page. The detail request is the one piece of state kept outside the loop, under
 * its own mutex.
 */
#include "windows/windows.h"

#include "base/log.h"
#include "labels/translate.h"
#include "windows/ui.h"

namespace tavix::windows {

namespace {

/// With Ctrl and Alt.
constexpr char quick_key_letter = 'r';

void on_quick_key(Windows::Ui& ui)
{
    log::lib.info("quick add: its key pressed");
    ui.main.summon();
    ui.desktop.events.emit_to(main_label, "add");
}

// On failure the cause goes to the log, while the caller gets a translated sentence fit to show.
Result<void> take_quick_key(Windows::Ui& ui)
{
    if (const auto taken = ui.desktop.global_key.grab(quick_key_letter, [&ui] { on_quick_key(ui); }); !taken) {
        log::lib.warn("quick add: Ctrl+Alt+R not taken ({})", taken.error().text);
        return fail(labels::tr("Ctrl+Alt+R is taken by another app."));
    }
    log::lib.info("quick add: Ctrl+Alt+R taken");
    return {};
}

// `label` must not be a view into the window: it is still needed for the item's number after the
// window is destroyed. `on_alert_closed` must be set by then, for calling an empty `std::function`
// throws.
void close_alert(Windows::Ui& ui, const std::string& label)
{
    ui.book.destroy(label);
    if (const auto number = alert_window_number(label))
        ui.on_alert_closed(*number);
}

} // namespace

Windows::Windows(desktop::Desktop& desktop, store::Store& store)
    : m_loop(desktop.loop)
    , m_ui(std::make_unique<Ui>(desktop, store))
{}

Windows::~Windows() = default;

// The window is looked up when the task runs, not when it is posted, so work on a window destroyed
// in between is dropped silently.
void Windows::post_for(std::string_view label, std::function<void(desktop::Window&)> work)
{
    m_loop.post([this, label = std::string(label), work = std::move(work)] {
        if (auto* window = m_ui->book.find(label))
            work(*window);
    });
}

void Windows::open(std::string_view label, AskedBy asked)
{
    m_loop.post([this, label = std::string(label), asked] { m_ui->secondary.open(label, asked); });
}

void Windows::open_settings(AskedBy asked)
{
    m_loop.post([this, asked] { m_ui->secondary.open_settings(SecondaryWindows::OpenedFrom::Page, asked); });
}

void Windows::open_detail(DetailRequest request, AskedBy asked)
{
    // The request is stored before the opening is posted, so the page that opens finds this one or
    // a later one. Holding the lock over both keeps two callers from mixing their orders.
    const std::scoped_lock lock(m_detail_mutex);
    m_detail_request = std::move(request);
    open(detail_label, asked);
}

std::optional<DetailRequest> Windows::detail_request() const
{
    // Gives a copy and leaves the request in place, so it can be read again.
    const std::scoped_lock lock(m_detail_mutex);
    return m_detail_request;
}

void Windows::show_alert(store::ItemNumber number)
{
    m_loop.post([this, label = alert_label(number)] {
        m_ui->alerts.show(label);
        m_ui->desktop.windows.beep();
    });
}

void Windows::close(std::string_view label)
{
    post_for(label, [this](desktop::Window& window) {
        if (window.label() == main_label)
            m_ui->main.close(window);
        else if (window.label().starts_with(alert_prefix))
            close_alert(*m_ui, std::string(window.label()));
        else
            m_ui->secondary.close(window);
    });
}

void Windows::destroy(std::string_view label)
{
    // Does not go through `post_for`, so that the alert is cancelled even when no window has this
    // label.
    m_loop.post([this, label = std::string(label)] {
        m_ui->alerts.cancel(label);
        m_ui->book.destroy(label);
    });
}

void Windows::apply_theme()
{
    m_loop.post([this] { m_ui->book.apply_theme(); });
}

void Windows::set_badge(std::size_t count)
{
    m_loop.post([this, count] {
        m_ui->tray.set_badge(count);
        m_ui->main.set_badge(count);
    });
}

void Windows::tell_of_damaged_files()
{
    m_loop.post([this] { m_ui->main.tell_of_damaged_files(); });
}

void Windows::set_tray_tooltip(std::size_t open_count)
{
    m_loop.post([this, open_count] { m_ui->tray.set_tooltip(open_count); });
}

// The task may capture locals by reference because this call waits for it. For the same reason the
// caller must hold no lock that the UI thread could be waiting for. Releasing the key, or asking
// for it when it is already held, leaves `outcome` a success.
Result<void> Windows::register_quick_key(bool on)
{
    Result<void> outcome;
    m_loop.run_and_wait([&] {
        if (!on)
            m_ui->desktop.global_key.release();
        else if (!m_ui->desktop.global_key.is_grabbed())
            outcome = take_quick_key(*m_ui);
    });
    return outcome;
}

bool Windows::any_visible()
{
    // Stays true unless the task has run and found otherwise.
    bool visible = true;
    m_loop.run_and_wait([&] { visible = m_ui->book.any_visible() || m_ui->alerts.is_busy(); });
    return visible;
}

void Windows::shown(std::string_view label)
{
    post_for(label, [this](desktop::Window& window) {
        if (window.label() == main_label) {
            m_ui->main.shown(window);
        } else if (window.label().starts_with(alert_prefix)) {
            // Placed first, so that the alert does not appear elsewhere and then jump.
            m_ui->alerts.place(window);
            window.show_topmost();
        } else {
            m_ui->secondary.shown(window);
        }
    });
}

void Windows::popup_show(std::string_view label, const PopupRequest& request)
{
    post_for(label, [this, request](desktop::Window& window) { m_ui->popup.show(window, request); });
}

} // namespace tavix::windows
