"""A run folder that lacks one of the program's own libraries: the program
says what is missing, keeps running, and what does not need the library
still works."""

import os
import shutil
import unittest

import driver
import harness
from e2e_case import E2ECase
from harness import wait_for


class MissingLibraries(E2ECase):

    def run_folder_without(self, library):
        folder = os.path.join(self.root, "run")
        os.makedirs(folder)
        shutil.copy2(harness.KESVANE, os.path.join(folder, "kesvane"))
        for path in (harness.SKIVRA, harness.BROWSER, harness.EXCHANGE):
            if os.path.basename(path) != library:
                shutil.copy2(path, os.path.join(folder, os.path.basename(path)))
        return folder

    def test_without_the_browser_the_window_still_queries(self):
        self.start_program(self.run_folder_without("libkesvane-browser.so"), welcome=False)
        # Captioned "Kesvane" alone; the main window's caption goes on.
        box = wait_for(lambda: next((w for w in self.ui.windows()
                                     if w is not None and w.name == "Kesvane"), None),
                       60, what="the notice box")
        texts = [n.name for n in driver.walk(box) if driver.role(n) == "label" and n.name]
        self.assertIn("无法加载浏览器组件“libkesvane-browser.so”，查询结果将无法显示。", texts)
        # The notice blocks nothing: the window queries while it is open.
        self.query("1234567890", "中通")
        self.standin.wait_request(r"^GET /api\?.*&com=zhongtong&nu=1234567890&")
        # The query ends (the page cannot be shown) and Query comes back.
        self.wait_query_enabled()
        driver.click(self.ui.find(box, "push button", "确定"))
        self.quit_program()

    def test_without_the_exchanges_a_query_fails_harmlessly(self):
        self.start_program(self.run_folder_without("libkesvane-exchange.so"))
        # The stand-in serves the whole class: count from here.
        api_requests = len(self.standin.requests(r"^GET /api"))
        self.query("1234567890", "中通")
        # Nothing reaches the server; the page holds the footer alone.
        self.ui.wait_pane_text("Powered by 快递100")
        self.assertNotIn("单号：", self.ui.pane_text())
        self.assertEqual(len(self.standin.requests(r"^GET /api")), api_requests)
        self.wait_query_enabled()
        self.quit_program()
        with open(self.program.output_path, encoding="utf-8", errors="replace") as output:
            self.assertIn("libkesvane-exchange.so", output.read())


if __name__ == "__main__":
    unittest.main()
