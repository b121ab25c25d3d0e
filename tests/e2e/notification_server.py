"""A small desktop notification server for the end-to-end tests: it owns
org.freedesktop.Notifications on the test's private session bus, writes
every Notify call it receives to a file as a JSON line, and with
--invoke-default answers each one, a moment later, by emitting
ActionInvoked(id, "default") as a click on the notification would. With
--markup it says it reads markup in the body, as most desktops' servers do.

Run with the system Python (python3-dbus, python3-gi):
    /usr/bin/python3 notification_server.py --record FILE [--invoke-default]
"""

import argparse
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, record, invoke_default, markup):
        super().__init__(bus, PATH)
        self.record = record
        self.invoke_default = invoke_default
        self.markup = markup
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        notification_id = int(replaces_id) or self.next_id
        if notification_id == self.next_id:
            self.next_id += 1
        entry = {
            "id": notification_id,
            "app_name": str(app_name),
            "replaces_id": int(replaces_id),
            "app_icon": str(app_icon),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(a) for a in actions],
            "hints": {str(k): str(v) for k, v in hints.items()},
            "timeout": int(timeout),
        }
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")
        if self.invoke_default and "default" in entry["actions"]:
            GLib.timeout_add(500, self._invoke, notification_id)
        return dbus.UInt32(notification_id)

    def _invoke(self, notification_id):
        self.ActionInvoked(dbus.UInt32(notification_id), "default")
        self.NotificationClosed(dbus.UInt32(notification_id), dbus.UInt32(2))
        return False

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"] + (["body-markup"] if self.markup else [])

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ["kesvane-test", "kesvane", "1", "1.2"]

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(dbus.UInt32(notification_id), dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--invoke-default", action="store_true")
    parser.add_argument("--markup", action="store_true")
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, args.record, args.invoke_default, args.markup)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("notification server ready", flush=True)
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    sys.exit(main())
