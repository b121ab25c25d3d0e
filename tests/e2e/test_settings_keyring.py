"""The key in a real Secret Service: gnome-keyring on this test's private
session bus, unlocked from here. The settings window keeps the key there
and not in the file, says so, and the next start signs its queries with it.
"""

import os
import subprocess
import unittest

from e2e_case import E2ECase
from harness import end_process, start_process, wait_for
from settings_steps import (POLL_CUSTOMER, POLL_KEY, Environment, choose, edit_box, file_mode,
                            labels, open_settings, press_ok, set_text, settings_path)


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
        self.env = Environment(XDG_CONFIG_DIRS=system,
                               KESVANE_KUAIDI100_POLL_URL=self.standin.base_url)
        self.env.__enter__()

    def tearDown(self):
        super().tearDown()
        self.env.__exit__()

    def test_key_kept_in_the_keyring_and_used_after_a_restart(self):
        self.start_program()
        window = open_settings(self.ui)
        wait_for(lambda: "授权码保存在系统密钥环中。" in labels(window),
                 what=lambda: f"the window to name the keyring (labels: {labels(window)})")
        choose(self.ui, window, "快递100企业账户")
        set_text(edit_box(self.ui, window, 0), POLL_KEY)
        set_text(edit_box(self.ui, window, 1), POLL_CUSTOMER)
        press_ok(self.ui, window)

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


if __name__ == "__main__":
    unittest.main()
