#pragma once

#include <gio/gio.h>

namespace tavix::desktop {

/// Sets GTK and WebKit up for a small program that mostly waits. It changes the environment, so call it
/// before there is a second thread, and before any other use of either.
void tune_toolkit();

/// Keeps that tuning from a program that we start, which may well be built on the same libraries.
void leave_out_tuning(GAppLaunchContext* launch);

} // namespace tavix::desktop
