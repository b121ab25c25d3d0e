#!/usr/bin/env python3
"""Folders are layers: no include runs up or sideways.

Every quoted include in the program's sources is read, resolved from the
source root, and checked against what its folder may see. The widget-free
cores of a room (its child folders) see only the layers below the room, never
the room's windows above them.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))

BOTTOM_SEES = {
    "platform": set(),
    "text": set(),
    "config": {"text"},
    "loader": set(),
    "tasks": set(),
    "net": {"text", "loader"},
    "couriers": {"text", "config", "platform"},
    "kuaidi100": {"text", "config", "net", "couriers"},
    "base": {"text", "config"},
}
BOTTOM = set(BOTTOM_SEES)
ROOMS = {"query", "saved", "look"}
TOP = "app"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    return path.split("/", 1)[0]


def room_core(path):
    """'query/core' for query/core/x.cpp, None for a room's own windows."""
    parts = path.split("/")
    if parts[0] in ROOMS and len(parts) > 2:
        return "/".join(parts[:2])
    return None


def allowed(source, header):
    src, dst = layer_of(source), layer_of(header)
    if src == dst:
        core = room_core(source)
        # A room's core sees its sibling cores, never the room's windows.
        return core is None or room_core(header) is not None
    if src in BOTTOM:
        return dst in BOTTOM_SEES[src]
    if src in ROOMS:
        return dst in BOTTOM
    if src == TOP:
        return dst in BOTTOM or dst in ROOMS
    return True


def main():
    faults = []
    for layer in sorted(BOTTOM | ROOMS | {TOP}):
        for folder, _, names in os.walk(os.path.join(ROOT, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), ROOT)
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1).endswith(".moc"):
                            continue
                        header = m.group(1)
                        where = f"{path}:{number}: {header}"
                        if not os.path.isfile(os.path.join(ROOT, header)):
                            faults.append(f"{where}: not a path from the source root")
                        elif not allowed(path, header):
                            faults.append(f"{where}: runs up or sideways")
    for fault in faults:
        print(fault)
    if not faults:
        print("every include runs down or within its layer")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
