"""A courier suggested from the number, driven from outside: the offline
rule's suggestion shown, taken with Ctrl+Enter (which queries nothing) and
then queried with 查询; and, with an account, typing on while kuaidi100's
number recognition stalls, and the account's key, given in the environment,
used by the program but handed to none of its child processes."""

import os
import re
import unittest

import driver
from e2e_case import E2ECase
from harness import wait_for

# The stand-in's test account (tools/standin/README.md).
ACCOUNT = {
    "KESVANE_KUAIDI100_CUSTOMER": "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21",
    "KESVANE_KUAIDI100_QUERY_KEY": "kesvaneStandinKey",
}


class CourierSuggestion(E2ECase):

    def wait_words(self, words, timeout=30):
        self.ui.wait_status_words(words, timeout)

    def courier(self, name):
        return next(item for item in self.ui.courier_items() if item.name == name)

    def with_account(self):
        for name, value in ACCOUNT.items():
            os.environ[name] = value
            self.addCleanup(os.environ.pop, name, None)

    def test_suggestion_taken_with_ctrl_enter_then_queried(self):
        self.start_program()
        self.ui.tick_only("中通")
        number = "SF1234567890123"
        self.ui.type_number(number)
        self.wait_words("可能是：顺丰")
        self.assertEqual(self.courier("顺丰").description, "建议")
        self.assertEqual(self.courier("中通").description, "")
        self.assertEqual(self.ui.ticked_couriers(), ["中通"], "a suggestion ticks nothing by itself")

        driver.key("ctrl+Return")
        wait_for(lambda: self.ui.ticked_couriers() == ["顺丰"],
                 what=lambda: f"顺丰 alone ticked (ticked: {self.ui.ticked_couriers()})")
        self.assertTrue(driver.has_state(self.ui.number_box(), "FOCUSED"))
        # Ctrl+Enter takes the suggestion and queries nothing: 查询 is still
        # there to press, and the one query the stand-in is then asked for
        # is the one 查询 started.
        self.assertTrue(self.ui.query_button_enabled(), "Ctrl+Enter started a query")
        self.ui.press("查询")
        self.standin.wait_request(
            rf"^GET /wap_result\.jsp\?rand=36739&id=shunfeng&.*&postid={number}&sub=")
        self.ui.wait_pane_text(number)
        self.assertEqual(len(self.standin.requests(rf"postid={number}")), 1,
                         "Ctrl+Enter queried too")
        self.assertEqual(self.standin.requests(r"^GET /api\?"), [], "中通 was queried instead")

    def test_typing_on_while_the_recognition_stalls(self):
        self.with_account()
        self.start_program()
        self.ui.type_number("STALL1")
        self.standin.wait_request(r"^GET /autonumber/auto\?num=STALL1&key=kesvaneStandinKey$")

        # The stand-in holds the request for ten minutes; the window takes
        # keys all the while, and the number typed over it is asked and
        # answered long before the stalled request would end.
        driver.type_text("2")
        wait_for(lambda: self.ui.number() == "STALL12", what="the window to take a key")
        self.standin.wait_request(r"^GET /autonumber/auto\?num=STALL12&")
        self.ui.type_number("70123456789012")
        self.wait_words("可能是：汇通、中通、圆通")
        self.assertEqual(len(self.standin.requests(r"^GET /autonumber/auto\?num=70123456789012&")), 1)
        self.assertEqual(self.courier("汇通").description, "建议")
        self.assertEqual(self.ui.ticked_couriers(), [])

    def test_key_from_the_environment_reaches_no_child_process(self):
        self.with_account()
        self.start_program()
        self.ui.type_number("3101234567890")
        self.standin.wait_request(r"^GET /autonumber/auto\?num=3101234567890&key=kesvaneStandinKey$")
        pid = self.programs[-1].proc.pid
        children = wait_for(lambda: [p for p in descendants(pid)
                                     if b"QtWebEngineProcess" in read_proc(p, "cmdline")],
                            what="the browser's helper processes")
        for child in descendants(pid):
            environ = read_proc(child, "environ")
            self.assertNotIn(b"KESVANE_KUAIDI100_QUERY_KEY=", environ, read_proc(child, "cmdline"))
            self.assertNotIn(ACCOUNT["KESVANE_KUAIDI100_QUERY_KEY"].encode(), environ)
        self.assertTrue(children)


def read_proc(pid, name):
    try:
        with open(f"/proc/{pid}/{name}", "rb") as f:
            return f.read()
    except OSError:  # the process has ended meanwhile
        return b""


def descendants(pid):
    """Every process below `pid`, children of children too."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_proc(entry, "stat")
            # The parent is the second field after the parenthesised name.
            match = re.match(rb".*\) \S+ (\d+)", stat, re.S)
            if match:
                parents[int(entry)] = int(match.group(1))
    found, frontier = [], [pid]
    while frontier:
        below = [p for p, parent in parents.items() if parent in frontier]
        found += below
        frontier = below
    return found


if __name__ == "__main__":
    unittest.main()
