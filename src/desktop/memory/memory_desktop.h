#pragma once

#include "desktop/desktop.h"
#include "desktop/memory/memory_loop.h"
#include "desktop/memory/memory_services.h"
#include "desktop/memory/memory_windows.h"

namespace tavix::desktop {

/// A whole desktop without a screen, for tests and tavix-headless. Its files are real.
struct MemoryDesktop {
    /// The executable that the program takes for its own lies in the state folder, so that no
    /// update ever replaces the test itself.
    MemoryDesktop(Folders where, const Clock& clock)
        : folders(std::move(where))
        , loop(clock)
    {}

    Folders folders;
    MemoryLoop loop;
    Events events;
    MemoryWindows windows{loop};
    MemoryTray tray;
    MemoryKey global_key;
    MemoryNotifier notifier;
    MemoryOpener opener;
    MemoryDialogs dialogs;
    MemoryClipboard clipboard;
    MemorySession session;
    MemoryProcess process{folders.state / "tavix"};
    Autostart autostart{folders.autostart, process.program};

    Desktop services{folders, loop,    events,    windows, tray,    global_key, notifier,
                     opener,  dialogs, autostart, session, process, clipboard};
};

} // namespace tavix::desktop
