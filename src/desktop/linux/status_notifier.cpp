/*
 * Offers the tray icon as an object on the session bus, registers it with the desktop's watcher
 * and keeps track of whether a panel draws it. Showing it exports the object, subscribes to the
 * watcher's signals and then watches for its name, and whenever a watcher appears the item
 * registers anew and asks for a host. A new icon or tooltip is stored and announced by a signal
 * without a value, and the panel reads it back through the property handler. The menu travels
 * apart from this, through a dbusmenu server at a path that a property names. The bus callbacks
 * hold a bare pointer to the object, so the destructor has to end them.
 */
#include "desktop/linux/status_notifier.h"

#include "desktop/linux/monitors.h"
#include "desktop/linux/pixbuf.h"
#include "desktop/product.h"

#include <libdbusmenu-glib/client.h>

#include <algorithm>
#include <utility>

namespace tavix::desktop {

namespace {

// The watcher uses one name for both its place on the bus and its interface, so calls and
// subscriptions pass this constant for either.
constexpr auto watcher_name = "org.kde.StatusNotifierWatcher";
constexpr auto watcher_path = "/StatusNotifierWatcher";
constexpr auto item_interface = "org.kde.StatusNotifierItem";
constexpr auto item_path = "/StatusNotifierItem";
constexpr auto menu_path = "/StatusNotifierItem/Menu";

/// Panels draw their icons at 16 to 32 pixels and scale down well.
constexpr int unscaled_icon_size = 32;

// GDBus checks calls and property reads against this text before the handlers see them, so a
// property added to the handler must be declared here too, with the type that the handler returns.
constexpr auto introspection = R"xml(
<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate">
    <arg type="i" direction="in"/><arg type="i" direction="in"/>
  </method>
  <method name="ContextMenu">
    <arg type="i" direction="in"/><arg type="i" direction="in"/>
  </method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
</interface></node>
)xml";

GVariant* text_variant(std::string_view text)
{
    // The string in between supplies the closing null, which a view need not have. The variant
    // copies it.
    return g_variant_new_string(std::string(text).c_str());
}

/// A list of one picture, its pixels as alpha, red, green, blue.
GVariant* pixmap_variant(const Image& icon)
{
    // The caller's picture stays as it is, since this is a copy. Moving the fourth byte of each
    // pixel to the front turns 10, 20, 30, 255 into 255, 10, 20, 30.
    auto argb = icon.rgba;
    for (auto pixel = argb.begin(); pixel != argb.end(); pixel += 4)
        std::rotate(pixel, pixel + 3, pixel + 4);
    GVariant* picture = g_variant_new("(ii@ay)", icon.size, icon.size,
                                      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    // With no type given, the array takes its type from the first child, so it could not be built
    // this way from an empty list.
    return g_variant_new_array(nullptr, &picture, 1);
}

void set_menu_icon(DbusmenuMenuitem* entry, const Image& icon)
{
    // The menu protocol carries an entry's picture as PNG data. If the encoding fails, the entry
    // just has no picture.
    char* png = nullptr;
    gsize size = 0;
    if (gdk_pixbuf_save_to_buffer(to_pixbuf(icon).get(), &png, &size, "png", nullptr, nullptr)) {
        dbusmenu_menuitem_property_set_byte_array(entry, DBUSMENU_MENUITEM_PROP_ICON_DATA,
                                                  reinterpret_cast<guchar*>(png), size);
        g_free(png);
    }
}

// An item without an action becomes a separator, and its text and icon go unused.
Ref<DbusmenuMenuitem> make_entry(MenuItem item)
{
    using Action = std::function<void()>;

    Ref<DbusmenuMenuitem> entry(dbusmenu_menuitem_new());
    if (!item.action) {
        dbusmenu_menuitem_property_set(entry.get(), DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        return entry;
    }
    dbusmenu_menuitem_property_set(entry.get(), DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
    set_menu_icon(entry.get(), item.icon);
    // The swapped connection passes the action first, so the handler can leave out the entry and
    // the timestamp that follow it.
    const auto run = +[](Action* action) { (*action)(); };
    // The action lives on the heap as long as its signal handler does, and GLib deletes it when
    // the entry goes.
    const auto release = [](gpointer action, GClosure*) { delete static_cast<Action*>(action); };
    g_signal_connect_data(entry.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(run),
                          new Action(std::move(item.action)), release, G_CONNECT_SWAPPED);
    return entry;
}

} // namespace

// The menu server exists from here on, so a menu can be set before the icon is shown. Without a
// bus it stays null.
StatusNotifier::StatusNotifier(GDBusConnection* bus)
    : m_bus(bus)
    , m_menu(bus ? dbusmenu_server_new(menu_path) : nullptr)
{}

StatusNotifier::~StatusNotifier()
{
    // Each handle is null or zero until it is set up, so this also holds for an icon that was
    // never shown.
    if (m_asking)
        g_cancellable_cancel(m_asking.get());
    if (m_host_signals)
        g_dbus_connection_signal_unsubscribe(m_bus, m_host_signals);
    if (m_watch)
        g_bus_unwatch_name(m_watch);
    if (m_registration)
        g_dbus_connection_unregister_object(m_bus, m_registration);
}

void StatusNotifier::show(std::function<void()> on_click)
{
    if (!m_bus)
        return;
    // The action must not be empty, as a click calls it without a check.
    m_on_click = std::move(on_click);
    export_item();
    // A watcher may run without any tray to draw its items, as when a toolkit's service started it.
    const auto on_host = [](GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant*,
                            gpointer self) {
        auto* tray = static_cast<StatusNotifier*>(self);
        if (std::string_view(name) == "StatusNotifierHostRegistered")
            tray->m_hosted = true;
        else if (std::string_view(name) == "StatusNotifierHostUnregistered")
            tray->ask_for_host();
    };
    // No signal is named, so all that the watcher's interface sends arrive here, and the handler
    // picks out the two about hosts.
    m_host_signals = g_dbus_connection_signal_subscribe(m_bus, watcher_name, watcher_name, nullptr, watcher_path,
                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host, this, nullptr);
    // At sign-in the panel may start after us, and it may restart at any time.
    const auto appeared = [](GDBusConnection*, const char*, const char*, gpointer self) {
        static_cast<StatusNotifier*>(self)->on_watcher(true);
    };
    const auto gone = [](GDBusConnection*, const char*, gpointer self) {
        static_cast<StatusNotifier*>(self)->on_watcher(false);
    };
    // GLib calls one of the two handlers for the present state as well, so a watcher that was
    // running before us is also registered with.
    m_watch = g_bus_watch_name_on_connection(m_bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, gone, this,
                                             nullptr);
}

void StatusNotifier::on_watcher(bool present)
{
    // An answer of the watcher that went must not count for the one that comes.
    if (m_asking)
        g_cancellable_cancel(m_asking.get());
    // Until the new watcher answers, the icon counts as having no place.
    m_hosted = false;
    if (!present)
        return;
    // The connection's unique name is enough, so the program claims no name of its own for the
    // icon. The reply is not waited for.
    g_dbus_connection_call(m_bus, watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(m_bus)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    ask_for_host();
}

void StatusNotifier::ask_for_host()
{
    // Only the latest question counts, so an earlier one still under way is dropped.
    if (m_asking)
        g_cancellable_cancel(m_asking.get());
    m_asking.reset(g_cancellable_new());
    const auto answered = [](GObject* bus, GAsyncResult* result, gpointer self) {
        GlibError error;
        const OwnedVariant answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, error.out()));
        // A cancelled call still ends here, perhaps after the object is gone, so this check must
        // come before self is touched.
        if (g_error_matches(*error.out(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
            return;
        auto* tray = static_cast<StatusNotifier*>(self);
        // A watcher that can't tell is taken to have its tray, as the older ones always did. Its
        // signals come in order with its answer, so the answer holds until the next one.
        gboolean hosted = TRUE;
        if (answer) {
            GVariant* inner = nullptr;
            // The reply is a tuple around a variant around the value. Unpacking gives a reference
            // of our own, which the owner below releases.
            g_variant_get(answer.get(), "(v)", &inner);
            const OwnedVariant value(inner);
            if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
                hosted = g_variant_get_boolean(value.get());
        }
        tray->m_hosted = hosted;
    };
    g_dbus_connection_call(m_bus, watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, m_asking.get(), answered, this);
}

void StatusNotifier::export_item()
{
    const auto on_method = [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                              GDBusMethodInvocation* call, gpointer self) {
        // A right or middle click does nothing: the menu comes from the tray's own drawing of it.
        g_dbus_method_invocation_return_value(call, nullptr);
        // The reply has already been sent, so the panel does not wait for the action to finish.
        if (std::string_view(method) == "Activate")
            static_cast<StatusNotifier*>(self)->m_on_click();
    };
    const auto on_property = [](GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                                gpointer self) { return static_cast<const StatusNotifier*>(self)->property(name); };
    // GDBus copies this table and keeps its own reference to the interface, so both the table and
    // the parsed node can go when this method ends. There is no setter, as the properties are
    // read-only.
    const GDBusInterfaceVTable handlers{on_method, on_property, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    // A failed registration leaves zero here, and later changes are then stored without a signal.
    m_registration =
        g_dbus_connection_register_object(m_bus, item_path, node->interfaces[0], &handlers, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

// Of the declared properties only IconName has no case of its own, and it gets the empty text at
// the end.
GVariant* StatusNotifier::property(std::string_view name) const
{
    if (name == "Category")
        return text_variant("ApplicationStatus");
    if (name == "Id")
        return text_variant(identifier);
    if (name == "Title")
        return text_variant(product_name);
    if (name == "Status")
        return text_variant("Active");
    if (name == "IconPixmap")
        return pixmap_variant(m_icon);
    // The null stands for an empty list of pictures. The text goes into the title field, and the
    // description stays empty.
    if (name == "ToolTip")
        return g_variant_new("(sa(iiay)ss)", "", nullptr, m_tooltip.c_str(), "");
    // False tells the panel that a click is to activate the item and not merely open its menu.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(menu_path);
    // An icon name would win over the picture, which carries the count.
    return text_variant("");
}

void StatusNotifier::signal(const char* name) const
{
    if (m_registration)
        g_dbus_connection_emit_signal(m_bus, nullptr, item_path, item_interface, name, nullptr, nullptr);
}

int StatusNotifier::icon_size() const
{
    // At a toolkit scale of 2 this asks for 64 pixels.
    return unscaled_icon_size * toolkit_scale();
}

void StatusNotifier::set_icon(const Image& icon)
{
    m_icon = icon;
    signal("NewIcon");
}

void StatusNotifier::set_tooltip(const std::string& text)
{
    // The exchange stores the new text and hands back the old, so an unchanged tooltip sends
    // nothing.
    if (std::exchange(m_tooltip, text) != text)
        signal("NewToolTip");
}

void StatusNotifier::set_menu(std::vector<MenuItem> items)
{
    if (!m_menu)
        return;
    // Each call builds a whole new tree and swaps the root, so nothing of the former menu has to
    // be matched up. The parent keeps its own references to the entries.
    const Ref<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
    for (auto& item : items)
        dbusmenu_menuitem_child_append(root.get(), make_entry(std::move(item)).get());
    dbusmenu_server_set_root(m_menu.get(), root.get());
}

} // namespace tavix::desktop
