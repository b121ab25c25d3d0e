"""Saved numbers: added through the add window, sorted by a header click,
dragged to another row, and found again after a restart; a store in a
read-only program folder."""

import os
import shutil
import subprocess
import unittest

import driver
from e2e_case import E2ECase
from harness import wait_for

ADD_WINDOW_COURIERS = ["中通", "天天", "申通", "圆通", "汇通", "鑫飞鸿", "中铁", "亚风", "韵达", "速尔",
                       "新邦", "星辰", "顺丰", "快捷", "TNT", "DHL", "EMS", "德邦", "宅急送",
                       "飞康达", "FEDEX", "中国邮政", "广东邮政", "中邮物流"]

# number, courier picked in the add window, note
ENTRIES = [
    ("B200", "中通", "second"),
    ("A100", "申通", "first"),
    ("C300", "圆通", "third"),
]


class SavedNumbers(E2ECase):

    def add_numbers(self, entries):
        self.ui.menu("文件(F)", "添加单号(A)")
        window = self.ui.window("添加快递单号")
        for number, courier, note in entries:
            boxes = sorted(self.ui.find_all(window, "text"), key=lambda n: driver.extents(n)[1])
            number_box, note_box = boxes[0], boxes[-1]
            driver.click(number_box)
            driver.type_text(number)
            # Tab to the courier box and walk to the courier with the arrows.
            driver.key("Tab")
            combo = self.ui.find(window, "combo box")
            wait_for(lambda: driver.has_state(combo, "FOCUSED"), what="the courier box to take the focus")
            steps = ADD_WINDOW_COURIERS.index(courier) - ADD_WINDOW_COURIERS.index(combo.name)
            driver.key(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
            wait_for(lambda: self.ui.find(window, "combo box").name == courier,
                     what=f"the add window's courier to be {courier}")
            driver.click(note_box)
            driver.key("ctrl+a", "BackSpace")
            driver.type_text(note)
            driver.click(self.ui.find(window, "push button", "添加(A)"))
            texts = self.ui.answer_box("添加成功")
            self.assertIn("添加成功！", texts)
            wait_for(lambda: any(row[0] == number for row in self.ui.saved_rows()),
                     what=f"{number} in the list")
        driver.key("Escape")
        self.ui.no_window("添加快递单号")

    def drag_row(self, source, target):
        sx, sy = driver.center(self.ui.saved_cell(source))
        tx, ty = driver.center(self.ui.saved_cell(target))
        driver.xdotool("mousemove", "--sync", sx, sy)
        driver.xdotool("mousedown", 1)
        steps = 6
        for i in range(1, steps + 1):
            driver.xdotool("mousemove", "--sync", sx + (tx - sx) * i // steps,
                           sy + (ty - sy) * i // steps)
        driver.xdotool("mouseup", 1)

    def wait_rows(self, numbers, what, timeout=30):
        wait_for(lambda: [row[0] for row in self.ui.saved_rows()] == numbers, timeout,
                 what=lambda: f"{what}: rows {numbers} (are {[r[0] for r in self.ui.saved_rows()]})")

    def test_add_sort_drag_and_find_again_after_restart(self):
        self.start_program()
        self.add_numbers(ENTRIES)
        self.assertEqual(self.ui.saved_rows(),
                         list(ENTRIES))

        driver.click(self.ui.header("快递单号"))
        self.wait_rows(["A100", "B200", "C300"], "sorted ascending by number")
        driver.click(self.ui.header("快递单号"))
        self.wait_rows(["C300", "B200", "A100"], "sorted descending by number")

        self.drag_row(0, 2)
        self.wait_rows(["B200", "A100", "C300"], "C300 dragged to the last row")
        rows = self.ui.saved_rows()
        with open(self.program.store_path, "rb") as f:
            store = f.read()

        self.restart_program()
        self.wait_rows([row[0] for row in rows], "the same rows after a restart")
        self.assertEqual(self.ui.saved_rows(), rows)
        with open(self.program.store_path, "rb") as f:
            self.assertEqual(f.read(), store, "a start must not change the store")

    def test_store_in_a_read_only_program_folder_is_listed(self):
        self.start_program()
        self.add_numbers(ENTRIES[:2])
        rows = self.ui.saved_rows()
        run_dir = self.program.run_dir
        self.quit_program()
        with open(self.program.store_path, "rb") as f:
            store = f.read()

        # A read-only mount, since root may write into any folder whatever
        # its mode; in a mount namespace of the program's own.
        unshare = ["unshare", "-m"] if os.getuid() == 0 else ["unshare", "-r", "-m"]
        probe = subprocess.run(unshare + ["true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("cannot make a mount namespace here: " + probe.stderr.decode())
        wrapper = unshare + ["sh", "-c", 'mount --bind "$0" "$0" && '
                             'mount -o remount,bind,ro "$0" "$0" && exec "$1"', run_dir]
        # sh gets the run folder as $0 and the program as $1.
        self.start_program(run_dir=run_dir, wrapper=wrapper)
        self.wait_rows([row[0] for row in rows], "the numbers of the store beside the program",
                       timeout=10)
        with open(os.path.join(run_dir, "Danhao.edb"), "rb") as f:
            self.assertEqual(f.read(), store)


if __name__ == "__main__":
    unittest.main()
