#include "desktop/linux/linux_desktop.h"

#include "base/log.h"
#include "desktop/linux/bus_notifier.h"
#include "desktop/linux/clipboard_reader.h"
#include "desktop/linux/gio_opener.h"
#include "desktop/linux/glib_loop.h"
#include "desktop/linux/keyring.h"
#include "desktop/linux/login_session.h"
#include "desktop/linux/native_dialogs.h"
#include "desktop/linux/status_notifier.h"
#include "desktop/linux/toolkit_tuning.h"
#include "desktop/linux/web_windows.h"
#include "desktop/linux/x11_key.h"
#include "desktop/product.h"

#include <X11/Xlib.h>

#include <clocale>
#include <cstdlib>

namespace tavix::desktop {

namespace {

Automation asked_automation()
{
    return std::getenv("TAVIX_AUTOMATION") ? Automation::On : Automation::Off;
}

std::filesystem::path pages_folder()
{
    const char* folder = std::getenv("TAVIX_PAGES");
    return folder && asked_automation() == Automation::On ? folder : "";
}

/// What ends the program once the display has gone.
std::function<void(int)> end_without_display;

/// Xlib gives up the program once its handler of a lost display returns, and GTK's would end it
/// at once, with the window's place and the log's last lines still unwritten.
int on_display_lost(Display*)
{
    log::lib.info("the display went away");
    if (end_without_display)
        end_without_display(0);
    std::_Exit(1);
}

} // namespace

Result<void> start_toolkit()
{
    tune_toolkit();
    // The desktop finds the program's entry, and so its name and icon, by this.
    g_set_prgname(identifier.data());
    gdk_set_program_class(identifier.data());
    g_set_application_name(product_name.data());
    // Only under X can a program place its own windows; Wayland desktops offer it too.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr))
        return fail("there is no display to show it on");
    // GTK has taken the user's locale, but numbers in files never follow it.
    std::setlocale(LC_NUMERIC, "C");
    return {};
}

struct LinuxDesktop::Members {
    Members(Folders where, Process& own_process, embedded::Files pages)
        : folders(std::move(where))
        , process(own_process)
        , web_context(PageFiles(pages, pages_folder()), folders.state / "pages", asked_automation())
    {}

    Folders folders;
    Process& process;
    /// Null on a desktop without a session bus.
    Ref<GDBusConnection> bus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    GlibLoop loop;
    Events events;
    WebContext web_context;
    WebWindows windows{loop, events, web_context, bus.get()};
    StatusNotifier tray{bus.get()};
    X11Key global_key;
    BusNotifier notifier{bus.get()};
    GioOpener opener;
    NativeDialogs dialogs{loop, windows};
    ClipboardReader clipboard{loop};
    Autostart autostart{folders.autostart, process.executable()};
    LoginSession session{bus.get()};
    SealedSecrets secrets{folders.state, std::make_unique<Keyring>([this] { events.emit("changed"); })};

    Desktop services{folders, loop,    events,    windows, tray,    global_key, notifier,
                     opener,  dialogs, autostart, session, process, clipboard};
};

LinuxDesktop::LinuxDesktop(Folders folders, Process& process, embedded::Files pages)
    : m_members(std::make_unique<Members>(std::move(folders), process, pages))
{}

LinuxDesktop::~LinuxDesktop() = default;

Desktop& LinuxDesktop::services()
{
    return m_members->services;
}

Secrets& LinuxDesktop::secrets()
{
    return m_members->secrets;
}

int LinuxDesktop::run(std::function<void(int)> end)
{
    end_without_display = std::move(end);
    XSetIOErrorHandler(on_display_lost);
    return m_members->loop.run();
}

} // namespace tavix::desktop
