#!/usr/bin/python3
"""Answers for the accessibility bus on this session bus with another
session's accessibility bus: `a11y_bus_alias.py <address>`.

A program asks its session bus for "org.a11y.Bus" to find where to put its
controls for screen readers. A second copy of Lirva runs on a session bus of
its own (its own secret store), yet the journey reads one accessibility bus;
this stands in for the launcher on that bus and names the first session's
bus, with screen reading on, until it is ended.
"""

import sys

from gi.repository import Gio, GLib

INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>
"""


def main():
    if len(sys.argv) != 2 or not sys.argv[1]:
        print(__doc__, file=sys.stderr)
        return 2
    address = sys.argv[1]
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
    loop = GLib.MainLoop()

    def on_call(_connection, _sender, _path, _interface, method, _parameters, invocation):
        if method == "GetAddress":
            invocation.return_value(GLib.Variant("(s)", (address,)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_property(_connection, _sender, _path, _interface, _name):
        return GLib.Variant("b", True)

    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for interface in node.interfaces:
        connection.register_object("/org/a11y/bus", interface, on_call, on_property, None)
    # DBUS_NAME_FLAG_DO_NOT_QUEUE: the name now, or not at all.
    answer = connection.call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        GLib.Variant("(su)", ("org.a11y.Bus", 4)), GLib.VariantType("(u)"),
        Gio.DBusCallFlags.NONE, -1, None)
    if answer.unpack()[0] != 1:
        print("org.a11y.Bus is taken on this session bus", file=sys.stderr)
        return 1
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
