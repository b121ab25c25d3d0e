"""SIGTERM while a query is under way: the program ends within a second,
its report page is gone and the store is as it was."""

import os
import signal
import time
import unittest

from e2e_case import E2ECase
from harness import wait_for

# What the issue allows between the signal and the end of the process.
END_WITHIN_SECONDS = 1.0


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
        sent = time.monotonic()
        self.program.signal(signal.SIGTERM)
        status = self.program.wait_exit(END_WITHIN_SECONDS)
        took = time.monotonic() - sent
        if status is None:
            status = self.program.wait_exit(3)
            self.fail(f"the program did not end within {END_WITHIN_SECONDS} s of SIGTERM "
                      f"(ended after {time.monotonic() - sent:.1f} s, status {status})")
        self.assertFalse(os.path.exists(self.program.report_path),
                         f"temp.htm left behind (ended after {took:.2f} s)")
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
        self.standin.wait_request(r"^POST /queryMail\.do body=.*mailCode=TRICKLE1&")
        # Well into the answer, which the stand-in sends a byte at a time.
        time.sleep(1)
        self.end_with_sigterm()


if __name__ == "__main__":
    unittest.main()
