/*
 * Provides a GTK window that can be hidden from assistive technology while it stays mapped. A flag
 * in the window drives this: its accessible drops the visible states, and GTK's accessible root,
 * two of whose methods are replaced when the window class is first set up, skips it. Counting,
 * fetching and indexing walk the same list with the same test, so their numbers agree. Changing
 * the flag also sends the events that tell listeners of it.
 */
#include "desktop/linux/toplevel.h"

#include <gtk/gtk-a11y.h>

#include <array>

namespace {

// GObject clears new instances to zero, so a window starts in sight without any work in its init
// function.
struct TavixToplevel {
    GtkWindow parent;
    gboolean out_of_sight;
};

struct TavixToplevelClass {
    GtkWindowClass parent;
};

struct TavixToplevelAccessible {
    GtkWindowAccessible parent;
};

struct TavixToplevelAccessibleClass {
    GtkWindowAccessibleClass parent;
};

G_DEFINE_TYPE(TavixToplevel, tavix_toplevel, GTK_TYPE_WINDOW)
G_DEFINE_TYPE(TavixToplevelAccessible, tavix_toplevel_accessible, GTK_TYPE_WINDOW_ACCESSIBLE)

bool is_out_of_sight(gpointer window)
{
    // GTK's list may hold windows of other types, which have no such flag and count as in sight. A
    // null window does too.
    return G_TYPE_CHECK_INSTANCE_TYPE(window, tavix_toplevel_get_type()) &&
           static_cast<TavixToplevel*>(window)->out_of_sight;
}

/// The windows that GTK lists under the program's root: every toplevel window that it shows.
GList* shown_windows(AtkObject* root)
{
    // The list belongs to GTK, so callers walk it without freeing it.
    return gtk_toplevel_accessible_get_children(GTK_TOPLEVEL_ACCESSIBLE(root));
}

int count_in_sight(AtkObject* root)
{
    int count = 0;
    for (GList* each = shown_windows(root); each; each = each->next)
        count += !is_out_of_sight(each->data);
    return count;
}

AtkObject* ref_in_sight(AtkObject* root, int index)
{
    for (GList* each = shown_windows(root); each; each = each->next) {
        // The index goes down only at windows in sight. With the first of three hidden, index 1
        // passes the second and returns the third, with a new reference for the caller. An index
        // past the end gives null.
        if (!is_out_of_sight(each->data) && index-- == 0)
            return ATK_OBJECT(g_object_ref(gtk_widget_get_accessible(GTK_WIDGET(each->data))));
    }
    return nullptr;
}

/// The window's place among those in sight, or -1.
int index_in_sight(gpointer window)
{
    if (is_out_of_sight(window))
        return -1;
    int index = 0;
    for (GList* each = shown_windows(atk_get_root()); each; each = each->next) {
        if (each->data == window)
            return index;
        index += !is_out_of_sight(each->data);
    }
    return -1;
}

AtkStateSet* ref_states(AtkObject* accessible)
{
    // The parent returns a set that belongs to the caller, so states can be taken out of it here.
    AtkStateSet* states = ATK_OBJECT_CLASS(tavix_toplevel_accessible_parent_class)->ref_state_set(accessible);
    if (is_out_of_sight(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)))) {
        constexpr std::array unseen{ATK_STATE_SHOWING, ATK_STATE_VISIBLE, ATK_STATE_ACTIVE};
        for (const auto state : unseen)
            atk_state_set_remove_state(states, state);
    }
    return states;
}

int index_in_root(AtkObject* accessible)
{
    return index_in_sight(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

void tavix_toplevel_accessible_class_init(TavixToplevelAccessibleClass* type)
{
    ATK_OBJECT_CLASS(type)->ref_state_set = ref_states;
    ATK_OBJECT_CLASS(type)->get_index_in_parent = index_in_root;
}

void tavix_toplevel_accessible_init(TavixToplevelAccessible* /*accessible*/) {}

void tavix_toplevel_class_init(TavixToplevelClass* type)
{
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(type), tavix_toplevel_accessible_get_type());
    // The program's root on the bus is GTK's own, made once, and lists every toplevel window that GTK
    // shows: GTK sees a parked window as shown. So its listing leaves out the windows out of sight.
    AtkObject* root = atk_get_root();
    // The methods are replaced in the root's class, and only if the root is GTK's own, so GTK must
    // be initialised before the first window is made.
    if (GTK_IS_TOPLEVEL_ACCESSIBLE(root)) {
        ATK_OBJECT_GET_CLASS(root)->get_n_children = count_in_sight;
        ATK_OBJECT_GET_CLASS(root)->ref_child = ref_in_sight;
    }
}

void tavix_toplevel_init(TavixToplevel* /*window*/) {}

} // namespace

namespace tavix::desktop {

GtkWindow* new_toplevel()
{
    // GTK itself owns a toplevel window, which lives until it is destroyed.
    return GTK_WINDOW(g_object_new(tavix_toplevel_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
}

void set_out_of_sight(GtkWindow* window, bool out_of_sight)
{
    // The window must come from the function above, since a plain GTK window has no such field.
    auto* self = G_TYPE_CHECK_INSTANCE_CAST(window, tavix_toplevel_get_type(), TavixToplevel);
    if (static_cast<bool>(self->out_of_sight) == out_of_sight)
        return;
    AtkObject* root = atk_get_root();
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(window));
    // What GTK does not list, or does not report as showing, needs no word.
    const bool listed = GTK_IS_TOPLEVEL_ACCESSIBLE(root) && g_list_find(shown_windows(root), window);
    const bool mapped = gtk_widget_get_mapped(GTK_WIDGET(window));
    // Taken before the flag changes, because a hidden window has no place. The second of three
    // windows in sight is announced as removed from 1, and on its return its place is worked out
    // after the change.
    const int index = index_in_sight(window);
    self->out_of_sight = out_of_sight;
    if (listed) {
        g_signal_emit_by_name(root, out_of_sight ? "children-changed::remove" : "children-changed::add",
                              out_of_sight ? index : index_in_sight(window), accessible);
    }
    // The flag is already set, so a listener that asks for the states on hearing this gets the new
    // ones.
    if (mapped) {
        atk_object_notify_state_change(accessible, ATK_STATE_VISIBLE, !out_of_sight);
        atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, !out_of_sight);
    }
}

} // namespace tavix::desktop
