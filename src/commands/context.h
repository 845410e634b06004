#pragma once

#include "core/clocks.h"

namespace tavix::calendars {
class Subscriptions;
}
namespace tavix::desktop {
struct Desktop;
}
namespace tavix::here {
class Here;
}
namespace tavix::passkey {
class Authenticator;
}
namespace tavix::store {
class Store;
}
namespace tavix::sync {
class Controls;
}
namespace tavix::updates {
class Updater;
}
namespace tavix::windows {
class Windows;
}

namespace tavix::commands {

class UndoStack;
struct FormSession;

/// The long-lived objects that commands work on. lib::Engine owns them; each has its own lock inside.
/// They are only declared here, so that a command includes just those it uses.
struct Context {
    const Clock& clock;
    desktop::Desktop& desktop;
    store::Store& store;
    windows::Windows& windows;
    passkey::Authenticator& authenticator;
    calendars::Subscriptions& subscriptions;
    const here::Here& here;
    const updates::Updater& updater;
    UndoStack& undo;
    FormSession& form;
    sync::Controls& sync;

    /// The present, and the zone that the PC is in.
    core::Now now() const;
};

} // namespace tavix::commands
