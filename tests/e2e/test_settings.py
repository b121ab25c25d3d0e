"""文件 → 设置: each 查询方式 against the stand-in, the window's round trip
through the settings file with its mode, the key kept in the file where no
secret store runs, the status bar's word when the original road fails, and
the window as a screen reader and an eye meet it (its picture is kept in
docs/screenshots/settings-window.png).
"""

import os
import re
import unittest

import driver
from e2e_case import E2ECase

SCREENSHOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                          "screenshots", "settings-window.png")
from harness import wait_for
from settings_steps import (FAILED_ROAD_TEXT, POLL_CUSTOMER, POLL_KEY, Environment, choose,
                            control, edit_box, file_mode, labels, open_settings, press_ok,
                            set_text, settings_path)


class SettingsRoads(E2ECase):

    def setUp(self):
        super().setUp()
        # The machine's own /etc/xdg stays out. This module's bus starts no
        # service on demand (CMakeLists.txt): no secret store answers, so the
        # key goes to the file.
        system = os.path.join(self.root, "system")
        os.makedirs(system, exist_ok=True)
        self.env = Environment(XDG_CONFIG_DIRS=system,
                               KESVANE_KUAIDI100_POLL_URL=self.standin.base_url)
        self.env.__enter__()

    def tearDown(self):
        super().tearDown()
        self.env.__exit__()

    def start_without_secret_store(self):
        return self.start_program()

    def test_web_road_saved_and_taken_for_every_kind_of_courier(self):
        self.start_without_secret_store()
        window = open_settings(self.ui)
        self.assertTrue(driver.has_state(control(self.ui, window, "radio button", "原有方式"),
                                         "CHECKED"))
        for line in ("按各快递公司原来的接口查询，不需要账户；有的接口已不再回应。",
                     "在结果区打开快递100网站的查询页，所有快递公司都能查，不需要账户。"):
            self.assertIn(line, labels(window))
        choose(self.ui, window, "快递100网页")
        press_ok(self.ui, window)

        path = settings_path(self.program)
        with open(path, encoding="utf-8") as f:
            self.assertIn("query_road = web\n", f.read())
        self.assertEqual(file_mode(path), 0o600)

        # An API courier, a page courier and China Post (no captcha): all on
        # kuaidi100's page, at once, without a restart.
        api_before = len(self.standin.requests(r"^GET /api\?"))
        captchas_before = len(self.standin.requests(r"^GET /image"))
        for courier, number, code in (("中通", "1234567890", "zhongtong"),
                                      ("申通", "268123456789", "shentong"),
                                      ("中国邮政", "EA123456789CN", "youzhengguonei")):
            with self.subTest(courier=courier):
                self.query(number, courier)
                self.standin.wait_request(rf"^GET /chaxun\?com={code}&nu={number}$")
                self.ui.wait_pane_text("快递100 查询结果")
                wait_for(lambda: f"{code}\n快递单号：\n{number}" in self.ui.pane_text(),
                         what=f"kuaidi100's page for {code} {number}")
                self.wait_query_enabled()
        self.assertEqual(len(self.standin.requests(r"^GET /api\?")), api_before)
        self.assertEqual(len(self.standin.requests(r"^GET /image")), captchas_before)

        # The choice is still there after a restart.
        self.quit_program()
        self.start_program(run_dir=self.program.run_dir)
        window = open_settings(self.ui)
        self.assertTrue(driver.has_state(control(self.ui, window, "radio button", "快递100网页"),
                                         "CHECKED"))
        driver.key("Escape")
        self.ui.no_window("设置")

    def test_account_road_checked_saved_in_the_file_and_queried(self):
        self.start_without_secret_store()
        window = open_settings(self.ui)
        choose(self.ui, window, "快递100企业账户")
        set_text(edit_box(self.ui, window, 0), "wrong-key")
        set_text(edit_box(self.ui, window, 1), POLL_CUSTOMER)
        driver.click(control(self.ui, window, "push button", "验证"))
        wait_for(lambda: "签名验证失败：customer 与授权 key 不匹配，请核对。" in labels(window),
                 what=lambda: f"the check's verdict (labels: {labels(window)})")
        set_text(edit_box(self.ui, window, 0), POLL_KEY)
        driver.click(control(self.ui, window, "push button", "验证"))
        wait_for(lambda: "账号可用。" in labels(window),
                 what=lambda: f"the account to pass (labels: {labels(window)})")
        self.assertIn("没有可用的系统密钥环，授权码保存在设置文件中（只有您本人可读）。",
                      labels(window))
        press_ok(self.ui, window)

        path = settings_path(self.program)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for line in ("query_road = account\n", f"kuaidi100_customer = {POLL_CUSTOMER}\n",
                     f"kuaidi100_query_key = {POLL_KEY}\n"):
            self.assertIn(line, text)
        self.assertEqual(file_mode(path), 0o600)

        self.query("STEP1", "中通")
        self.standin.wait_request(rf"^POST /poll/query\.do body=customer={POLL_CUSTOMER}&sign=")
        self.ui.wait_pane_text("地点和跟踪进度")
        self.wait_query_enabled()
        self.assertNotIn("查询失败", self.ui.pane_text())

    def test_values_the_environment_fixes_are_read_only_and_named(self):
        with Environment(KESVANE_QUERY_ROAD="classic", KESVANE_KUAIDI100_CUSTOMER="ENVC"):
            self.start_without_secret_store()
        window = open_settings(self.ui)
        self.assertIn("由环境变量 KESVANE_QUERY_ROAD 设定，这里不能更改", labels(window))
        self.assertIn("由环境变量 KESVANE_KUAIDI100_CUSTOMER 设定，这里不能更改", labels(window))
        web = control(self.ui, window, "radio button", "快递100网页")
        self.assertFalse(driver.has_state(web, "SENSITIVE"))
        press_ok(self.ui, window)
        with open(settings_path(self.program), encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("query_road", text)
        self.assertNotIn("ENVC", text)

    def test_boxes_carry_their_labels_names(self):
        # Every value fixed, so that every note the window can show is shown.
        with Environment(KESVANE_QUERY_ROAD="account", KESVANE_KUAIDI100_CUSTOMER="ENVC",
                         KESVANE_KUAIDI100_QUERY_KEY="ENVKEY", KESVANE_FOLLOW_AUTO_REFRESH="on",
                         KESVANE_FOLLOW_NOTIFICATIONS="off", KESVANE_FOLLOW_KEEP_IN_TRAY="on"):
            self.start_without_secret_store()
        window = open_settings(self.ui)
        self.assertEqual([box.name for box in (edit_box(self.ui, window, 0),
                                               edit_box(self.ui, window, 1))],
                         ["授权码", "customer"])
        for role_name, name in [("push button", "显示"), ("push button", "验证"),
                                ("push button", "确定"), ("push button", "取消"),
                                ("radio button", "快递100企业账户"),
                                ("check box", "每小时自动刷新已保存单号的状态")]:
            control(self.ui, window, role_name, name)
        self.assertIn("由环境变量 KESVANE_KUAIDI100_QUERY_KEY 设定，这里不能更改", labels(window))
        wait_for(lambda: "授权码由环境变量设定，不保存。" in labels(window),
                 what="the window to settle")
        os.makedirs(os.path.dirname(SCREENSHOT), exist_ok=True)
        driver.screenshot(SCREENSHOT, driver.extents(window))

    def test_a_refused_key_on_the_original_road_points_at_the_settings(self):
        with Environment(KESVANE_KUAIDI100_API_KEY="not-the-key"):
            self.start_without_secret_store()
        self.query("1234567890", "中通")
        self.standin.wait_request(r"^GET /api\?id=not-the-key&")
        self.ui.wait_pane_text("授权码无效")
        self.wait_query_enabled()
        wait_for(lambda: FAILED_ROAD_TEXT in labels(self.ui.main()),
                 what=lambda: f"the status bar to point at the settings "
                              f"(labels: {labels(self.ui.main())})")


if __name__ == "__main__":
    unittest.main()
