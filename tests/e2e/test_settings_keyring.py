"""The key in a real Secret Service: gnome-keyring on this test's private
session bus, unlocked from here. The settings window keeps the key there
and not in the file, says so, and the next start signs its queries with it.
An account typed into 设置 brings the saved parcels' follow-up at once, and
again after a restart, when the key comes from the keyring. A keyring that
is there but refuses (locked, its unlock turned down) gets neither the key
nor its deletion, and then the window stays open, says so, and leaves the
settings file as it was.
"""

import json
import os
import re
import subprocess
import unittest

import driver
import harness
from e2e_case import E2ECase
from harness import end_process, start_process, wait_for
from settings_steps import (POLL_CUSTOMER, POLL_KEY, Environment, choose, control, edit_box,
                            file_mode, labels, open_settings, press_ok, set_text, settings_path)

HERE = os.path.dirname(os.path.abspath(__file__))


AUTO_REFRESH = "每小时自动刷新已保存单号的状态"
# Asked by no other test of this class.
NUMBER = "STEP5"


def secret_service_up():
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
         "string:org.freedesktop.secrets"], capture_output=True, text=True).stdout
    return "boolean true" in out


def stored_key():
    """What the keyring holds for Kesvane, looked up from outside."""
    result = subprocess.run(["secret-tool", "lookup", "server", "kesvane",
                             "user", "kuaidi100_query_key"], capture_output=True, text=True)
    return result.stdout


