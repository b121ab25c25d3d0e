"""Many numbers at once: lines pasted from the clipboard into 文件 →
批量添加单号, reviewed and corrected in the table, saved with 添加 in one
store write. Keeping on in the notification area (a trayer panel gives
the desktop one): with automatic refresh and the setting on, closing the
window leaves the program running; the icon's menu refreshes, a
notification's click brings the window back with the row selected, so do
the icon and its menu, and the menu ends the program.

With KESVANE_E2E_SCREENSHOTS set to a folder, the batch window and the
icon's menu are photographed into it (docs/screenshots takes them)."""

import json
import os
import re
import struct
import subprocess
import time

import driver
import harness
import settings_steps
from e2e_case import E2ECase
from harness import wait_for

# A column copied from a spreadsheet: number, courier, note, tab apart;
# lines of other shapes, and lines to skip.
PASTED = "\n".join([
    "7512345678901\t中通\t给妈妈",
    "EA123456785CN",
    "SF1234567890123,,急件",
    "DB2000001 申通 书 两本",
    "单号\t公司\t备注",
    "7512345678901",
    "9876543210",
    "OLD1000001",
]) + "\n"

SKIPPED = [
    "第 5 行：“单号”不是单号，单号只含字母、数字和“-”",
    "第 6 行：7512345678901 与第 1 行重复",
    "第 8 行：OLD1000001 已经保存过了",
]


