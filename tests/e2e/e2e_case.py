"""The base of every end-to-end test: one private desktop per Python process
(each test module runs in a process of its own, see CMakeLists.txt), one
stand-in per test class, and a fresh run folder and TEMP folder per test.
On a failure the screen, the program's output and the stand-in log are kept
in KESVANE_E2E_ARTIFACTS (or the scratch folder) and named in the output.
"""

import atexit
import os
import shutil
import tempfile
import unittest

import driver
import harness

CAPTCHA_CODE = "K7PX"

_desktop = None
_scratch = None


def desktop():
    """The desktop of this process, started on first use and stopped when
    the process ends: pyatspi cannot move to a second bus, so all test
    modules run in one process share it."""
    global _desktop, _scratch
    if _desktop is None:
        _scratch = tempfile.mkdtemp(prefix="kesvane-e2e-")
        _desktop = harness.Desktop().start()
        atexit.register(_stop_desktop)
    return _desktop


def scratch():
    desktop()
    return _scratch


def _stop_desktop():
    if _desktop is not None:
        _desktop.stop()
    if _scratch and not os.environ.get("KESVANE_E2E_KEEP"):
        shutil.rmtree(_scratch, ignore_errors=True)


class E2ECase(unittest.TestCase):
    standin_args = ["--captcha-code", CAPTCHA_CODE]
    # QT_LOGGING_RULES for the programs a test starts, when it reads their
    # log lines; the test's own environment is put back afterwards.
    logging_rules = None

    @classmethod
    def setUpClass(cls):
        desktop()
        cls.class_root = tempfile.mkdtemp(prefix=cls.__name__ + "-", dir=scratch())
        cls.standin = harness.Standin(cls.class_root, cls.standin_args).start()

    @classmethod
    def tearDownClass(cls):
        cls.standin.stop()

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix=self._testMethodName + "-", dir=self.class_root)
        self.programs = []
        self._rules_before = os.environ.get("QT_LOGGING_RULES")
        if self.logging_rules is not None:
            os.environ["QT_LOGGING_RULES"] = self.logging_rules

    def tearDown(self):
        if self._failed():
            self._keep_evidence()
        for program in self.programs:
            program.stop()
        if self.logging_rules is not None:
            if self._rules_before is None:
                os.environ.pop("QT_LOGGING_RULES", None)
            else:
                os.environ["QT_LOGGING_RULES"] = self._rules_before

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return False
        return any(test is self for test, _ in result.errors + result.failures)

    def _keep_evidence(self):
        folder = os.environ.get("KESVANE_E2E_ARTIFACTS") or self.root
        folder = os.path.join(folder, self.id())
        os.makedirs(folder, exist_ok=True)
        try:
            driver.screenshot(os.path.join(folder, "screen.png"))
        except Exception:
            pass
        for path in [self.standin.log_path] + [p.output_path for p in self.programs]:
            if os.path.exists(path):
                shutil.copy(path, folder)
        print(f"\n[e2e] evidence of {self.id()} kept in {folder}")

    # --- helpers -------------------------------------------------------------

    def start_program(self, run_dir=None, wrapper=None, welcome=True):
        """Starts the program and waits until its main window shows the
        welcome page (unless `welcome` is false), so that later steps do not
        race the start-up."""
        program = harness.Program(self.root, self.standin, run_dir=run_dir)
        program.start(wrapper=wrapper)
        self.programs.append(program)
        self.program = program
        self.ui = driver.App(program)
        self.ui.main()
        if welcome:
            self.ui.wait_pane_text("欢迎使用", timeout=60)
        return program

    def restart_program(self):
        """Ends the program through its menu and starts it again in the
        same run folder."""
        run_dir = self.program.run_dir
        self.quit_program()
        return self.start_program(run_dir=run_dir)

    def quit_program(self):
        self.ui.menu("文件(F)", "退出(X)")
        status = self.program.wait_exit(30)
        self.assertEqual(status, 0, "退出(X) should end the program with status 0")

    def query(self, number, courier, from_menu=False):
        """Types the number, ticks only `courier` and queries with the button
        or the menu."""
        self.ui.type_number(number)
        self.ui.tick_only(courier)
        if from_menu:
            self.ui.menu("文件(F)", "查询(C)")
        else:
            self.ui.press("查询")

    def china_post_query(self, number, code=CAPTCHA_CODE, from_menu=False):
        """The China Post road: a fresh captcha, the code typed, then Query."""
        self.ui.type_number(number)
        self.ui.tick_only("中国邮政")
        before = len(self.standin.requests(r"^GET /image"))
        self.ui.press("刷新验证码")
        self.standin.wait_request(r"^GET /image", count=before + 1)
        self.ui.type_captcha(code)
        if from_menu:
            # The captcha stays in its box when the menu hands the focus back.
            self.ui.menu("文件(F)", "查询(C)")
        else:
            self.ui.press("查询")

    def log_lines(self, piece, program=None):
        """The lines of a program's output (this test's last one unless
        named) that hold `piece`; log lines need `logging_rules`."""
        program = program or self.program
        try:
            with open(program.output_path, encoding="utf-8", errors="replace") as f:
                return [line for line in f if piece in line]
        except FileNotFoundError:
            return []

    def wait_log_line(self, piece, timeout=harness.DEFAULT_TIMEOUT, program=None):
        return harness.wait_for(lambda: self.log_lines(piece, program), timeout,
                                what=f"a line holding {piece!r} in the program's log")

    def wait_query_enabled(self, timeout=harness.DEFAULT_TIMEOUT):
        harness.wait_for(self.ui.query_button_enabled, timeout, what="查询 to be enabled again")
