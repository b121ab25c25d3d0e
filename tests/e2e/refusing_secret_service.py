"""A Secret Service that is there but refuses, as a locked keyring whose
unlock the user turned down: it owns org.freedesktop.secrets on the test's
private session bus, opens sessions, and answers every search, read, store
and delete with org.freedesktop.Secret.Error.IsLocked. Each refused call is
written to a file, one method name a line.

Run with the system Python (python3-dbus, python3-gi):
    /usr/bin/python3 refusing_secret_service.py --record FILE
"""

import argparse
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.secrets"
PATH = "/org/freedesktop/secrets"
SERVICE = "org.freedesktop.Secret.Service"


class Locked(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.IsLocked"


class Service(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record

    def refuse(self, method):
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(method + "\n")
        raise Locked("the collection is locked and was not unlocked")

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, _input):
        return dbus.String("", variant_level=1), dbus.ObjectPath(PATH + "/session/1")

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, _attributes):
        self.refuse("SearchItems")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, _name):
        self.refuse("ReadAlias")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, _objects):
        self.refuse("Unlock")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, _items, _session):
        self.refuse("GetSecrets")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, _properties, _alias):
        self.refuse("CreateCollection")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Service(bus, args.record)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("refusing secret service ready", flush=True)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    sys.exit(main())
