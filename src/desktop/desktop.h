#pragma once

#include "desktop/autostart.h"
#include "desktop/clipboard.h"
#include "desktop/dialogs.h"
#include "desktop/events.h"
#include "desktop/folders.h"
#include "desktop/global_key.h"
#include "desktop/main_loop.h"
#include "desktop/notifier.h"
#include "desktop/opener.h"
#include "desktop/process.h"
#include "desktop/session.h"
#include "desktop/tray.h"
#include "desktop/window_system.h"

namespace tavix::desktop {

/// Everything that the program needs of a desktop. The real one is in linux/, the one for tests in
/// memory/. A component that needs little takes just those members.
struct Desktop {
    const Folders& folders;
    MainLoop& loop;
    Events& events;
    WindowSystem& windows;
    Tray& tray;
    GlobalKey& global_key;
    Notifier& notifier;
    Opener& opener;
    Dialogs& dialogs;
    const Autostart& autostart;
    Session& session;
    Process& process;
    Clipboard& clipboard;
};

} // namespace tavix::desktop
