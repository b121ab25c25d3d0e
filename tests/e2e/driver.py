"""Drives the running program from outside, as a person would: finds its
controls in the accessibility tree (by accessible name where there is one,
else by role, caption and place) and acts through real X input (xdotool).
Reads window properties and screenshots with the X tools.

pyatspi is imported on first use, after the desktop of this process is up,
so that it meets this process's own accessibility bus.
"""

import os
import re
import subprocess
import time

from harness import DEFAULT_TIMEOUT, wait_for

_pyatspi = None


def atspi():
    global _pyatspi
    if _pyatspi is None:
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def walk(node, max_depth=64, into_pages=False):
    """Every accessible below node, node first (depth first). The shown web
    page is entered only when into_pages is true: it is large and slow to
    read over the bus."""
    stack = [(node, 0)]
    while stack:
        current, depth = stack.pop()
        if current is None:
            continue
        yield current
        if not into_pages and depth > 0 and role(current) == "document web":
            continue
        if depth < max_depth:
            try:
                children = [current.getChildAtIndex(i) for i in range(current.childCount)]
            except Exception:
                children = []
            stack.extend((child, depth + 1) for child in reversed(children))


def role(node):
    return node.getRoleName()


def extents(node):
    e = node.queryComponent().getExtents(atspi().DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def has_state(node, state_name):
    state = getattr(atspi(), "STATE_" + state_name)
    return node.getState().contains(state)


def center(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def click_at(x, y, button=1, repeat=1):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "--repeat", repeat, "--delay", 80, button)


def click(node, button=1, dx=None):
    """A real click in the middle of a control (or dx pixels from its left)."""
    x, y, w, h = extents(node)
    click_at(x + (w // 2 if dx is None else dx), y + h // 2, button)


def key(*names):
    if not names:
        return
    xdotool("key", "--delay", 40, *names)


def type_text(text):
    xdotool("type", "--delay", 30, text)


def park_pointer():
    """Moves the pointer to the screen's corner, away from every control,
    so that no hover highlight is in a screenshot."""
    xdotool("mousemove", "--sync", 0, 0)


class App:
    """The program's accessibility tree, found by its process id."""

    def __init__(self, program):
        self.program = program
        self._app = None

    def app(self):
        pid = self.program.proc.pid

        def find():
            desktop = atspi().Registry.getDesktop(0)
            for i in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(i)
                try:
                    if candidate is not None and candidate.get_process_id() == pid:
                        return candidate
                except Exception:
                    continue
            return None

        if self._app is None:
            self._app = wait_for(find, what=f"the program (pid {pid}) on the accessibility bus")
        return self._app

    def windows(self):
        app = self.app()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def window(self, caption, timeout=DEFAULT_TIMEOUT):
        """A top-level window of the program whose caption starts with
        `caption` and that is showing."""
        def find():
            for w in self.windows():
                if w is not None and (w.name or "").startswith(caption) and \
                        has_state(w, "SHOWING"):
                    return w
            return None
        return wait_for(find, timeout, what=f"a window captioned {caption!r}")

    def no_window(self, caption, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: not any(w is not None and (w.name or "").startswith(caption) and
                                 has_state(w, "SHOWING") for w in self.windows()),
                 timeout, what=f"the window {caption!r} to close")

    def main(self):
        return self.window("Kesvane v")

    def find(self, root, role_name, name=None, where=None, timeout=DEFAULT_TIMEOUT, what=None):
        """The first accessible below root with this role (and name, if
        given: exact text, or a compiled regex)."""
        def matches(node):
            if role(node) != role_name:
                return False
            if name is not None:
                text = node.name or ""
                if isinstance(name, re.Pattern):
                    if not name.search(text):
                        return False
                elif text != name:
                    return False
            return where is None or where(node)

        def find_it():
            for node in walk(root):
                if matches(node):
                    return node
            return None
        return wait_for(find_it, timeout, what=what or f"a {role_name} named {name!r}")

    def find_all(self, root, role_name):
        return [n for n in walk(root) if role(n) == role_name]

    # --- the main window's controls -----------------------------------

    def _edit_boxes(self):
        """The main window's single-line edit boxes shown, top to bottom:
        the number box, then the captcha box (a closed find bar's box is
        left out)."""
        boxes = [n for n in self.find_all(self.main(), "text")
                 if (has_state(n, "SINGLE_LINE") or has_state(n, "EDITABLE"))
                 and has_state(n, "SHOWING")]
        return sorted(boxes, key=lambda n: (extents(n)[1], extents(n)[0]))

    def _named_or(self, object_name, fallback):
        # Accessible names for the controls are on their way; use them when
        # the program has them.
        for node in walk(self.main()):
            if (node.name or "") == object_name and role(node) == "text":
                return node
        return fallback()

    def number_box(self):
        return self._named_or("单号", lambda: self._edit_boxes()[0])

    def captcha_box(self):
        return self._named_or("验证码输入", lambda: self._edit_boxes()[1])

    def button(self, caption_start):
        return self.find(self.main(), "push button", re.compile("^" + re.escape(caption_start)))

    def courier_items(self):
        lst = self.courier_list()
        return [lst.getChildAtIndex(i) for i in range(lst.childCount)]

    def courier_list(self):
        return self.find(self.main(), "list", what="the courier list",
                        where=lambda n: any(role(c) == "list item" for c in
                                            [n.getChildAtIndex(i) for i in range(min(n.childCount, 1))]))

    def number(self):
        return self.number_box().queryText().getText(0, -1)

    def type_number(self, text):
        """Clicks into the number box, selects what is there and types."""
        box = self.number_box()
        click(box)
        wait_for(lambda: has_state(self.number_box(), "FOCUSED"), what="the number box to take the focus")
        key("ctrl+a", "BackSpace")
        type_text(text)
        wait_for(lambda: self.number() == text.upper(),
                 what=lambda: f"the number box to show {text.upper()!r} (shows {self.number()!r})")

    def type_captcha(self, text):
        box = self.captcha_box()
        click(box)
        wait_for(lambda: has_state(self.captcha_box(), "FOCUSED"), what="the captcha box to take the focus")
        type_text(text)
        wait_for(lambda: self.captcha_box().queryText().getText(0, -1) == text.upper(),
                 what="the captcha box to show the code")

    def ticked_couriers(self):
        return [item.name for item in self.courier_items() if has_state(item, "CHECKED")]

    def tick_only(self, courier):
        """Leaves exactly `courier` ticked and makes it the current row, with
        the keyboard: a click on the first row, then arrows and Space."""
        items = self.courier_items()
        names = [item.name for item in items]
        if courier not in names:
            raise AssertionError(f"no courier {courier!r} in {names}")
        wanted = names.index(courier)
        # A click on the text of a row in sight (not on its box) gives the
        # list the focus; Home then makes the first row current.
        lx, ly, lw, lh = extents(self.courier_list())
        visible = [item for item in items
                   if ly <= extents(item)[1] and extents(item)[1] + extents(item)[3] <= ly + lh]
        click(visible[0], dx=extents(visible[0])[2] - 20)
        wait_for(lambda: any(has_state(item, "FOCUSED") for item in self.courier_items()),
                 what="the courier list to take the focus")
        key("Home")
        wait_for(lambda: has_state(self.courier_items()[0], "FOCUSED"), what="the first courier to be current")
        position = 0
        for index, name in enumerate(names):
            if has_state(items[index], "CHECKED") and index != wanted:
                key(*(["Down"] * (index - position)))
                position = index
                key("space")
        if position > wanted:
            key(*(["Up"] * (position - wanted)))
        elif wanted > position:
            key(*(["Down"] * (wanted - position)))
        if not has_state(self.courier_items()[wanted], "CHECKED"):
            key("space")
        wait_for(lambda: self.ticked_couriers() == [courier],
                 what=lambda: f"only {courier} to be ticked (ticked: {self.ticked_couriers()})")

    def press(self, caption_start):
        click(self.button(caption_start))

    def status_words(self):
        """The words of the status bar's free part (the right-hand one)."""
        bar = self.find(self.main(), "status bar")
        labels = [n for n in walk(bar) if role(n) == "label"]
        labels.sort(key=lambda n: extents(n)[0])
        return labels[-1].name or "" if len(labels) > 1 else ""

    def wait_status_words(self, words, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: self.status_words() == words, timeout,
                 what=lambda: f"the status bar to say {words!r} (says {self.status_words()!r})")

    def query_button_enabled(self):
        return has_state(self.button("查询"), "SENSITIVE")

    def menu(self, *path):
        """Opens the menu bar entry path[0] with a click and clicks its way
        down to the last item."""
        bar = self.find(self.main(), "menu bar")
        node = self.find(bar, "menu item", path[0])
        click(node)
        for name in path[1:]:
            parent = node
            node = self.find(parent, "menu item", name,
                             where=lambda n: has_state(n, "SHOWING") and extents(n)[2] > 0,
                             what=f"the menu item {name!r} to show")
            # Items of an opened popup report their place only once shown.
            wait_for(lambda: extents(node)[0] > 0 or extents(node)[1] > 0,
                     what=f"the menu item {name!r} to have a place")
            click(node)

    def menu_bar(self):
        return self.find(self.main(), "menu bar")

    def popup_menu_after(self, action, timeout=DEFAULT_TIMEOUT):
        """Does `action` (a click that opens a popup menu, say) and gives
        back the program's popup menu that shows. Qt leaves popup menus out
        of the application's windows in the accessibility tree, so a context
        menu is met through the event that reports it showing."""
        pyatspi = atspi()
        from gi.repository import GLib
        pid = self.program.proc.pid
        shown = []

        def on_showing(event):
            try:
                if event.detail1 and role(event.source) == "popup menu" and \
                        event.source.get_process_id() == pid:
                    shown.append(event.source)
            except Exception:
                pass  # gone again before we looked

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        try:
            action()
            context = GLib.MainContext.default()

            def menu():
                while context.iteration(False):
                    pass
                return shown[-1] if shown else None
            return wait_for(menu, timeout, what="a popup menu to show")
        finally:
            pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")

    def menu_items(self, menu):
        """The captions of a popup menu's items, top to bottom."""
        return [node.name for node in walk(menu) if role(node) == "menu item"]

    # --- the result pane -------------------------------------------------

    def pane(self):
        """The browser pane: the control that holds the web document."""
        return self.find(self.main(), "filler", what="the browser pane",
                         where=lambda n: any(role(c) == "document web" for c in
                                             [n.getChildAtIndex(i) for i in range(n.childCount)]))

    def pane_text(self):
        """Every text the shown page exposes, one per line."""
        pane = self.pane()
        documents = [n for n in walk(pane) if role(n) == "document web"]
        if not documents:
            return ""
        lines = [documents[0].name or ""]
        for node in walk(documents[0], into_pages=True):
            if role(node) in ("label", "static", "text") and node.name:
                lines.append(node.name)
            elif role(node) == "text":
                try:
                    lines.append(node.queryText().getText(0, -1))
                except Exception:
                    pass
        return "\n".join(lines)

    def wait_pane_text(self, needle, timeout=DEFAULT_TIMEOUT):
        return wait_for(lambda: needle in self.pane_text(), timeout,
                        what=lambda: f"the pane to show {needle!r} (shows {self.pane_text()[:80]!r})")

    # --- the saved-number list ---------------------------------------------

    def saved_table(self):
        return self.find(self.main(), "table", what="the saved-number list")

    def saved_rows(self):
        """The saved-number list's rows as tuples of cell texts."""
        table = self.saved_table().queryTable()
        rows = []
        for r in range(table.nRows):
            rows.append(tuple((table.getAccessibleAt(r, c).name or "") for c in range(table.nColumns)))
        return rows

    def saved_cell(self, row, column=0):
        return self.saved_table().queryTable().getAccessibleAt(row, column)

    def header(self, title):
        return self.find(self.saved_table(), "table column header", title)

    # --- message boxes -------------------------------------------------------

    def answer_box(self, caption, timeout=DEFAULT_TIMEOUT):
        """Waits for a message box captioned `caption`, gives back its texts
        and presses its button with Enter."""
        box = self.window(caption, timeout)
        texts = [n.name for n in walk(box) if role(n) == "label" and n.name]
        wait_for(lambda: has_state(box, "ACTIVE"), what=f"the box {caption!r} to be active")
        key("Return")
        self.no_window(caption)
        return texts


# --- X windows and pictures ------------------------------------------------

def window_ids(pid, caption):
    """X windows of process pid whose title starts with caption."""
    out = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name",
                          "^" + re.escape(caption)], capture_output=True, text=True).stdout
    return [int(w) for w in out.split()]


def main_window_id(program):
    return wait_for(lambda: (window_ids(program.proc.pid, "Kesvane v") or [None])[0],
                    what="the main window's X window")


def xprop(window, name):
    out = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True).stdout
    if "not found" in out or "=" not in out:
        return None
    return out.split("=", 1)[1].strip()


def frame_extents(window):
    value = xprop(window, "_NET_FRAME_EXTENTS")
    return tuple(int(v) for v in value.split(",")) if value else None


def wm_state(window):
    return xprop(window, "_NET_WM_STATE") or ""


def allowed_actions(window):
    return xprop(window, "_NET_WM_ALLOWED_ACTIONS") or ""


def geometry(window):
    """(x, y, width, height) of the client window, from xwininfo."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    values = {}
    for label, key_name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                            ("Width", "w"), ("Height", "h")):
        match = re.search(label + r":\s+(-?\d+)", out)
        values[key_name] = int(match.group(1))
    return values["x"], values["y"], values["w"], values["h"]


def screenshot(path, region=None):
    """The screen, or the region (x, y, w, h) of it, as a PNG file."""
    args = ["import", "-window", "root"]
    if region:
        x, y, w, h = region
        args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    subprocess.run(args + [path], check=True)
    return path


def same_picture(a, b):
    """True when two PNG files hold the same pixels."""
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                         capture_output=True, text=True)
    try:
        return int(float(out.stderr.split()[0])) == 0
    except (ValueError, IndexError):
        return False


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                         capture_output=True, text=True)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return -1