def store_numbers(path):
    """The numbers of the store file, read with the record layout the store
    writes: a 332-byte head, then records of 136 bytes whose number field
    starts after the 4-byte record word."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<i", data, 16)[0]
    numbers = []
    for i in range(count):
        at = 332 + i * 136 + 4
        numbers.append(data[at:at + 20].split(b"\0")[0].decode("gbk").strip())
    return numbers


def put_on_clipboard(text):
    """The text on the CLIPBOARD selection, held by xclip until it is
    replaced."""
    clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    clip.stdin.write(text.encode("utf-8"))
    clip.stdin.close()
    wait_for(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                    capture_output=True).stdout == text.encode("utf-8"),
             what="the text on the clipboard")
    return clip


def screenshot_folder():
    return os.environ.get("KESVANE_E2E_SCREENSHOTS")


class BatchAdd(E2ECase):
    logging_rules = "kesvane.store.info=true"

    def output(self):
        with open(self.program.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def test_pasted_lines_reviewed_and_added_with_one_store_write(self):
        self.start_program()
        # One number saved already, through the add window's store.
        self.ui.menu("文件(F)", "添加单号(A)")
        add = self.ui.window("添加快递单号")
        driver.click(sorted(self.ui.find_all(add, "text"), key=lambda n: driver.extents(n)[1])[0])
        driver.type_text("OLD1000001")
        driver.click(self.ui.find(add, "push button", "添加(A)"))
        self.ui.answer_box("添加成功")
        driver.key("Escape")
        self.ui.no_window("添加快递单号")
        before = os.stat(self.program.store_path)

        clip = put_on_clipboard(PASTED)
        self.addCleanup(harness.end_process, clip)
        self.ui.menu("文件(F)", "批量添加单号(B)…")
        window = self.ui.window("批量添加单号")
        driver.click(self.ui.find(window, "text", "粘贴单号"))
        driver.key("ctrl+v")
        table = self.ui.find(window, "table", "要添加的单号")

        def rows():
            t = table.queryTable()
            return [tuple(t.getAccessibleAt(r, c).name or "" for c in range(t.nColumns))
                    for r in range(t.nRows)]
        wait_for(lambda: len(rows()) == 5, what=lambda: f"five lines in the table ({rows()})")
        self.assertEqual(rows(), [
            ("7512345678901", "中通", "给妈妈"),
            ("EA123456785CN", "EMS", ""),
            ("SF1234567890123", "顺丰", "急件"),
            ("DB2000001", "申通", "书 两本"),
            ("9876543210", "", ""),
        ])
        skipped = self.ui.find(window, "text", "跳过的行")
        self.assertEqual(skipped.queryText().getText(0, -1).split("\n"), SKIPPED)

        # 添加 with a courier missing is refused with a word, nothing written.
        driver.click(self.ui.find(window, "push button", "添加(A)"))
        texts = self.ui.answer_box("添加单号")
        self.assertIn("表中第 5 行（9876543210）还没有快递公司，请在表中选择。", texts)
        self.assertEqual(os.stat(self.program.store_path).st_ino, before.st_ino)

        # The courier is chosen in the table, as a user corrects a line.
        cell = table.queryTable().getAccessibleAt(4, 1)
        # A double click opens the courier choice (its keys come after the
        # click in the program's queue); the choices: none, then the check
        # list's order: 中通 天天 申通 韵达.
        driver.click_at(*driver.center(cell), repeat=2)
        driver.key(*(["Down"] * 4), "Return")
        wait_for(lambda: rows()[4][1] == "韵达", what=lambda: f"韵达 chosen ({rows()[4]})")

        if screenshot_folder():
            driver.screenshot(os.path.join(screenshot_folder(), "batch-window.png"),
                              region=driver.extents(window))
        driver.click(self.ui.find(window, "push button", "添加(A)"))
        texts = self.ui.answer_box("添加单号")
        self.assertIn("添加成功！共添加 5 个单号。", texts)
        self.ui.no_window("批量添加单号")

        expected = ["OLD1000001", "7512345678901", "EA123456785CN", "SF1234567890123",
                    "DB2000001", "9876543210"]
        wait_for(lambda: [row[0] for row in self.ui.saved_rows()] == expected,
                 what=lambda: f"the rows {expected} (are {self.ui.saved_rows()})")
        self.assertEqual(self.ui.saved_rows()[5], ("9876543210", "韵达", ""))
        self.assertEqual(store_numbers(self.program.store_path), expected)
        self.assertEqual(len(re.findall(r"a batch of \d+ records added with one store write",
                                        self.output())), 1)
        self.assertIn("a batch of 5 records added with one store write, 0 already saved",
                      self.output())


class KeepInTray(E2ECase):
    logging_rules = "kesvane.notify.info=true"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.environment = settings_steps.Environment(
            KESVANE_KUAIDI100_CUSTOMER=settings_steps.POLL_CUSTOMER,
            KESVANE_KUAIDI100_QUERY_KEY=settings_steps.POLL_KEY,
            KESVANE_KUAIDI100_POLL_URL=cls.standin.base_url,
            KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS="0")
        cls.environment.__enter__()
        # The notification area, there before the program starts, as on a
        # desktop.
        cls.tray = harness.start_process(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
             "--height", "32", "--SetDockType", "true", "--expand", "false"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: cls.tray_window() is not None, what="the trayer panel")

    @classmethod
    def tearDownClass(cls):
        harness.end_process(cls.tray)
        cls.environment.__exit__()
        super().tearDownClass()

    @staticmethod
    def tray_window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "trayer"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def output(self):
        with open(self.program.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def icon_place(self):
        """The middle of the program's icon in the panel, once it is there."""
        def find():
            for window in subprocess.run(["xdotool", "search", "--pid", str(self.program.proc.pid)],
                                         capture_output=True, text=True).stdout.split():
                info = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                                      text=True).stdout
                if "IsViewable" not in info:
                    continue
                values = {k: int(v) for k, v in re.findall(
                    r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info)}
                if values.get("Width", 999) <= 48 and values.get("Height", 999) <= 48 and \
                        values.get("Absolute upper-left Y", 0) > 900:
                    return (values["Absolute upper-left X"] + values["Width"] // 2,
                            values["Absolute upper-left Y"] + values["Height"] // 2)
            return None
        return wait_for(find, what="the program's icon in the notification area")

    def close_window(self):
        main = self.ui.main()
        driver.click(self.ui.saved_table())
        wait_for(lambda: driver.has_state(main, "ACTIVE"), what="the main window to be active")
        closes = self.output().count("goes on in the notification area")
        driver.key("alt+F4")
        wait_for(lambda: self.output().count("goes on in the notification area") == closes + 1,
                 what="the program to go on in the notification area")
        self.ui.no_window("Kesvane v")
        self.assertTrue(self.program.running())

    def tray_menu(self):
        x, y = self.icon_place()
        return self.ui.popup_menu_after(lambda: driver.click_at(x, y, button=3))

    def notifications(self):
        try:
            with open(self.notifications_path, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def test_closed_window_keeps_running_in_the_tray(self):
        self.notifications_path = os.path.join(self.root, "notifications.jsonl")
        server = harness.start_process(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                              "notification_server.py"),
             "--record", self.notifications_path, "--invoke-default"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.end_process, server)
        self.assertIn(b"ready", server.stdout.readline())
        # The number is saved by a query on the classic road: a query through
        # the account would give its row a state and write the state file
        # while the test writes its own.
        with settings_steps.Environment(KESVANE_QUERY_ROAD="classic"):
            self.start_program()
        window = settings_steps.open_settings(self.ui)
        tray_box = settings_steps.control(self.ui, window, "check box",
                                          "关闭窗口后在通知区域继续刷新")
        auto = settings_steps.control(self.ui, window, "check box",
                                      "每小时自动刷新已保存单号的状态")
        self.assertFalse(driver.has_state(tray_box, "CHECKED"), "off by default")
        self.assertFalse(driver.has_state(tray_box, "ENABLED"), "only with automatic refresh")
        driver.click(auto)
        wait_for(lambda: driver.has_state(tray_box, "ENABLED"), what="the switch to be usable")
        driver.click(tray_box)
        wait_for(lambda: driver.has_state(tray_box, "CHECKED"), what="the switch to be on")
        settings_steps.press_ok(self.ui, window)
        with open(settings_steps.settings_path(self.program), encoding="utf-8") as f:
            self.assertIn("follow_keep_in_tray = on", f.read())

        # A saved parcel whose state changed since it was last asked.
        self.query("STATE5", "中通")
        wait_for(lambda: [row[0] for row in self.ui.saved_rows()] == ["STATE5"],
                 what="STATE5 in the saved list")
        two_hours_ago = int(time.time()) - 2 * 60 * 60
        with open(os.path.join(self.program.run_dir, "Danhao.state.json"), "w",
                  encoding="utf-8") as f:
            json.dump({"format": "kesvane-follow-state", "version": 1, "entries": [
                {"number": "STATE5", "com": "zhongtong", "state": "0",
                 "latestTime": "2012-03-18 08:00:00", "latestText": "已揽收",
                 "checkedAt": two_hours_ago, "asks": [two_hours_ago]}]}, f)

        self.close_window()
        menu = self.tray_menu()
        self.assertEqual(self.ui.menu_items(menu), ["显示窗口", "刷新状态", "退出"])
        if screenshot_folder():
            x, y, w, h = driver.extents(menu)
            driver.screenshot(os.path.join(screenshot_folder(), "tray-menu.png"),
                              region=(x - 120, y - 40, w + 240, h + 80))
        # 刷新状态 asks with the window closed; the server clicks the
        # notification, and the window comes up with the parcel's row.
        driver.click(self.ui.find(menu, "menu item", "刷新状态"))
        shown = wait_for(self.notifications, what="a notification")
        self.assertEqual(shown[0]["summary"], "单号 STATE5 正在派件")
        self.ui.main()
        wait_for(lambda: driver.has_state(self.ui.saved_cell(0, 0), "SELECTED"),
                 what="the parcel's row to be selected")

        self.close_window()
        driver.click(self.ui.find(self.tray_menu(), "menu item", "显示窗口"))
        self.ui.main()

        # A click on the icon brings the window back too.
        self.close_window()
        driver.click_at(*self.icon_place())
        self.ui.main()

        self.close_window()
        driver.click(self.ui.find(self.tray_menu(), "menu item", "退出"))
        self.assertEqual(self.program.wait_exit(30), 0, "退出 ends the program")


if __name__ == "__main__":
    import unittest
    unittest.main()
