"""Start, caption, a query on each road, and Stop, driven from outside."""

import os
import unittest

import driver
from e2e_case import CAPTCHA_CODE, E2ECase
from harness import wait_for

API_KEY = "7f1e4d0a8b6c3e2d"

# Roads that differ only by data: courier, number, the request the stand-in
# must receive, and a text of the page the pane must end up showing.
ROADS = [
    ("API road", "中通", "1234567890",
     rf"^GET /api\?id={API_KEY}&com=zhongtong&nu=1234567890&show=2&muti=1&order=desc$",
     "中通快递 单号：1234567890"),
    ("API road, other courier", "FEDEX", "FEDEX2012031501",
     rf"^GET /api\?id={API_KEY}&com=FEDEX&nu=FEDEX2012031501&show=2&muti=1&order=desc$",
     "FedEx联邦快递 单号：FEDEX2012031501"),
    ("page road", "申通", "STO2012", r"^GET /result\.aspx\?wen=STO2012$", "运单号：STO2012"),
    ("page road, mobile site", "顺丰", "SF1234",
     r"^GET /wap_result\.jsp\?rand=36739&id=shunfeng&.*&postid=SF1234&sub=", "SF1234"),
]


class StartAndQueries(E2ECase):

    logging_rules = "kesvane.net.debug=true"

    def test_start_shows_caption_and_welcome_page(self):
        self.start_program()
        caption = "Kesvane v1.2 测试版 by Dorvanu"
        self.assertEqual(self.ui.main().name, caption)
        window = driver.main_window_id(self.program)
        self.assertIn(caption, driver.xprop(window, "_NET_WM_NAME"))
        # A first start makes the store beside the program.
        wait_for(lambda: os.path.exists(self.program.store_path), what="Danhao.edb beside the program")
        self.standin.wait_request(r"^GET /soft/welcome\.html$")
        self.assertEqual(self.ui.number(), "")
        self.assertEqual(self.ui.ticked_couriers(), [])

    def test_query_on_each_road(self):
        self.start_program()
        for road, courier, number, request, shown in ROADS:
            with self.subTest(road=road, courier=courier):
                self.query(number, courier)
                self.standin.wait_request(request)
                self.ui.wait_pane_text(shown)
                self.wait_query_enabled()
                # Auto-save is on at start: the number is in the list.
                wait_for(lambda: any(row[0] == number for row in self.ui.saved_rows()),
                         what=f"{number} in the saved-number list")

    def test_china_post_query_with_captcha(self):
        self.start_program()
        self.china_post_query("EA123456789CN")
        self.standin.wait_request(
            r"^POST /queryMail\.do body=action=getBatchMailTrace&isin=1&mailCode=EA123456789CN"
            rf"&code={CAPTCHA_CODE}$")
        self.ui.wait_pane_text("邮件号码：EA123456789CN")
        self.assertIn("Dorvanu-Kesvane", self.ui.pane_text())
        self.assertIn("查询结果由《Kesvane》生成！感谢使用！", self.ui.pane_text())
        self.wait_query_enabled()
        with open(self.program.report_path, "rb") as report:
            self.assertIn("邮件号码：EA123456789CN".encode("gbk"), report.read())

    def test_wrong_captcha_is_sent_as_typed_and_rejected_by_the_site(self):
        self.start_program()
        self.china_post_query("EA123456789CN", code="ZZZZ")
        self.standin.wait_request(r"^POST /queryMail\.do body=.*&code=ZZZZ$")
        self.wait_query_enabled()
        self.assertNotIn("邮件号码：EA123456789CN", self.ui.pane_text())

    def test_stop_during_a_slow_api_query(self):
        self.start_program()
        self.query("SLOW6", "中通")
        self.standin.wait_request(r"^GET /api\?.*&nu=SLOW6&")
        self.assertFalse(self.ui.query_button_enabled(), "查询 stays disabled while the query runs")
        self.ui.press("停止查询")
        wait_for(self.ui.query_button_enabled, 5, what="Stop to enable 查询 at once")
        # The stopped exchange has given up: from here on it can show nothing.
        self.wait_log_line("kesvane.net: the API query was stopped; its answer is dropped")
        self.assertNotIn("SLOW6", self.ui.pane_text())
        if os.path.exists(self.program.report_path):
            with open(self.program.report_path, "rb") as report:
                self.assertNotIn(b"SLOW6", report.read())

    def test_the_window_goes_on_while_a_china_post_form_trickles_in(self):
        self.start_program()
        self.china_post_query("TRICKLE2")
        self.standin.wait_request(r"^POST /queryMail\.do body=.*mailCode=TRICKLE2&")
        self.assertFalse(self.ui.query_button_enabled(), "查询 stays disabled while the form is posted")
        # Real keys reach the window while the answer comes a byte at a time.
        self.ui.type_number("1234567890")
        self.ui.press("停止查询")
        wait_for(self.ui.query_button_enabled, 5, what="Stop to enable 查询 at once")
        # A later query's page comes, and the stopped post never replaces it.
        self.query("1234567890", "中通")
        self.ui.wait_pane_text("中通快递 单号：1234567890")
        self.wait_query_enabled()
        self.assertNotIn("TRICKLE2", self.ui.pane_text())
        with open(self.program.report_path, "rb") as report:
            self.assertNotIn(b"TRICKLE2", report.read())


if __name__ == "__main__":
    unittest.main()
