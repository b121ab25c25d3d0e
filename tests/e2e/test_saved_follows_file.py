"""The saved list follows Danhao.edb while the program runs: another
process appends to the store in place, renames a rewritten store over it and
cuts it shorter in place; the list shows the new rows, in the order the
changes were made, and the selected number stays selected. The program's
own add is reloaded once only. Every reload of the list, every look at the
file and every change found there writes a line under kesvane.store, turned
on through QT_LOGGING_RULES, which is read from the program's output; how
soon a change shows is measured by bench_saved, not here.

The store is written here byte by byte in the program's format: the header
and field table are taken from the store the program made, then records of
the three text fields 单号, 公司 and 备注 follow, each led by its serial."""

import os
import struct
import unittest

import driver
from e2e_case import E2ECase
from harness import wait_for

RELOAD_LINE = "kesvane.store: the saved list shows"
# The watch looked at the file: it found what the list shows, or a change.
SAME_LINE = "kesvane.store: the store on disk is what the list shows"
CHANGED_LINE = "kesvane.store: the store changed on disk"
# Offsets and widths of 单号, 公司 and 备注 in a record.
FIELDS = [(4, 20), (24, 12), (36, 100)]


def field_table_end(head):
    (field_count,) = struct.unpack_from("<I", head, 112)
    return 116 + 72 * field_count


def store_bytes(head, numbers, courier="中通"):
    """A whole store holding `numbers`, on the header of an existing one."""
    head = bytearray(head[:field_table_end(head)])
    (record_length,) = struct.unpack_from("<i", head, 24)
    records = bytearray()
    for serial, number in enumerate(numbers, start=1):
        record = bytearray(record_length)
        struct.pack_into("<i", record, 0, serial)
        for (offset, width), text in zip(FIELDS, (number, courier, "")):
            data = text.encode("gbk")[:width]
            record[offset:offset + len(data)] = data
        records += record
    struct.pack_into("<ii", head, 16, len(numbers), len(numbers) + 1)
    return bytes(head + records)


class SavedListFollowsItsFile(E2ECase):

    logging_rules = "kesvane.store.info=true;kesvane.store.debug=true"

    def count(self, *starts):
        with open(self.program.output_path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if line.startswith(starts))

    def reloads(self):
        return self.count(RELOAD_LINE)

    def looks(self):
        return self.count(SAME_LINE, CHANGED_LINE)

    def numbers(self):
        return [row[0] for row in self.ui.saved_rows()]

    def selected_number(self):
        table = self.ui.saved_table().queryTable()
        rows = [r for r in range(table.nRows) if table.isRowSelected(r)]
        return self.numbers()[rows[0]] if rows else None

    def shows(self, numbers, change):
        """Waits for the rows after `change`, made just before."""
        wait_for(lambda: self.numbers() == numbers,
                 what=lambda: f"the list to show {numbers} after {change} "
                              f"(shows {self.numbers()})")

    def append_in_place(self, head, numbers):
        """Adds records at the end of the store as another copy of the
        program does: the records first, then the header's count."""
        whole = store_bytes(head, numbers)
        with open(self.program.store_path, "r+b") as f:
            f.seek(0, os.SEEK_END)
            f.write(whole[f.tell():])
            f.seek(16)
            f.write(whole[16:24])

    def head(self):
        with open(self.program.store_path, "rb") as f:
            return f.read()

    def test_changes_by_another_process_are_shown_and_the_selection_stays(self):
        self.start_program()
        wait_for(lambda: os.path.exists(self.program.store_path), what="the store")
        head = self.head()
        # The watch has begun once it has looked at the file.
        wait_for(lambda: self.reloads() >= 1, what="the first reload in the log")
        wait_for(lambda: self.count(SAME_LINE) >= 1, what="the watch's first look in the log")

        self.append_in_place(head, ["A100", "B200", "C300"])
        self.shows(["A100", "B200", "C300"], "an append in place")

        driver.click(self.ui.saved_cell(1))
        wait_for(lambda: self.selected_number() == "B200", what="B200 selected")

        # A rewrite renamed over the store, as a synced folder does.
        other = os.path.join(self.program.run_dir, "Danhao.edb.sync")
        with open(other, "wb") as f:
            f.write(store_bytes(head, ["Z900", "A100", "B200", "C300"]))
        os.replace(other, self.program.store_path)
        self.shows(["Z900", "A100", "B200", "C300"], "a rename over the store")
        self.assertEqual(self.selected_number(), "B200")

        # Cut shorter in place, as a restored backup copied over it.
        with open(self.program.store_path, "wb") as f:
            f.write(store_bytes(head, ["B200", "C300"]))
        self.shows(["B200", "C300"], "a shorter store written in place")
        self.assertEqual(self.selected_number(), "B200")

        # And the file is followed still after the rename replaced it.
        self.append_in_place(head, ["B200", "C300", "D400"])
        self.shows(["B200", "C300", "D400"], "an append after the rename")

    def test_the_programs_own_add_is_reloaded_once(self):
        self.start_program()
        wait_for(lambda: self.reloads() >= 1, what="the first reload in the log")
        wait_for(lambda: self.count(SAME_LINE) >= 1, what="the watch's first look in the log")

        self.ui.menu("文件(F)", "添加单号(A)")
        window = self.ui.window("添加快递单号")
        number_box = sorted(self.ui.find_all(window, "text"), key=lambda n: driver.extents(n)[1])[0]
        driver.click(number_box)
        driver.type_text("OWN1")
        # While the window is open the watch holds its looks back, so every
        # look counted from here on comes after the add's write.
        before, looks_before = self.reloads(), self.looks()
        changes_before = self.count(CHANGED_LINE)
        driver.click(self.ui.find(window, "push button", "添加(A)"))
        self.ui.answer_box("添加成功")
        wait_for(lambda: self.numbers() == ["OWN1"], what="OWN1 in the list")
        driver.key("Escape")
        self.ui.no_window("添加快递单号")
        # The watch has looked at the file the add wrote.
        wait_for(lambda: self.looks() > looks_before, what="the watch's look after the add")
        self.assertEqual(self.count(CHANGED_LINE), changes_before,
                         "the watch took the program's own write for a change")
        self.assertEqual(self.reloads() - before, 1,
                         "the add reloads the list itself; the file watch must not again")


if __name__ == "__main__":
    unittest.main()
