"""Steps the settings tests share: opening 文件 → 设置, choosing in it, and
the environment a run needs (its own system settings folder, extra values).
"""

import os
import stat

import driver
from harness import wait_for

POLL_CUSTOMER = "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21"
POLL_KEY = "kesvaneStandinKey"
FAILED_ROAD_TEXT = "原有接口没有回应，可在 文件 → 设置 中改用快递100网页查询"


class Environment:
    """Values put into os.environ for the programs started meanwhile (the
    harness copies os.environ), taken back afterwards."""

    def __init__(self, **values):
        self.values = values
        self.saved = {}

    def __enter__(self):
        for name, value in self.values.items():
            self.saved[name] = os.environ.get(name)
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        return self

    def __exit__(self, *_):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def settings_path(program):
    return os.path.join(program.home, "config", "kesvane", "kesvane.conf")


def file_mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def open_settings(ui):
    ui.menu("文件(F)", "设置(O)…")
    window = ui.window("设置")
    wait_for(lambda: driver.has_state(window, "ACTIVE"), what="the settings window to be active")
    return window


def control(ui, window, role_name, name):
    return ui.find(window, role_name, name)


def edit_box(ui, window, index):
    """The settings window's edit boxes, top to bottom: the key, then the
    customer."""
    boxes = [n for n in ui.find_all(window, "text") if driver.has_state(n, "EDITABLE")]
    boxes += [n for n in ui.find_all(window, "password text") if n not in boxes]
    boxes.sort(key=lambda n: driver.extents(n)[1])
    return boxes[index]


def set_text(node, text):
    node.queryEditableText().setTextContents(text)


def choose(ui, window, road):
    button = control(ui, window, "radio button", road)
    driver.click(button)
    wait_for(lambda: driver.has_state(button, "CHECKED"), what=f"{road} to be chosen")


def labels(window):
    return [n.name for n in driver.walk(window) if driver.role(n) == "label" and n.name]


def press_ok(ui, window):
    driver.click(control(ui, window, "push button", "确定"))
    ui.no_window("设置")
