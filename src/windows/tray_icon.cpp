/*
 * Keeps the tray's picture, tooltip and menu in step with the program. Events only post a rebuild
 * to the loop, and the sign-in state is read when that task runs. The menu and the listeners hold
 * `this` and call into the main and secondary windows, so all of these must outlive their use.
 */
#include "windows/tray_icon.h"

#include "base/log.h"
#include "desktop/product.h"
#include "labels/translate.h"
#include "store/store.h"
#include "windows/icons.h"

#include <algorithm>

namespace tavix::windows {

void TrayIcon::show()
{
    // `m_size` starts at 0 and `icon_size` gives at least 16, so this call draws although the
    // count is still 0.
    set_badge(0);
    m_desktop.tray.set_tooltip(std::string(desktop::product_name));
    build_menu();
    m_desktop.tray.show([this] { m_main.summon(); });

    m_desktop.events.listen([this](const desktop::Event& event) {
        if (event.name == "language")
            m_desktop.loop.post([this] { build_menu(); });
        if (event.name == "changed") {
            m_desktop.loop.post([this] {
                // "changed" rebuilds the menu only when signing in or out has made its Settings
                // entry wrong.
                if (is_signed_in() != m_offers_settings)
                    build_menu();
            });
        }
    });
}

void TrayIcon::set_tooltip(std::size_t open_count)
{
    m_desktop.tray.set_tooltip(labels::desktop_text(
        labels::trf("Tavix - {0} open", labels::count_text(static_cast<std::int64_t>(open_count)))));
}

void TrayIcon::set_badge(std::size_t count)
{
    const int size = icon_size();
    if (count == m_count && size == m_size)
        return;
    // The first drawing, from size 0, is no change of size and is not logged.
    if (m_size != 0 && size != m_size)
        log::lib.info("tray icons at {} px (were {})", size, m_size);
    m_count = count;
    m_size = size;
    m_desktop.tray.set_icon(program_icon(size, count));
}

void TrayIcon::build_menu()
{
    const int size = icon_size();
    const auto ink = m_desktop.windows.is_desktop_dark() ? Ink::White : Ink::Black;
    // Kept so that the "changed" listener can compare it with the state at that time.
    m_offers_settings = is_signed_in();

    std::vector<desktop::MenuItem> menu;
    menu.push_back({labels::desktop_text(labels::tr("Open Tavix")), program_icon(size), [this] { m_main.summon(); }});
    if (m_offers_settings) {
        menu.push_back({labels::desktop_text(labels::tr("Settings")), menu_icon("gear.svg", size, ink),
                        [this] { m_secondary.open_settings(SecondaryWindows::OpenedFrom::Tray); }});
    }
    menu.emplace_back();
    menu.push_back({labels::desktop_text(labels::tr("Quit")), menu_icon("cross.svg", size, ink),
                    [this] { m_desktop.loop.exit(0); }});
    m_desktop.tray.set_menu(std::move(menu));
}

int TrayIcon::icon_size() const
{
    constexpr int smallest = 16;
    constexpr int largest = 64;
    // A tray that reports 0 gets pictures of 16 pixels, and one that reports 100 gets 64.
    return std::clamp(m_desktop.tray.icon_size(), smallest, largest);
}

bool TrayIcon::is_signed_in() const
{
    return m_store.sync_state()->is_signed_in();
}

} // namespace tavix::windows
