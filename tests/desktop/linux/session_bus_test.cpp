/*
 * Tests the tray icon and the notifications over a real D-Bus daemon that each test starts for
 * itself. The test plays the other side, a panel's watcher or a notification service, on its own
 * connection, while the program's side uses `m_tray_bus`. Both sides run in one thread and are
 * served by the default main loop, so nothing is answered unless the test runs that loop. Hence
 * the tests wait with `wait_until` or `settle` before they judge a result.
 */
#include "desktop/linux/bus_notifier.h"
#include "desktop/linux/status_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tavix::desktop {
namespace {

// Serves both as the bus name to own and as the interface name of the signals.
constexpr auto watcher_name = "org.kde.StatusNotifierWatcher";
constexpr auto watcher_path = "/StatusNotifierWatcher";
constexpr auto item_interface = "org.kde.StatusNotifierItem";

/// Runs the loop until `done` holds, for at most five seconds.
bool wait_until(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The iteration doesn't block, so the deadline is noticed even when no event arrives.
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

/// Lets the loop run for a while, for what should not happen.
void settle()
{
    // The end is worked out once, when the lambda is made, and lies 200 milliseconds ahead, well
    // within the limit of `wait_until`.
    wait_until([end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200)] {
        return std::chrono::steady_clock::now() > end;
    });
}

Ref<GDBusConnection> connect_to(GTestDBus* bus)
{
    // Opens a new connection on each call, so the watcher and the tray are separate peers on the
    // bus, as two programs would be. The message bus flag makes GDBus register with the daemon,
    // without which no names could be owned.
    return Ref<GDBusConnection>(g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

/// A panel's watcher of items on the bus, with or without a host that draws them.
class Watcher {
public:
    Watcher(GTestDBus* bus, bool hosted)
        : m_bus(connect_to(bus))
        , m_hosted(hosted)
    {
        static constexpr auto xml = R"xml(
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>)xml";
        // GDBus takes plain function pointers, so the handlers capture nothing and get the watcher
        // through the user data.
        const auto on_method = [](GDBusConnection*, const char*, const char*, const char*, const char*,
                                  GVariant* arguments, GDBusMethodInvocation* call, gpointer self) {
            // `&s` only borrows the text from the arguments; the list makes its own copy.
            const char* service = nullptr;
            g_variant_get(arguments, "(&s)", &service);
            static_cast<Watcher*>(self)->registered.emplace_back(service);
            g_dbus_method_invocation_return_value(call, nullptr);
        };
        const auto on_property = [](GDBusConnection*, const char*, const char*, const char*, const char*, GError**,
                                    gpointer self) {
            return g_variant_new_boolean(static_cast<Watcher*>(self)->m_hosted);
        };
        const GDBusInterfaceVTable handlers{on_method, on_property, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        // The object is registered before the name is requested. An item that sees the name appear
        // can then call the watcher at once.
        m_registration = g_dbus_connection_register_object(m_bus.get(), watcher_path, node->interfaces[0], &handlers,
                                                           this, nullptr, nullptr);
        // The registration holds its own reference to the interface, so the parsed node can go.
        g_dbus_node_info_unref(node);
        m_name = g_bus_own_name_on_connection(m_bus.get(), watcher_name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                              nullptr, nullptr);
    }
    // GDBus holds the address of this object as user data, so a copy would not receive the calls,
    // and would release the same ids again.
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    ~Watcher()
    {
        // Giving up the name is what tells the tray that the watcher has gone.
        g_bus_unown_name(m_name);
        g_dbus_connection_unregister_object(m_bus.get(), m_registration);
        // Waits until the release has been written to the bus, so that it doesn't depend on what
        // becomes of the connection afterwards.
        g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
    }

    /// A tray comes, or goes, as a panel starts or ends.
    void set_hosted(bool hosted)
    {
        // Changed before the signal goes out, so an item that reads the property on hearing it
        // gets the new value.
        m_hosted = hosted;
        g_dbus_connection_emit_signal(m_bus.get(), nullptr, watcher_path, watcher_name,
                                      hosted ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                                      nullptr, nullptr);
    }

    /// A property of the item, as the host reads it.
    OwnedVariant item_property(const char* name) const
    {
        const auto answer = call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", item_interface, name));
        GVariant* value = nullptr;
        // Unpacking the variant gives a reference of its own, which the result takes over. After
        // an error the value stays null.
        if (answer)
            g_variant_get(answer.get(), "(v)", &value);
        return OwnedVariant(value);
    }

    /// Calls a method of the item, as a click on the icon does, and whether it was answered.
    bool call_item(const char* method) const
    {
        // The two numbers are the position of the click, which these methods take as arguments.
        return call(item_interface, method, g_variant_new("(ii)", 10, 10)) != nullptr;
    }

    // The services that have registered, in order of arrival. Calls to the item go to the last
    // one, so there must be one before `item_property` or `call_item` is used.
    std::vector<std::string> registered;

private:
    /// The item's answer, or null for an error. The loop runs meanwhile, so that the item can answer.
    OwnedVariant call(const char* interface, const char* method, GVariant* arguments) const
    {
        // Lies on the stack while GDBus holds its address, so the function may not return before
        // `done` is set.
        struct Call {
            bool done = false;
            OwnedVariant answer;
        } call;
        // A failed call finishes with null, which becomes the answer. `done` is set in either
        // case, or the loop below would never end.
        const auto answered = [](GObject* bus, GAsyncResult* result, gpointer waiting) {
            auto* call = static_cast<Call*>(waiting);
            call->answer.reset(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
            call->done = true;
        };
        // A synchronous call would block the thread in which the item has to answer. The timeout
        // of -1 is GDBus's default.
        g_dbus_connection_call(m_bus.get(), registered.back().c_str(), "/StatusNotifierItem", interface, method,
                               arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, answered, &call);
        // The bus gives up on a call on its own, so this ends.
        while (!call.done)
            g_main_context_iteration(nullptr, TRUE);
        // A member of a local variable is not moved on return by itself, hence the explicit move.
        return std::move(call.answer);
    }

    Ref<GDBusConnection> m_bus;
    bool m_hosted;
    // The ids of the object and the name, kept for the destructor.
    guint m_registration = 0;
    guint m_name = 0;
};

/// A session bus of the test's own.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_bus);
        // The connection handed to the code under test; the watcher and the service open others.
        m_tray_bus = connect_to(m_bus);
    }

    void TearDown() override
    {
        // The connection is let go before the daemon behind it stops. Objects in the test's body
        // that use it are gone by then.
        m_tray_bus.reset();
        g_test_dbus_down(m_bus);
        g_object_unref(m_bus);
    }

    GTestDBus* m_bus = nullptr;
    Ref<GDBusConnection> m_tray_bus;
};

// The empty classes only give the two groups of tests their names.
class Tray : public PrivateBus {};
class Notifications : public PrivateBus {};

TEST_F(Tray, HasAPlaceOnlyWhileAWatcherTellsOfAHostThatDrawsIt)
{
    // The tray is shown before any watcher exists, so it must register later, when the name
    // appears.
    StatusNotifier tray(m_tray_bus.get());
    tray.show([] {});
    {
        // A watcher that a toolkit's service started, with no panel to draw the icon.
        Watcher watcher(m_bus, false);
        ASSERT_TRUE(wait_until([&] { return !watcher.registered.empty(); }));
        // Registering alone must not count as having a place, so the test leaves time for late
        // answers before it checks.
        settle();
        EXPECT_FALSE(tray.has_place());

        watcher.set_hosted(true);
        EXPECT_TRUE(wait_until([&] { return tray.has_place(); }));
        watcher.set_hosted(false);
        EXPECT_TRUE(wait_until([&] { return !tray.has_place(); }));
        watcher.set_hosted(true);
        EXPECT_TRUE(wait_until([&] { return tray.has_place(); }));
    }
    // The watcher ended without a signal about its host, so the loss of its name has to be enough.
    EXPECT_TRUE(wait_until([&] { return !tray.has_place(); }));

    // A panel that starts again: the icon goes back into it.
    Watcher again(m_bus, true);
    // The new watcher starts with an empty list, so this shows that the tray registered again by
    // itself.
    ASSERT_TRUE(wait_until([&] { return again.registered.size() == 1; }));
    EXPECT_TRUE(wait_until([&] { return tray.has_place(); }));
}

TEST_F(Tray, GivesAPanelItsPictureAsARGBAndAnswersEveryClick)
{
    // Here the watcher is there first, the opposite order to the test above.
    Watcher watcher(m_bus, true);
    StatusNotifier tray(m_tray_bus.get());
    int clicks = 0;
    tray.show([&] { ++clicks; });
    ASSERT_TRUE(wait_until([&] { return !watcher.registered.empty() && tray.has_place(); }));

    // Red, half-transparent green, blue and clear.
    tray.set_icon({2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0}});
    const auto pictures = watcher.item_property("IconPixmap");
    ASSERT_EQ(g_variant_n_children(pictures.get()), 1u);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // `@ay` hands out the bytes as a value with its own reference, which is released below.
    g_variant_get_child(pictures.get(), 0, "(ii@ay)", &width, &height, &bytes);
    gsize length = 0;
    // The pointer leads into `bytes`, which must live until the comparison is done.
    const auto* pixels = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // Alpha moves from the end of each pixel to its front: the green one goes in as 0, 255, 0, 128
    // and comes out as 128, 0, 255, 0.
    EXPECT_EQ(std::vector<guint8>(pixels, pixels + length),
              (std::vector<guint8>{255, 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 0}));
    g_variant_unref(bytes);

    for (const auto* method : {"Activate", "SecondaryActivate", "ContextMenu"})
        EXPECT_TRUE(watcher.call_item(method)) << method;
    // All three methods are answered, but just one of them may count as a click. After the first
    // click the loop runs on, so a second would still be noticed.
    EXPECT_TRUE(wait_until([&] { return clicks == 1; }));
    settle();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Notifications, NameTheProgramsDesktopEntry)
{
    // A notification service that keeps what it was given.
    const Ref<GDBusConnection> service(connect_to(m_bus));
    static constexpr auto xml = R"xml(
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
</interface></node>)xml";
    const auto on_method = [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* arguments,
                              GDBusMethodInvocation* call, gpointer shown) {
        // Takes a reference, since the arguments belong to the call and would otherwise go with
        // it.
        static_cast<std::vector<OwnedVariant>*>(shown)->emplace_back(g_variant_ref(arguments));
        // Notify returns the notification's id, and any number above zero will do here.
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1));
    };
    std::vector<OwnedVariant> shown;
    const GDBusInterfaceVTable handlers{on_method, nullptr, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_dbus_connection_register_object(service.get(), "/org/freedesktop/Notifications", node->interfaces[0], &handlers,
                                      &shown, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    bool owned = false;
    const auto acquired = [](GDBusConnection*, const char*, gpointer owned) { *static_cast<bool*>(owned) = true; };
    g_bus_own_name_on_connection(service.get(), "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, acquired,
                                 nullptr, &owned, nullptr);
    // Until the name is owned, a notification would not reach this service.
    ASSERT_TRUE(wait_until([&] { return owned; }));

    // The notifier is a temporary that is gone after this statement, so the message must arrive
    // without it.
    BusNotifier(m_tray_bus.get()).notify("Tavix is still running", "Your reminders will still pop up.");
    ASSERT_TRUE(wait_until([&] { return !shown.empty(); }));
    const char* entry = nullptr;
    // The hints are the seventh argument, after the name, the id, the icon, the two texts and the
    // actions.
    GVariant* hints = g_variant_get_child_value(shown.front().get(), 6);
    // `&s` points into the hints, so they are released only after the comparison.
    EXPECT_TRUE(g_variant_lookup(hints, "desktop-entry", "&s", &entry));
    EXPECT_STREQ(entry, "com.pelko.tavix");
    g_variant_unref(hints);
}

} // namespace
} // namespace tavix::desktop
