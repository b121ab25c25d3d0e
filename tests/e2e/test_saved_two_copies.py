"""Two copies of the program, two processes of the real executable, on one
run folder and so on one Danhao.edb: each adds and edits numbers while the
other has the list on screen, then each sorts it. Nothing either copy wrote
is lost: both lists, a later start and the store itself hold every record
with its latest note."""

import os
import subprocess
import unittest

import driver
import saved_steps
from e2e_case import E2ECase
from harness import wait_for

WRITER = os.environ.get("KESVANE_E2E_STORE_WRITER")


class TwoCopiesOnOneStore(E2ECase):

    def start_copy(self, run_dir=None):
        program = self.start_program(run_dir=run_dir)
        return self.ui, driver.main_window_id(program)

    def front(self, copy):
        """Brings a copy's window to the front: the two windows overlap, and
        clicks and keys must reach the copy that is meant."""
        ui, window = copy
        driver.xdotool("windowactivate", "--sync", str(window))
        wait_for(lambda: driver.has_state(ui.main(), "ACTIVE"), what="the window to be active")
        return ui

    def both_show(self, rows, what):
        """Both copies list exactly `rows` (number, courier, note), in order."""
        for name, ui in (("first", self.first), ("second", self.second)):
            wait_for(lambda: ui.saved_rows() == rows,
                     what=lambda: f"{what}: the {name} copy to list {rows} "
                                  f"(lists {ui.saved_rows()})")

    def stored(self):
        if not WRITER:
            return None
        result = subprocess.run([WRITER, "list", self.program.store_path],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [tuple(line.split("\t")) for line in result.stdout.splitlines()]

    def assert_stored(self, rows):
        stored = self.stored()
        if stored is not None:
            self.assertEqual(stored, rows, "the store itself")

    def test_both_add_and_edit_then_sort_and_nothing_is_lost(self):
        first = self.start_copy()
        run_dir = self.program.run_dir
        second = self.start_copy(run_dir=run_dir)
        self.first, self.second = first[0], second[0]

        # Each adds while the other shows the list.
        saved_steps.add_numbers(self.front(first), [("B200", "中通", "from-first")])
        saved_steps.add_numbers(self.front(second), [("A100", "申通", "from-second")])
        saved_steps.add_numbers(self.front(first), [("C300", "圆通", "first-again")])
        rows = [("B200", "中通", "from-first"), ("A100", "申通", "from-second"),
                ("C300", "圆通", "first-again")]
        self.both_show(rows, "after both added")
        self.assert_stored(rows)

        # Each edits a record the other added.
        saved_steps.edit_note(self.front(first), 1, "edited-by-first")
        self.both_show([rows[0], ("A100", "申通", "edited-by-first"), rows[2]],
                       "after the first copy's edit")
        saved_steps.edit_note(self.front(second), 0, "edited-by-second")
        rows = [("B200", "中通", "edited-by-second"), ("A100", "申通", "edited-by-first"),
                ("C300", "圆通", "first-again")]
        self.both_show(rows, "after the second copy's edit")
        self.assert_stored(rows)

        # One sorts, then the other: the order moves, the records stay.
        driver.click(self.front(first).header("快递单号"))
        ascending = sorted(rows)
        self.both_show(ascending, "sorted ascending by the first copy")
        self.assert_stored(ascending)
        driver.click(self.front(second).header("快递单号"))
        saved_steps.wait_rows(self.second, ["A100", "B200", "C300"],
                              "the second copy's own first click")
        driver.click(self.second.header("快递单号"))
        descending = sorted(rows, reverse=True)
        self.both_show(descending, "sorted descending by the second copy")
        self.assert_stored(descending)

        # A later start finds them all.
        for copy, program in zip((first, second), list(self.programs)):
            self.program = program
            self.ui = self.front(copy)
            self.quit_program()
        self.start_program(run_dir=run_dir)
        saved_steps.wait_rows(self.ui, [row[0] for row in descending], "after a new start")
        self.assertEqual(self.ui.saved_rows(), descending)


if __name__ == "__main__":
    unittest.main()
