#pragma once

#include "desktop/linux/native_dialogs.h"

namespace tavix::desktop {

/// Asks for a PIN over `owner`, which may be null, and returns at once.
void show_pin_dialog(GtkWindow* owner, const PinQuestion& question, NativeDialogs::Done done);

} // namespace tavix::desktop
