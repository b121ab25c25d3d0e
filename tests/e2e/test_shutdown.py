"""SIGTERM while a query is under way: the program ends by itself, its
report page is gone and the store is as it was. How soon it ends is for a
benchmark; here a hung exchange shows as no end at all."""

import os
import signal
import unittest

from e2e_case import E2ECase
from harness import DEFAULT_TIMEOUT, wait_for


class SigtermDuringQuery(E2ECase):

    def prepare(self):
        """A finished query first, so that there is a report page to remove
        and a saved number in the store."""
        self.start_program()
        self.query("1234567890", "中通")
        self.ui.wait_pane_text("中通快递 单号：1234567890")
        self.wait_query_enabled()
        wait_for(lambda: os.path.exists(self.program.report_path), what="temp.htm to be written")

    def end_with_sigterm(self):
        with open(self.program.store_path, "rb") as f:
            store = f.read()
        self.program.signal(signal.SIGTERM)
        # Both answers would take minutes or hours: ending at all means the
        # exchange under way was given up.
        status = self.program.wait_exit(DEFAULT_TIMEOUT)
        self.assertIsNotNone(status, f"the program did not end within {DEFAULT_TIMEOUT:.0f} s "
                                     "of SIGTERM")
        self.assertFalse(os.path.exists(self.program.report_path), "temp.htm left behind")
        with open(self.program.store_path, "rb") as f:
            self.assertEqual(f.read(), store, "the store changed on the way out")
        return status

    def test_sigterm_during_an_api_query(self):
        self.prepare()
        self.query("SLOW60", "中通")
        self.standin.wait_request(r"^GET /api\?.*&nu=SLOW60&")
        self.end_with_sigterm()

    def test_sigterm_during_a_trickling_china_post_post(self):
        self.prepare()
        self.china_post_query("TRICKLE1")
        # Logged as it comes in; the stand-in then sends the status line and
        # headers at once, and the page a byte every two seconds.
        self.standin.wait_request(r"^POST /queryMail\.do body=.*mailCode=TRICKLE1&")
        self.end_with_sigterm()


if __name__ == "__main__":
    unittest.main()
