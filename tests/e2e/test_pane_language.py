"""The browser pane speaks Chinese whatever the process locale: Chromium's
own error page and the pane's context menu, and its requests ask sites for
the language the program's own requests ask for."""

import os
import socket
import unittest

import driver
from e2e_case import E2ECase

CHINESE_ERROR_TITLE = "无法访问此网站"
ENGLISH_ERROR_TITLE = "This site can"  # Chromium's "This site can't be reached"

# The program's own requests (libcurl) send this; the pane sends the same.
ACCEPT_LANGUAGE = "zh-cn"


def has_chinese(text):
    return any("\u4e00" <= c <= "\u9fff" for c in text)


def without_locale():
    """An env(1) prefix that starts the program with no locale at all."""
    names = [name for name in os.environ if name.startswith("LC_") or name.startswith("LANG")]
    args = ["env", "-u", "LC_ALL"]
    for name in names:
        args += ["-u", name]
    return args


class PaneLanguage(E2ECase):
    standin_args = E2ECase.standin_args + ["--log-header", "Accept-Language"]

    def closed_port(self):
        """A port of 127.0.0.1 that refuses connections: bound, never
        listening, so that nothing else takes it while the test runs.
        Chromium blocks some low ports itself; this one is high."""
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        holder.bind(("127.0.0.1", 0))
        self.addCleanup(holder.close)
        return holder.getsockname()[1]

    def test_error_page_of_an_unreachable_host_is_chinese(self):
        # The harness starts the program under C.UTF-8.
        unreachable = f"KESVANE_PUBLISHER_SITE_URL=http://127.0.0.1:{self.closed_port()}"
        for locale, prefix in (("C.UTF-8", []), ("no locale", without_locale())):
            with self.subTest(locale=locale):
                self.start_program(wrapper=prefix + ["env", unreachable], welcome=False)
                self.ui.wait_pane_text(CHINESE_ERROR_TITLE, timeout=60)
                self.assertNotIn(ENGLISH_ERROR_TITLE, self.ui.pane_text())
                self.quit_program()

    def test_context_menu_is_chinese(self):
        self.start_program()
        x, y, w, h = driver.extents(self.ui.pane())
        # Low in the pane, below the welcome page's text and links.
        menu = self.ui.popup_menu_after(lambda: driver.click_at(x + w // 2, y + h - 20, button=3))
        items = self.ui.menu_items(menu)
        driver.key("Escape")
        self.assertIn("重新加载", items)
        self.assertEqual([item for item in items if not has_chinese(item)], [],
                         f"context menu items not in Chinese (items: {items})")

    def test_pane_asks_for_the_language_the_programs_own_requests_ask_for(self):
        self.start_program()
        # The welcome page comes through the pane.
        self.standin.wait_request(
            rf"^GET /soft/welcome\.html Accept-Language={ACCEPT_LANGUAGE}$")
        # The API road's request comes through the program's own requests.
        self.query("1234567890", "中通")
        self.standin.wait_request(
            rf"^GET /api\?.*&nu=1234567890&.* Accept-Language={ACCEPT_LANGUAGE}$")
        self.wait_query_enabled()
        languages = {line.rsplit("Accept-Language=", 1)[-1]
                     for line in self.standin.requests(r"^GET ")}
        self.assertEqual(languages, {ACCEPT_LANGUAGE},
                         "every request to the stand-in asks for one language")


if __name__ == "__main__":
    unittest.main()
