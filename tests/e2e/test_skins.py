"""Skins applied and removed: after "默认皮肤" the menu bar looks as it did
at start. A module of its own, so that the program under test is the first
one on its desktop, as when a user starts it."""

import os
import unittest

import driver
from e2e_case import E2ECase
from harness import wait_for

# Skin sequences chosen from the menu; each ends on "默认皮肤", after which
# the menu bar must look as it did at start.
SKIN_SEQUENCES = [
    ("皮肤-积木", "默认皮肤"),
    ("皮肤-火红中国", "默认皮肤"),
    ("皮肤-积木", "皮肤-火红中国", "默认皮肤"),
    ("皮肤-积木", "皮肤-火红中国", "默认皮肤"),
    ("皮肤-火红中国", "皮肤-积木", "默认皮肤"),
    ("皮肤-积木", "皮肤-火红中国", "默认皮肤"),
]


class Skins(E2ECase):

    def menu_bar_picture(self, name):
        driver.park_pointer()
        return driver.screenshot(os.path.join(self.root, name + ".png"),
                                 driver.extents(self.ui.menu_bar()))

    def wait_menu_bar(self, original, same, what):
        def check():
            shot = self.menu_bar_picture("now")
            return driver.same_picture(shot, original) == same
        wait_for(check, timeout=15, what=what)

    def choose_skin(self, skin):
        self.ui.menu("文件(F)", "皮肤(S)", skin)

    def test_default_skin_restores_the_menu_bar_after_any_sequence(self):
        self.start_program()
        original = self.menu_bar_picture("original")
        for cycle, sequence in enumerate(SKIN_SEQUENCES):
            for skin in sequence:
                self.choose_skin(skin)
                if skin != "默认皮肤":
                    self.wait_menu_bar(original, False,
                                       f"{skin} to change the menu bar (cycle {cycle})")
            self.wait_menu_bar(original, True,
                               f"the menu bar to look as at start after {' → '.join(sequence)} "
                               f"(cycle {cycle})")
        self.assertTrue(self.program.running())


if __name__ == "__main__":
    unittest.main()
