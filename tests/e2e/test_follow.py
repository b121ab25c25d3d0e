"""Following saved parcels with a kuaidi100 enterprise account: a changed
state told through a desktop notification (caught by a small notification
server on this module's private session bus) whose default action brings
up the row and its stored history; the automatic refresh with its interval
shortened; a broken state file set aside and told once; two copies of
the program on one store asking each number once, a stopped ask counted."""

import glob
import json
import os
import re
import subprocess
import time
import unittest

import driver
import harness
from e2e_case import E2ECase
from settings_steps import Environment
from harness import wait_for

ACCOUNT = {
    "KESVANE_KUAIDI100_CUSTOMER": "D7C5A3E1F9B8402C6E4A2B0D8F6C4A21",
    "KESVANE_KUAIDI100_QUERY_KEY": "kesvaneStandinKey",
    "KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS": "0",
}
HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.environ.get("KESVANE_E2E_STORE_WRITER")


class FollowParcels(E2ECase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        account = dict(ACCOUNT, KESVANE_KUAIDI100_POLL_URL=cls.standin.base_url)
        cls.saved_environment = {name: os.environ.get(name) for name in account}
        os.environ.update(account)

    @classmethod
    def tearDownClass(cls):
        for name, value in cls.saved_environment.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        super().tearDownClass()

    def tearDown(self):
        super().tearDown()
        os.environ["KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS"] = \
            ACCOUNT["KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS"]
        for name in ("KESVANE_FOLLOW_AUTO_REFRESH", "KESVANE_FOLLOW_REFRESH_INTERVAL_SECONDS",
                     "KESVANE_FOLLOW_SET_ASIDE_DAYS"):
            os.environ.pop(name, None)

    # --- helpers -------------------------------------------------------------

    def start_notification_server(self):
        self.notifications_path = os.path.join(self.root, "notifications.jsonl")
        server = harness.start_process(
            ["/usr/bin/python3", os.path.join(HERE, "notification_server.py"),
             "--record", self.notifications_path, "--invoke-default"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.end_process, server)
        self.assertIn(b"ready", server.stdout.readline())

    def notifications(self):
        try:
            with open(self.notifications_path, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def state_path(self):
        return os.path.join(self.program.run_dir, "Danhao.state.json")

    def save_by_query(self, number):
        """Queries `number` with 中通; automatic saving puts it in the list."""
        self.query(number, "中通")
        wait_for(lambda: any(row[0] == number for row in self.ui.saved_rows()),
                 what=f"{number} in the saved list")

    def asks_of(self, number):
        return len(self.standin.requests(r"^POST /poll/query\.do .*%22" + number + "%22"))

    def move_state_back(self, seconds):
        with open(self.state_path(), encoding="utf-8") as f:
            state = json.load(f)
        for entry in state["entries"]:
            for member in ("checkedAt", "fetchedAt", "signedAt"):
                if entry.get(member):
                    entry[member] -= seconds
            entry["asks"] = [ask - seconds for ask in entry.get("asks", [])]
        with open(self.state_path(), "w", encoding="utf-8") as f:
            json.dump(state, f)

    # --- tests ---------------------------------------------------------------

    def test_notification_action_selects_the_row_and_shows_its_history(self):
        self.start_notification_server()
        # The numbers are saved by queries on the classic road: a query
        # through the account would give its row a state and write the state
        # file while the test writes its own.
        with Environment(KESVANE_QUERY_ROAD="classic"):
            self.start_program()
        self.save_by_query("STEP3")
        self.save_by_query("STATE5")
        row = [r[0] for r in self.ui.saved_rows()].index("STATE5")
        # Two hours ago it was in transit; the stand-in now says 派件.
        two_hours_ago = int(time.time()) - 2 * 60 * 60
        with open(self.state_path(), "w", encoding="utf-8") as f:
            json.dump({"format": "kesvane-follow-state", "version": 1, "entries": [
                {"number": "STATE5", "com": "zhongtong", "state": "0",
                 "latestTime": "2012-03-18 08:00:00", "latestText": "已揽收",
                 "checkedAt": two_hours_ago, "asks": [two_hours_ago]}]}, f)
        # Another row is selected, so that the action's selection shows.
        driver.click(self.ui.saved_cell(1 - row, 1))
        wait_for(lambda: driver.has_state(self.ui.saved_cell(1 - row, 0), "SELECTED"),
                 what="the other row to be selected")
        self.ui.menu("文件(F)", re.compile(r"^刷新状态\(R\)"))

        shown = wait_for(self.notifications, what="a notification")
        notification = shown[0]
        self.assertEqual(notification["summary"], "单号 STATE5 正在派件")
        self.assertTrue(notification["body"])
        self.assertEqual(notification["hints"].get("desktop-entry"), "org.example.kesvane.Kesvane")
        self.assertIn("default", notification["actions"])
        self.assertEqual(notification["replaces_id"], 0)

        # The server clicks it: the row comes up with the stored history,
        # and nothing is asked again.
        asked = self.asks_of("STATE5")
        wait_for(lambda: driver.has_state(self.ui.saved_cell(row, 0), "SELECTED"),
                 what="the parcel's row to be selected")
        self.ui.wait_pane_text("未重新查询")
        self.assertEqual(self.asks_of("STATE5"), asked)
        self.assertEqual(len(self.notifications()), 1)

    def test_automatic_refresh_keeps_to_its_interval_and_the_limits(self):
        os.environ["KESVANE_FOLLOW_AUTO_REFRESH"] = "on"
        os.environ["KESVANE_FOLLOW_REFRESH_INTERVAL_SECONDS"] = "3"
        # The stand-in's parcel is signed for in 2012: kept in the list.
        os.environ["KESVANE_FOLLOW_SET_ASIDE_DAYS"] = "0"
        self.start_program()
        self.save_by_query("STEP7")
        self.assertEqual(self.asks_of("STEP7"), 1)
        # The query counts against the limits like a refresh's ask; as far
        # as the state file knows, it was an hour ago.
        wait_for(lambda: os.path.exists(self.state_path()), what="the query counted")
        self.move_state_back(60 * 60)
        # The next tick asks it; the ones after keep the half hour.
        wait_for(lambda: self.asks_of("STEP7") == 2, what="an automatic refresh")
        wait_for(lambda: os.path.exists(self.state_path()), what="the state file")
        wait_for(lambda: self.ui.saved_cell(0, 1).description == "状态：派件",
                 what=lambda: "the row to show 派件, not " + repr(self.ui.saved_cell(0, 1).description))
        # A later tick has come and passed the number by: it says so itself.
        self.ui.wait_status_words("没有需要刷新的单号（跳过 1 个）")
        self.assertEqual(self.asks_of("STEP7"), 2)
        # An hour later, as far as the state file knows: asked again.
        self.move_state_back(60 * 60)
        wait_for(lambda: self.asks_of("STEP7") == 3,
                 what="an automatic refresh after the half hour")
        # STEP numbers move on with each answer: the query's 在途, the first
        # refresh's 派件, then 签收.
        wait_for(lambda: self.ui.saved_cell(0, 1).description == "状态：签收",
                 what=lambda: "the row to show 签收, not " + repr(self.ui.saved_cell(0, 1).description))

    def test_broken_state_file_is_set_aside_and_told_once(self):
        program = harness.Program(self.root, self.standin)
        with open(os.path.join(program.run_dir, "Danhao.state.json"), "w") as f:
            f.write("{not a state file")
        program.start()
        self.programs.append(program)
        self.program = program
        self.ui = driver.App(program)
        self.ui.main()
        texts = self.ui.answer_box("单号状态", timeout=60)
        self.assertTrue(any("已损坏" in text for text in texts), texts)
        set_aside = glob.glob(os.path.join(program.run_dir, "Danhao.state.json.broken-*"))
        self.assertEqual(len(set_aside), 1)
        with open(set_aside[0]) as f:
            self.assertEqual(f.read(), "{not a state file")
        self.assertFalse(os.path.exists(self.state_path()))
        # Told once: a restart finds nothing to tell. The box would be up
        # before the welcome page (start_program waits for it) and before
        # a refresh from the menu has said its words.
        self.ui.wait_pane_text("欢迎使用", timeout=60)
        self.restart_program()
        self.ui.menu("文件(F)", re.compile(r"^刷新状态\(R\)"))
        self.ui.wait_status_words("没有需要刷新的单号（跳过 0 个）")
        self.assertFalse(any("单号状态" == (w.name or "") for w in self.ui.windows()))

    def test_a_later_versions_state_file_is_left_alone_and_told(self):
        later = ('{"format":"kesvane-follow-state","version":2,"entries":'
                 '[{"number":"STEP31","com":"zhongtong","state":"3","asks":[1]}]}')
        program = harness.Program(self.root, self.standin)
        with open(os.path.join(program.run_dir, "Danhao.state.json"), "w") as f:
            f.write(later)
        program.start()
        self.programs.append(program)
        self.program = program
        self.ui = driver.App(program)
        self.ui.main()
        texts = self.ui.answer_box("单号状态", timeout=60)
        self.assertTrue(any("较新版本" in text for text in texts), texts)
        self.ui.wait_pane_text("欢迎使用", timeout=60)
        self.save_by_query("STEP31")
        # No state shown, none asked, the file as it was.
        self.ui.menu("文件(F)", re.compile(r"^刷新状态\(R\)"))
        self.ui.wait_status_words("单号状态文件由较新版本写入，不刷新状态")
        self.assertFalse((self.ui.saved_cell(0, 0).description or "").startswith("状态："))
        self.assertEqual(self.asks_of("STEP31"), 1)
        with open(self.state_path()) as f:
            self.assertEqual(f.read(), later)
        self.assertEqual(sorted(n for n in os.listdir(program.run_dir) if "state" in n),
                         ["Danhao.state.json", "Danhao.state.json.lock"])

    @unittest.skipUnless(WRITER, "KESVANE_E2E_STORE_WRITER names the store's other writer")
    def test_two_copies_on_one_store_ask_each_number_once(self):
        numbers = ["STEP21", "STEP22", "STEP23", "STATE24"]
        # The store is made by a first run and filled from outside, so that
        # nothing is asked before the two copies start.
        self.start_program()
        self.quit_program()
        store = self.program.store_path
        for number in numbers:
            subprocess.run([WRITER, "append", store, number, "中通", ""], check=True)
        # Both refresh as soon as they are up, a pause between asks so that
        # the two refreshes overlap.
        os.environ["KESVANE_FOLLOW_AUTO_REFRESH"] = "on"
        os.environ["KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS"] = "300"
        copies = []
        for _ in range(2):
            program = harness.Program(self.root, self.standin, run_dir=self.program.run_dir)
            program.start()
            self.programs.append(program)
            copies.append(driver.App(program))
        for ui in copies:
            ui.main()
            wait_for(lambda: len(ui.saved_rows()) == len(numbers), what="the saved rows")

        def refresh_over(ui):
            words = ui.status_words()
            return words.startswith("刷新完成") or words.startswith("没有需要刷新的单号")

        for ui in copies:
            wait_for(lambda: refresh_over(ui),
                     what=lambda: "the refresh to end (status " + repr(ui.status_words()) + ")")
        self.assertEqual({n: self.asks_of(n) for n in numbers}, {n: 1 for n in numbers})

        # A number that stalls: the first copy asks it and is stopped with
        # Esc; F5 in either copy then asks nothing.
        subprocess.run([WRITER, "append", store, "SLOW60", "中通", ""], check=True)
        for ui in copies:
            wait_for(lambda: len(ui.saved_rows()) == len(numbers) + 1, what="the new row")
        first, second = copies
        driver.xdotool("windowactivate", "--sync", driver.main_window_id(first.program))
        driver.key("F5")
        self.standin.wait_request(r"^POST /poll/query\.do .*%22SLOW60%22")
        first.wait_status_words("正在刷新 0/1…")
        driver.key("Escape")
        first.wait_status_words("刷新已停止：已查询 0/1")
        for ui in (first, second):
            driver.xdotool("windowactivate", "--sync", driver.main_window_id(ui.program))
            driver.key("F5")
            ui.wait_status_words("没有需要刷新的单号（跳过 5 个）")
        self.assertEqual(self.asks_of("SLOW60"), 1)
        self.assertEqual({n: self.asks_of(n) for n in numbers}, {n: 1 for n in numbers})
        with open(self.state_path(), encoding="utf-8") as f:
            asked = {entry["number"]: entry["asks"] for entry in json.load(f)["entries"]}
        self.assertEqual(sorted(asked), sorted(numbers + ["SLOW60"]))
        self.assertTrue(all(len(times) == 1 for times in asked.values()), asked)
