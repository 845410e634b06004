"""Holds its argument on the clipboard, as the program that it was copied in does, until it is ended.
It prints "copied" once it holds it."""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(sys.argv[1], -1)
print("copied", flush=True)
Gtk.main()
