#pragma once

namespace tavix {
class Clock;
}

namespace tavix::commands {

/// The long-lived objects that commands work on. lib::Engine owns them; each has its own lock inside.
/// They are only declared here, so that a command includes just those it uses.
struct Context {
    const Clock& clock;
};

} // namespace tavix::commands
