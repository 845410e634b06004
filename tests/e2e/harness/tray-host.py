"""A panel's watcher of tray items on the session bus. With --no-host it tells of no host that draws
them, as a watcher does that a toolkit's service started on a desktop without a tray.

It prints a JSON line when it is ready and one for each item that registers, with what a panel
reads of it.
"""

import json
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>
"""

hosted = "--no-host" not in sys.argv
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []


def say(value):
    print(json.dumps(value), flush=True)


def read_item(name, path):
    answer = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ITEM,)),
                           GLib.VariantType.new("(a{sv})"), Gio.DBusCallFlags.NONE, 5000, None)
    properties = answer.unpack()[0]
    # The pictures' sizes: each is ARGB32, four bytes a pixel.
    properties["IconPixmap"] = [[width, height, len(data)] for width, height, data in properties["IconPixmap"]]
    del properties["ToolTip"]
    return properties


def on_call(connection, sender, path, interface, method, parameters, invocation):
    invocation.return_value(None)
    if method != "RegisterStatusNotifierItem":
        return
    service = parameters.unpack()[0]
    # The item names its bus name, or an object path of its own.
    name, item_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
    items.append(name + item_path)
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                    GLib.Variant("(s)", (name + item_path,)))
    say({"registered": read_item(name, item_path)})


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", hosted)
    return GLib.Variant("i", 0)


interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
bus.register_object("/StatusNotifierWatcher", interface, on_call, on_property, None)
Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, None, None)
say({"ready": True})
GLib.MainLoop().run()
