"""Steps on the saved-number list that several tests take: adding numbers
through the add window, editing a note through the edit window, and waiting
for the list's rows. Each takes the program's driver.App, so that a test with
two copies of the program can drive either."""

import driver
from harness import DEFAULT_TIMEOUT, wait_for

ADD_WINDOW_COURIERS = ["中通", "天天", "申通", "圆通", "汇通", "鑫飞鸿", "中铁", "亚风", "韵达", "速尔",
                       "新邦", "星辰", "顺丰", "快捷", "TNT", "DHL", "EMS", "德邦", "宅急送",
                       "飞康达", "FEDEX", "中国邮政", "广东邮政", "中邮物流"]


def numbers(ui):
    return [row[0] for row in ui.saved_rows()]


def wait_rows(ui, wanted, what, timeout=DEFAULT_TIMEOUT):
    """Waits until the list shows the numbers `wanted`, in this order."""
    wait_for(lambda: numbers(ui) == wanted, timeout,
             what=lambda: f"{what}: rows {wanted} (are {numbers(ui)})")


def add_numbers(ui, entries):
    """Adds (number, courier, note) entries through 文件 → 添加单号."""
    ui.menu("文件(F)", "添加单号(A)")
    window = ui.window("添加快递单号")
    for number, courier, note in entries:
        boxes = sorted(ui.find_all(window, "text"), key=lambda n: driver.extents(n)[1])
        number_box, note_box = boxes[0], boxes[-1]
        driver.click(number_box)
        driver.type_text(number)
        # Tab to the courier box and walk to the courier with the arrows.
        driver.key("Tab")
        combo = ui.find(window, "combo box")
        wait_for(lambda: driver.has_state(combo, "FOCUSED"), what="the courier box to take the focus")
        steps = ADD_WINDOW_COURIERS.index(courier) - ADD_WINDOW_COURIERS.index(combo.name)
        driver.key(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
        wait_for(lambda: ui.find(window, "combo box").name == courier,
                 what=f"the add window's courier to be {courier}")
        driver.click(note_box)
        driver.key("ctrl+a", "BackSpace")
        driver.type_text(note)
        driver.click(ui.find(window, "push button", "添加(A)"))
        texts = ui.answer_box("添加成功")
        if "添加成功！" not in texts:
            raise AssertionError(f"the add window said {texts}, not 添加成功！")
        wait_for(lambda: number in numbers(ui), what=f"{number} in the list")
    driver.key("Escape")
    ui.no_window("添加快递单号")


def edit_note(ui, row, note):
    """Opens the edit window on `row` with a double click and saves `note`."""
    driver.click_at(*driver.center(ui.saved_cell(row)), repeat=2)
    window = ui.window("编辑快递单号")
    note_box = sorted(ui.find_all(window, "text"), key=lambda n: driver.extents(n)[1])[-1]
    driver.click(note_box)
    driver.key("ctrl+a", "BackSpace")
    driver.type_text(note)
    driver.click(ui.find(window, "push button", "编辑(E)"))
    ui.answer_box("编辑成功")
    ui.no_window("编辑快递单号")
