"""A newer query always wins over an older, slow one; a script in a reply
does not run."""

import os
import time
import unittest

from e2e_case import E2ECase
from harness import DEFAULT_TIMEOUT, wait_for

# Long enough for the newer query, China Post's captcha included, to be
# under way before the older one's answer comes, on a busy machine.
SLOW_SECONDS = 12
SLOW_NUMBER = f"SLOW{SLOW_SECONDS}"
# The program's own word that the older answer came and was thrown away.
DROPPED_LINE = "kesvane.net: the API query's answer came after a later query; it is dropped"


class NewerQueryWins(E2ECase):

    logging_rules = "kesvane.net.debug=true"

    def slow_api_query_then(self, newer, shown, request):
        """Query the slow number A on the API road; while it runs, start
        `newer` (query B); once A's answer has come and been dropped the pane
        must show B's page."""
        self.start_program()
        self.query(SLOW_NUMBER, "中通")
        self.standin.wait_request(rf"^GET /api\?.*&nu={SLOW_NUMBER}&")
        asked = time.monotonic()
        newer()
        self.standin.wait_request(request)
        self.assertLess(time.monotonic(), asked + SLOW_SECONDS,
                        "set-up too slow: the newer query started after the older one's answer")
        self.wait_log_line(DROPPED_LINE, timeout=SLOW_SECONDS + DEFAULT_TIMEOUT)
        text = wait_for(lambda: (lambda t: t if shown in t else None)(self.ui.pane_text()), 15,
                        what=lambda: f"the newer query's page ({shown}) in the pane; it shows "
                                     f"{self.ui.pane_text()[:80]!r}")
        self.assertNotIn(SLOW_NUMBER, text, "the older query's page came back")
        if os.path.exists(self.program.report_path):
            with open(self.program.report_path, "rb") as f:
                self.assertNotIn(SLOW_NUMBER.encode(), f.read(),
                                 "the older query wrote the report page")

    def test_page_road_from_the_menu_wins_over_a_slow_api_query(self):
        self.slow_api_query_then(lambda: self.query("STOB1", "申通", from_menu=True),
                                 "运单号：STOB1", r"^GET /result\.aspx\?wen=STOB1$")

    def test_china_post_from_the_menu_wins_over_a_slow_api_query(self):
        self.slow_api_query_then(lambda: self.china_post_query("EA123456789CN", from_menu=True),
                                 "邮件号码：EA123456789CN",
                                 r"^POST /queryMail\.do body=.*mailCode=EA123456789CN&")


class HostileReply(E2ECase):

    def test_script_in_an_api_reply_does_not_run(self):
        self.start_program()
        self.query("HOSTILE1", "中通")
        self.standin.wait_request(r"^GET /api\?.*&nu=HOSTILE1&")
        self.ui.wait_pane_text("中通快递 单号：HOSTILE1")
        # The picture after the script is refused by the page's policy: the
        # page got past the script, which had its chance to call out then.
        self.wait_log_line("missing.png' because it violates")
        called = self.standin.requests(r"/hostile/")
        self.assertEqual(called, [], "a script in the reply reached the network")
        self.assertNotIn("HOSTILE-SCRIPT-RAN", self.ui.pane_text(), "a script in the reply ran")


if __name__ == "__main__":
    unittest.main()
