#pragma once

#include <gtk/gtk.h>

namespace tavix::desktop {

/// A new toplevel window, of which assistive technology can be told that it is out of the person's
/// sight while GTK keeps it mapped.
GtkWindow* new_toplevel();

/// Out of sight, the window is neither showing, visible nor active on the accessibility bus, and the
/// program no longer lists it among its windows, so that a screen reader reaches neither it nor its
/// page. Back in sight, it is listed again and showing at once, before it can take the focus.
void set_out_of_sight(GtkWindow* window, bool out_of_sight);

} // namespace tavix::desktop