class SecretStore(E2ECase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.keyring = start_process(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.keyring.stdin.write(b"PASS")
        cls.keyring.stdin.close()
        wait_for(secret_service_up, what="gnome-keyring to serve org.freedesktop.secrets")

    @classmethod
    def tearDownClass(cls):
        end_process(cls.keyring)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        system = os.path.join(self.root, "system")
        os.makedirs(system, exist_ok=True)
        # The account comes only through the window and the keyring.
        self.env = Environment(XDG_CONFIG_DIRS=system,
                               KESVANE_KUAIDI100_POLL_URL=self.standin.base_url,
                               KESVANE_KUAIDI100_CUSTOMER=None, KESVANE_KUAIDI100_QUERY_KEY=None,
                               # The stand-in's parcels are signed for in 2012:
                               # kept in the list.
                               KESVANE_FOLLOW_SET_ASIDE_DAYS="0")
        self.env.__enter__()

    def tearDown(self):
        super().tearDown()
        self.env.__exit__()

    def type_account_into_settings(self):
        """Chooses the account road in 设置, types the key and the customer
        and saves, once the window says the key goes to the keyring."""
        window = open_settings(self.ui)
        wait_for(lambda: "授权码保存在系统密钥环中。" in labels(window),
                 what=lambda: f"the window to name the keyring (labels: {labels(window)})")
        choose(self.ui, window, "快递100企业账户")
        set_text(edit_box(self.ui, window, 0), POLL_KEY)
        set_text(edit_box(self.ui, window, 1), POLL_CUSTOMER)
        press_ok(self.ui, window)

    def switch_on_automatic_refresh(self):
        """Ticks 自动刷新 in 设置 and saves."""
        window = open_settings(self.ui)
        box = self.ui.find(window, "check box", AUTO_REFRESH)
        self.assertFalse(driver.has_state(box, "CHECKED"))
        driver.click(box)
        wait_for(lambda: driver.has_state(box, "CHECKED"), what="自动刷新 to be ticked")
        press_ok(self.ui, window)

    def test_key_kept_in_the_keyring_and_used_after_a_restart(self):
        self.start_program()
        self.type_account_into_settings()

        path = settings_path(self.program)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("query_road = account\n", text)
        self.assertIn(f"kuaidi100_customer = {POLL_CUSTOMER}\n", text)
        self.assertNotIn(POLL_KEY, text)
        self.assertEqual(file_mode(path), 0o600)
        self.assertEqual(stored_key(), POLL_KEY)

        # Without a restart, and after one (the key read from the keyring
        # once the window is up), the account signs the query.
        self.query("STEP1", "中通")
        self.standin.wait_request(rf"^POST /poll/query\.do body=customer={POLL_CUSTOMER}&sign=")
        self.ui.wait_pane_text("地点和跟踪进度")
        self.wait_query_enabled()
        self.assertNotIn("查询失败", self.ui.pane_text())
        self.restart_program()
        self.query("STEP2", "中通")
        self.standin.wait_request(r"^POST /poll/query\.do body=.*STEP2")
        self.ui.wait_pane_text("地点和跟踪进度")
        self.wait_query_enabled()
        self.assertNotIn("查询失败", self.ui.pane_text())

    # --- the follow-up from an account typed into 设置 -----------------------

    def save_by_query(self, number):
        self.query(number, "中通")
        wait_for(lambda: any(row[0] == number for row in self.ui.saved_rows()),
                 what=f"{number} in the saved list")
        self.wait_query_enabled()

    def asks(self):
        """How often the follow-up's signed query asked for each number."""
        counts = {}
        for line in self.standin.requests(r"^POST /poll/query\.do "):
            match = re.search(r"%22num%22%3A%22(\w+)%22", line)
            if match:
                counts[match.group(1)] = counts.get(match.group(1), 0) + 1
        return counts

    def press_f5_and_wait_for(self, numbers):
        before = self.asks()
        driver.click(self.ui.saved_cell(0, 1))
        driver.key("F5")
        wait_for(lambda: all(self.asks().get(n, 0) > before.get(n, 0) for n in numbers),
                 what=lambda: f"F5 to ask for {numbers} (asked before {before}, now {self.asks()})")

    def popup_items(self):
        cell = self.ui.saved_cell(0, 1)
        x, y = driver.center(cell)
        menu = self.ui.popup_menu_after(lambda: driver.click_at(x, y, button=3))
        # An item's name carries its key after a tab ("刷新状态\tF5").
        items = [item.split("\t")[0] for item in self.ui.menu_items(menu)]
        driver.key("Escape")
        return items

    def choose_from_popup(self, item):
        """Selects row 0, opens its popup menu with a right click and clicks
        `item`."""
        driver.click(self.ui.saved_cell(0, 1))
        x, y = driver.center(self.ui.saved_cell(0, 1))
        menu = self.ui.popup_menu_after(lambda: driver.click_at(x, y, button=3))
        node = self.ui.find(menu, "menu item", where=lambda n: (n.name or "").split("\t")[0] == item,
                            what=f"the popup item {item!r}")
        wait_for(lambda: driver.extents(node)[0] > 0 or driver.extents(node)[1] > 0,
                 what=f"the popup item {item!r} to have a place")
        driver.click(node)

    def state_entry(self, number):
        path = os.path.join(self.program.run_dir, "Danhao.state.json")
        try:
            with open(path, encoding="utf-8") as f:
                state = json.load(f)
        except (FileNotFoundError, ValueError):
            return {}
        return next((e for e in state.get("entries", []) if e.get("number") == number), {})

    def move_state_back(self, seconds):
        """Every time the state file holds goes `seconds` into the past, as if
        the asks had been made that long ago."""
        path = os.path.join(self.program.run_dir, "Danhao.state.json")
        with open(path, encoding="utf-8") as f:
            state = json.load(f)
        for entry in state["entries"]:
            for member in ("checkedAt", "fetchedAt", "signedAt"):
                if entry.get(member):
                    entry[member] -= seconds
            entry["asks"] = [ask - seconds for ask in entry.get("asks", [])]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(state, f)

    def test_account_typed_into_settings_brings_the_follow_up(self):
        self.start_program()
        self.save_by_query("STEP1")
        self.save_by_query("STEP2")
        self.assertNotIn("刷新状态", self.popup_items())

        self.type_account_into_settings()
        self.assertEqual(stored_key(), POLL_KEY)

        # At once: F5 asks for every saved number, and the row popup offers
        # 刷新状态.
        self.press_f5_and_wait_for(["STEP1", "STEP2"])
        self.assertIn("刷新状态", self.popup_items())
        # A number added meanwhile (the account road queries it).
        self.save_by_query("STEP3")

        # After a restart the key comes from the keyring once the window is
        # up; the asks of this run lie an hour back, so every number is due.
        self.restart_program()
        wait_for(lambda: (self.ui.saved_cell(0, 1).description or "").startswith("状态："),
                 what="the rows' states, once the key has come from the keyring")
        self.move_state_back(60 * 60)
        self.press_f5_and_wait_for(["STEP1", "STEP2", "STEP3"])
        self.assertIn("刷新状态", self.popup_items())
        with open(settings_path(self.program), encoding="utf-8") as f:
            self.assertNotIn(POLL_KEY, f.read())

    def test_popup_items_and_automatic_refresh_with_the_account_from_settings(self):
        # Only the interval is shortened from outside: an hour is too long to
        # wait; the switch itself is ticked in 设置.
        with Environment(KESVANE_FOLLOW_REFRESH_INTERVAL_SECONDS="3",
                         KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS="0",
                         KESVANE_FOLLOW_AUTO_REFRESH=None):
            self.start_program()
        self.type_account_into_settings()
        self.assertEqual(stored_key(), POLL_KEY)
        # A number of its own: the stand-in's answers move on with each ask,
        # and a parcel signed for is asked no more.
        self.save_by_query(NUMBER)
        # The query through the account counted as the number's ask; with it
        # an hour back the number is due again.
        wait_for(lambda: self.state_entry(NUMBER).get("asks"),
                 what=f"{NUMBER}'s ask in the state file")
        self.move_state_back(60 * 60)
        asked = self.asks().get(NUMBER, 0)

        # The popup's 刷新状态 asks for the row's number through the account.
        self.choose_from_popup("刷新状态")
        wait_for(lambda: self.asks().get(NUMBER, 0) > asked,
                 what=lambda: f"刷新状态 to ask for {NUMBER} (asks {self.asks()})")
        wait_for(lambda: (self.ui.saved_cell(0, 1).description or "").startswith("状态："),
                 what="the row's state")

        # 查看上次结果 shows the stored history and asks nobody.
        asked = self.asks().get(NUMBER, 0)
        self.choose_from_popup("查看上次结果")
        self.ui.wait_pane_text("未重新查询")
        self.assertIn(NUMBER, self.ui.pane_text())
        self.assertEqual(self.asks().get(NUMBER, 0), asked)

        # Automatic refresh, switched on in 设置: with the asks an hour back
        # the next tick asks again, and the one after passes the number by.
        # Once the popup's refresh is in the state file, it goes an hour back.
        wait_for(lambda: self.state_entry(NUMBER).get("asks"),
                 what=f"{NUMBER}'s ask in the state file")
        self.move_state_back(60 * 60)
        self.switch_on_automatic_refresh()
        with open(settings_path(self.program), encoding="utf-8") as f:
            self.assertIn("follow_auto_refresh = on\n", f.read())
        wait_for(lambda: self.asks().get(NUMBER, 0) > asked,
                 what=lambda: f"an automatic refresh of {NUMBER} (asks {self.asks()})")
        self.ui.wait_status_words("没有需要刷新的单号（跳过 1 个）")


class RefusingSecretStore(E2ECase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.refused_path = os.path.join(cls.class_root, "refused.txt")
        cls.keyring = start_process(
            ["/usr/bin/python3", os.path.join(HERE, "refusing_secret_service.py"),
             "--record", cls.refused_path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(secret_service_up, what="the refusing keyring to serve org.freedesktop.secrets")

    @classmethod
    def tearDownClass(cls):
        end_process(cls.keyring)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        system = os.path.join(self.root, "system")
        os.makedirs(system, exist_ok=True)
        self.env = Environment(XDG_CONFIG_DIRS=system,
                               KESVANE_KUAIDI100_POLL_URL=self.standin.base_url,
                               KESVANE_KUAIDI100_CUSTOMER=None, KESVANE_KUAIDI100_QUERY_KEY=None)
        self.env.__enter__()

    def tearDown(self):
        super().tearDown()
        self.env.__exit__()

    def refused_calls(self):
        try:
            with open(self.refused_path, encoding="utf-8") as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def test_refusing_keyring_keeps_the_window_open_and_writes_nothing(self):
        # A key an older version left in the file: the box shows it, so that
        # clearing it asks the keyring for a deletion.
        program = harness.Program(self.root, self.standin)
        path = settings_path(program)
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        old_text = "; mine\nkuaidi100_query_key = OLDKEY\n"
        with open(path, "w", encoding="utf-8") as f:
            f.write(old_text)
        os.chmod(path, 0o600)
        program.start()
        self.programs.append(program)
        self.program = program
        self.ui = driver.App(program)
        self.ui.main()
        window = open_settings(self.ui)
        wait_for(lambda: "授权码保存在系统密钥环中。" in labels(window),
                 what=lambda: f"the window to name the keyring (labels: {labels(window)})")
        choose(self.ui, window, "快递100企业账户")
        set_text(edit_box(self.ui, window, 1), POLL_CUSTOMER)
        # A key typed and saved, then the key cleared: the keyring refuses
        # both, and the file stays as it was.
        for key, said in [(POLL_KEY, "系统密钥环没有保存授权码"),
                          ("", "系统密钥环没有删除授权码")]:
            refused_before = len(self.refused_calls())
            set_text(edit_box(self.ui, window, 0), key)
            driver.click(control(self.ui, window, "push button", "确定"))
            wait_for(lambda: any(said in label for label in labels(window)),
                     what=lambda: f"the window to say {said} (labels: {labels(window)})")
            self.assertGreater(len(self.refused_calls()), refused_before)
            self.assertTrue(driver.has_state(window, "SHOWING"), "the window closed")
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), old_text)
        driver.click(control(self.ui, window, "push button", "取消"))
        self.ui.no_window("设置")
        with open(path, encoding="utf-8") as f:
            self.assertEqual(f.read(), old_text)

if __name__ == "__main__":
    unittest.main()
