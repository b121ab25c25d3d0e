"""The saved list as people keep it, with an enterprise account: Ctrl+F
opens the find bar under the list, typing narrows the rows and Esc shows
them all again; a parcel signed for long ago leaves the list until the
popup's 显示已签收 brings it back, greyed, with its day; the state picture
sits in the 公司 column, leaving the number column to the number. The
pictures of the screen are kept with the evidence."""

import os
import re

import driver
from e2e_case import E2ECase
from harness import wait_for
from settings_steps import Environment

ACCOUNT = {
    "KESVANE_KUAIDI100_CUSTOMER": "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21",
    "KESVANE_KUAIDI100_QUERY_KEY": "kesvaneStandinKey",
    "KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS": "0",
    # The numbers are saved by queries on the classic road: a query through
    # the account counts as the number's ask, and the refresh right after
    # would pass it by.
    "KESVANE_QUERY_ROAD": "classic",
}


class SavedFind(E2ECase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.account = Environment(**ACCOUNT, KESVANE_KUAIDI100_POLL_URL=cls.standin.base_url)
        cls.account.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.account.__exit__(None, None, None)
        super().tearDownClass()

    # --- helpers -------------------------------------------------------------

    def save_by_query(self, number):
        """Queries `number` with 中通; automatic saving puts it in the list."""
        self.query(number, "中通")
        wait_for(lambda: any(row[0] == number for row in self.ui.saved_rows()),
                 what=f"{number} in the saved list")
        self.wait_query_enabled()

    def numbers(self):
        return [row[0] for row in self.ui.saved_rows()]

    def wait_numbers(self, numbers, what):
        wait_for(lambda: self.numbers() == numbers,
                 what=lambda: f"{what}: rows {numbers} (are {self.numbers()})")

    def refresh(self):
        self.ui.menu("文件(F)", re.compile(r"^刷新状态\(R\)"))
        wait_for(lambda: self.ui.status_words().startswith("刷新完成"),
                 what=lambda: f"the refresh to end (status bar: {self.ui.status_words()!r})")

    def find_box(self):
        return self.ui.find(self.ui.main(), "text", "查找",
                            where=lambda n: driver.has_state(n, "SHOWING"),
                            what="the find box to show")

    def find_box_shown(self):
        return any(driver.has_state(n, "SHOWING") for n in self.ui.find_all(self.ui.main(), "text")
                   if n.name == "查找")

    def keep_picture(self, name):
        """The main window as it is now, kept with the evidence."""
        folder = os.path.join(os.environ.get("KESVANE_E2E_ARTIFACTS") or self.root, self.id())
        os.makedirs(folder, exist_ok=True)
        window = driver.main_window_id(self.program)
        return driver.screenshot(os.path.join(folder, name), driver.geometry(window))

    # --- tests ---------------------------------------------------------------

    def test_ctrl_f_finds_as_typed_and_esc_shows_every_row(self):
        self.start_program()
        for number in ("STATE0", "EA123456789CN", "STATE2"):
            self.save_by_query(number)
        self.refresh()
        everything = self.ui.saved_rows()
        self.assertFalse(self.find_box_shown())

        driver.click(self.ui.saved_cell(0, 2))
        driver.key("ctrl+f")
        box = self.find_box()
        wait_for(lambda: driver.has_state(box, "FOCUSED"), what="the find box to take the focus")
        driver.type_text("state")
        self.wait_numbers(["STATE0", "STATE2"], "the rows holding STATE")
        driver.key("ctrl+a", "BackSpace")
        driver.type_text("ea1234")
        self.wait_numbers(["EA123456789CN"], "the row holding ea1234")
        self.keep_picture("find-bar.png")
        # Drag is off while a find narrows the rows, and the bar says so.
        self.ui.find(self.ui.main(), "label", "查找时不能拖动",
                     where=lambda n: driver.has_state(n, "SHOWING"))

        driver.key("Escape")
        wait_for(lambda: not self.find_box_shown(), what="the find bar to close")
        wait_for(lambda: self.ui.saved_rows() == everything, what="every row to show again")

        # From the number box too.
        driver.click(self.ui.number_box())
        wait_for(lambda: driver.has_state(self.ui.number_box(), "FOCUSED"),
                 what="the number box to take the focus")
        driver.key("ctrl+f")
        box = self.find_box()
        wait_for(lambda: driver.has_state(box, "FOCUSED"), what="the find box to take the focus")
        driver.key("Escape")
        wait_for(lambda: not self.find_box_shown(), what="the find bar to close")

    def test_a_parcel_signed_for_long_ago_leaves_the_list_until_asked_for(self):
        self.start_program()
        for number in ("STATE0", "STATE3"):
            self.save_by_query(number)
        self.refresh()
        # Its history says it was signed for in March 2012.
        self.wait_numbers(["STATE0"], "the parcel signed for long ago set aside")

        x, y = driver.center(self.ui.saved_cell(0, 1))
        menu = self.ui.popup_menu_after(lambda: driver.click_at(x, y, button=3))
        item = self.ui.find(menu, "menu item", "显示已签收")
        wait_for(lambda: driver.extents(item)[0] > 0, what="the item to have a place")
        driver.click(item)
        wait_for(lambda: self.numbers() == ["STATE0", "STATE3"], what="the signed parcel back")
        self.assertRegex(self.ui.saved_rows()[1][2], r"^2012-03-1\d 已签收$")
        self.keep_picture("set-aside-shown.png")
        # Nothing left the store meanwhile: a restart shows both rows' numbers
        # set aside again.
        self.restart_program()
        self.wait_numbers(["STATE0"], "the parcel set aside after a restart")

    def test_numbers_keep_their_column_and_the_state_sits_by_the_courier(self):
        self.start_program()
        for number in ("EA123456789CN", "SF1234567890123"):
            self.save_by_query(number)
        self.refresh()
        wait_for(lambda: (self.ui.saved_cell(1, 1).description or "").startswith("状态："),
                 what="the state beside the courier")
        self.assertEqual(self.numbers(), ["EA123456789CN", "SF1234567890123"])
        self.assertFalse(self.ui.saved_cell(0, 0).description)
        # The rendered width is checked in the widget tests; the picture
        # shows it.
        self.keep_picture("numbers-whole.png")
