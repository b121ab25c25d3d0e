"""Saved numbers: added through the add window, sorted by a header click,
dragged to another row, and found again after a restart; a store in a
read-only program folder."""

import os
import shutil
import subprocess
import unittest

import driver
import saved_steps
from e2e_case import E2ECase

# number, courier picked in the add window, note
ENTRIES = [
    ("B200", "中通", "second"),
    ("A100", "申通", "first"),
    ("C300", "圆通", "third"),
]


class SavedNumbers(E2ECase):

    def add_numbers(self, entries):
        saved_steps.add_numbers(self.ui, entries)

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
        saved_steps.wait_rows(self.ui, numbers, what, timeout)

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
