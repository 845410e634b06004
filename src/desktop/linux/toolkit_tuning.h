#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace tavix::desktop {

/// Sets GTK and WebKit up for a small program that mostly waits. It changes the environment, so call it
/// before there is a second thread, and before any other use of either.
void tune_toolkit();

/// The theme that GTK_THEME named, as "Adwaita:dark". GTK, and WebKit with it, would hold to it whatever
/// the program asks, so `tune_toolkit` takes it out of the environment and the program follows it as the
/// desktop's own theme.
const std::optional<std::string>& environment_theme();

/// Keeps that tuning from a program that we start, which may well be built on the same libraries.
void leave_out_tuning(GAppLaunchContext* launch);

} // namespace tavix::desktop
