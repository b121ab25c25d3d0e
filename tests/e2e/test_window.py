"""The main window under a real window manager: maximise and restore."""

import http.server
import os
import subprocess
import threading
import time
import unittest

import driver
import harness
from e2e_case import E2ECase
from harness import wait_for

def all_white(path):
    """True when every pixel of the PNG file is white."""
    out = subprocess.run(["convert", path, "-format", "%[fx:minima]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return float(out) == 1.0


class HeldWelcome(http.server.BaseHTTPRequestHandler):
    """A publisher site that holds its welcome page back until the test lets
    it go; `asked` is set once the browser has asked for it."""

    asked = threading.Event()
    release = threading.Event()

    def do_GET(self):
        HeldWelcome.asked.set()
        HeldWelcome.release.wait(120)
        body = "<html><body><p>欢迎使用</p></body></html>".encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class BrowserJoinsTheWindow(E2ECase):

    def test_pane_stays_white_and_the_window_is_never_made_anew(self):
        """The window is on screen before the browser; while the browser
        starts and its first page is on the way, the pane's area shows white
        and nothing else, and the window keeps its X window (a re-created
        one would vanish for a moment)."""
        HeldWelcome.asked.clear()
        HeldWelcome.release.clear()
        site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), HeldWelcome)
        threading.Thread(target=site.serve_forever, daemon=True).start()
        self.addCleanup(site.shutdown)
        self.addCleanup(HeldWelcome.release.set)
        address = f"http://127.0.0.1:{site.server_address[1]}"
        self.start_program(wrapper=["env", f"KESVANE_PUBLISHER_SITE_URL={address}"], welcome=False)
        window = driver.main_window_id(self.program)
        group = self.ui.find(self.ui.main(), "panel", "查询结果")
        x, y, w, h = driver.extents(group)
        # Inside the group box's frame and title, all of it the pane's area.
        inside = (x + 12, y + 24, w - 24, h - 36)
        # Pictures while the browser starts, and more once it has asked for
        # the page: the page cannot come before the site lets it go.
        shots = 0
        asked_at = None
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        while asked_at is None or shots < asked_at + 3:
            path = os.path.join(self.root, f"pane-{shots}.png")
            driver.screenshot(path, inside)
            self.assertTrue(all_white(path), f"the pane's area showed another colour ({path})")
            shots += 1
            if asked_at is None and HeldWelcome.asked.is_set():
                asked_at = shots
            self.assertTrue(asked_at is not None or time.monotonic() < deadline,
                            "the browser never asked for the welcome page")
        self.assertNotIn("欢迎使用", self.ui.pane_text())
        HeldWelcome.release.set()
        self.ui.wait_pane_text("欢迎使用")
        self.assertEqual(driver.window_ids(self.program.proc.pid, "Kesvane v"), [window],
                         "the main window's X window was made anew")


class Maximise(E2ECase):

    def outer_size(self, window):
        x, y, w, h = driver.geometry(window)
        left, right, top, bottom = driver.frame_extents(window) or (0, 0, 0, 0)
        return w + left + right, h + top + bottom

    def double_click_title_bar(self, window):
        x, y, w, h = driver.geometry(window)
        left, right, top, bottom = wait_for(lambda: driver.frame_extents(window),
                                            what="the window manager's frame")
        driver.click_at(x + w // 3, y - max(1, top // 2), repeat=2)

    def test_maximise_and_restore_through_the_window_manager(self):
        self.start_program()
        window = driver.main_window_id(self.program)
        wait_for(lambda: driver.frame_extents(window), what="openbox to frame the window")
        pane, group = self.ui.pane(), self.ui.find(self.ui.main(), "panel", "查询结果")
        number_box = self.ui.number_box()
        before = {"pane": driver.extents(pane), "group": driver.extents(group),
                  "number": driver.extents(number_box)}

        actions = driver.allowed_actions(window)
        self.assertIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions, "the window manager offers no Maximize")
        self.assertIn("_NET_WM_ACTION_MAXIMIZE_VERT", actions)
        # The outer size is the main window's 861 x 591, frame included.
        self.assertEqual(self.outer_size(window), (861, 591))

        self.double_click_title_bar(window)
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in driver.wm_state(window) and
                 "_NET_WM_STATE_MAXIMIZED_VERT" in driver.wm_state(window),
                 what="the window manager to maximise the window")
        wide, high = wait_for(lambda: (lambda s: s if s[0] > 1200 else None)(self.outer_size(window)),
                              what="the maximised window to fill the screen")

        # The layout rule: pane W - 320 by H - 110, group W - 305 by H - 85,
        # W and H the outer size (the frame's own width is allowed either way).
        slack = sum(driver.frame_extents(window))

        def grown():
            px, py, pw, ph = driver.extents(self.ui.pane())
            return abs(pw - (wide - 320)) <= slack and abs(ph - (high - 110)) <= slack
        wait_for(grown, what=lambda: f"the pane to grow to about {wide - 320} x {high - 110} "
                             f"(is {driver.extents(self.ui.pane())[2:]})")
        gx, gy, gw, gh = driver.extents(self.ui.find(self.ui.main(), "panel", "查询结果"))
        self.assertLessEqual(abs(gw - (wide - 305)), slack)
        self.assertLessEqual(abs(gh - (high - 85)), slack)
        # Controls on the left keep their size.
        self.assertEqual(driver.extents(self.ui.number_box())[2:], before["number"][2:])

        self.double_click_title_bar(window)
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED" not in driver.wm_state(window),
                 what="the window manager to restore the window")

        def close_to(now, then):
            return all(abs(a - b) <= slack for a, b in zip(now[2:], then[2:]))
        wait_for(lambda: close_to(driver.extents(self.ui.pane()), before["pane"]),
                 what=lambda: f"the pane to shrink back to about {before['pane'][2:]} "
                      f"(is {driver.extents(self.ui.pane())[2:]})")
        self.assertTrue(close_to(driver.extents(self.ui.find(self.ui.main(), "panel", "查询结果")),
                                 before["group"]))

    def test_window_is_not_resized_by_its_border(self):
        # openbox offers Maximize only to windows it may resize, so the
        # program itself puts back any size it did not ask for.
        self.start_program()
        window = driver.main_window_id(self.program)
        wait_for(lambda: driver.frame_extents(window), what="openbox to frame the window")
        x, y, w, h = driver.geometry(window)
        left, right, top, bottom = driver.frame_extents(window)
        # Drag the bottom-right corner of the frame outwards, then ask for a
        # new size as a window manager's resize would.
        driver.xdotool("mousemove", "--sync", x + w + right - 1, y + h + bottom - 1)
        driver.xdotool("mousedown", 1)
        driver.xdotool("mousemove", "--sync", x + w + 150, y + h + 150)
        driver.xdotool("mouseup", 1)
        driver.xdotool("windowsize", window, w + 140, h + 90)
        wait_for(lambda: driver.geometry(window)[2:] == (w, h),
                 what=lambda: f"the window to go back to {w} x {h} "
                      f"(is {driver.geometry(window)[2:]})")


if __name__ == "__main__":
    unittest.main()
