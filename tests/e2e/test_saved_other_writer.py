"""Another writer changes Danhao.edb in place while this window has the list
on screen: its edit survives this window's sort, drag, delete and edit, and
an add it makes during a drag survives the drop. The other writer is a
separate process on the program's own store engine (tests/e2e/tools/
store_writer.cpp), editing the file through its memory map as a second copy
of the program does. Its changes come while this window is busy (a button
held down, a box or the edit window open), when the list does not follow
its file, so what keeps them is the check before each write."""

import os
import subprocess
import unittest

import driver
from e2e_case import E2ECase
from harness import wait_for

WRITER = os.environ.get("KESVANE_E2E_STORE_WRITER")
RELOAD_LINE = "kesvane.store: the saved list shows"
BUSY_LINE = "kesvane.store: the list is busy; the store is looked at again later"


class SavedListAndAnotherWriter(E2ECase):

    logging_rules = "kesvane.store.info=true;kesvane.store.debug=true"

    def writer(self, *args):
        result = subprocess.run([WRITER, args[0], self.program.store_path] + list(args[1:]),
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def stored(self):
        return [tuple(line.split("\t")) for line in self.writer("list").splitlines()]

    def numbers(self):
        return [row[0] for row in self.ui.saved_rows()]

    def wait_rows(self, numbers, what):
        wait_for(lambda: self.numbers() == numbers,
                 what=lambda: f"{what}: rows {numbers} (are {self.numbers()})")

    def count(self, start):
        with open(self.program.output_path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if line.startswith(start))

    def reloads(self):
        return self.count(RELOAD_LINE)

    def start_with(self, records):
        self.start_program()
        wait_for(lambda: self.reloads() >= 1, what="the first reload in the log")
        for number, company, note in records:
            self.writer("append", number, company, note)
        self.wait_rows([r[0] for r in records], "the other writer's records shown")
        self.assertEqual(self.stored(), records)

    def hold_row(self, row):
        x, y = driver.center(self.ui.saved_cell(row))
        driver.xdotool("mousemove", "--sync", x, y)
        driver.xdotool("mousedown", 1)
        driver.xdotool("mousemove", "--sync", x + 3, y + 2)
        return x, y

    def move_to_row_and_drop(self, start, row):
        sx, sy = start
        tx, ty = driver.center(self.ui.saved_cell(row))
        steps = 6
        for i in range(1, steps + 1):
            driver.xdotool("mousemove", "--sync", sx + (tx - sx) * i // steps,
                           sy + (ty - sy) * i // steps)
        driver.xdotool("mouseup", 1)

    @unittest.skipUnless(WRITER, "KESVANE_E2E_STORE_WRITER names the other writer")
    def test_in_place_edits_survive_sort_drag_delete_and_edit(self):
        self.start_with([("A100", "中通", ""), ("B200", "圆通", ""), ("C300", "申通", "")])

        # Sort: the edit lands just before the header click.
        self.writer("edit", "2", "B200", "圆通", "sort-edit")
        driver.click(self.ui.header("快递单号"))
        self.wait_rows(["A100", "B200", "C300"], "sorted ascending")
        driver.click(self.ui.header("快递单号"))
        self.wait_rows(["C300", "B200", "A100"], "sorted descending")
        self.assertEqual(self.stored(), [("C300", "申通", ""), ("B200", "圆通", "sort-edit"),
                                         ("A100", "中通", "")])

        # Drag: an in-place edit and an add while the button is held.
        start = self.hold_row(0)
        # The press has reached the list once it selects the row under it.
        wait_for(lambda: driver.has_state(self.ui.saved_cell(0), "SELECTED"),
                 what="the held row to be selected")
        busy = self.count(BUSY_LINE)
        self.writer("edit", "3", "A100", "中通", "drag-edit")
        self.writer("append", "D400", "韵达", "added-during-drag")
        # The watch on the file has seen the change and put its look off:
        # while the drag lasts, the list must not reload under the pointer.
        wait_for(lambda: self.count(BUSY_LINE) > busy,
                 what="the watch to put its look off while the button is held")
        self.move_to_row_and_drop(start, 2)
        self.wait_rows(["B200", "A100", "C300", "D400"], "C300 dropped on the third row")
        self.assertEqual(self.stored(), [("B200", "圆通", "sort-edit"), ("A100", "中通", "drag-edit"),
                                         ("C300", "申通", ""), ("D400", "韵达", "added-during-drag")])

        # Delete: the edit comes while the question is open.
        driver.click(self.ui.saved_cell(2))
        driver.key("Delete")
        box = self.ui.window("删除提示")
        self.writer("edit", "1", "B200", "圆通", "delete-edit")
        wait_for(lambda: driver.has_state(box, "ACTIVE"), what="the question to be active")
        driver.key("Return")
        self.ui.no_window("删除提示")
        self.ui.answer_box("删除成功")
        self.wait_rows(["B200", "A100", "D400"], "C300 deleted")
        self.assertEqual(self.stored(), [("B200", "圆通", "delete-edit"), ("A100", "中通", "drag-edit"),
                                         ("D400", "韵达", "added-during-drag")])

        # Edit: the other writer edits another record while the window is open.
        driver.click_at(*driver.center(self.ui.saved_cell(1)), repeat=2)
        window = self.ui.window("编辑快递单号")
        self.writer("edit", "3", "D400", "韵达", "edit-edit")
        note_box = sorted(self.ui.find_all(window, "text"), key=lambda n: driver.extents(n)[1])[-1]
        driver.click(note_box)
        driver.key("ctrl+a", "BackSpace")
        driver.type_text("mine")
        driver.click(self.ui.find(window, "push button", "编辑(E)"))
        self.ui.answer_box("编辑成功")
        self.ui.no_window("编辑快递单号")
        wait_for(lambda: self.ui.saved_rows()[1] == ("A100", "中通", "mine"),
                 what=lambda: f"A100's note in the list (rows {self.ui.saved_rows()})")
        self.assertEqual(self.stored(), [("B200", "圆通", "delete-edit"), ("A100", "中通", "mine"),
                                         ("D400", "韵达", "edit-edit")])
        self.assertEqual(self.ui.saved_rows(), self.stored())


if __name__ == "__main__":
    unittest.main()
