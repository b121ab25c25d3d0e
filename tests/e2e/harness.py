"""What every end-to-end test needs: a private desktop (Xvfb, openbox, a
D-Bus session with the accessibility bus), the stand-in sites, and the built
program started from a scratch run folder as a user would start it.

Only outside effects are read: the stand-in's request log, files in the run
and TEMP folders, window properties, screenshots and exit codes. Every
process started here is stopped again, also when a step fails.

One Python process owns one desktop: pyatspi keeps the first bus it meets,
so run_e2e.py starts each test module in a dbus-run-session of its own.
"""

import atexit
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

KESVANE = os.environ.get("KESVANE_E2E_PROGRAM", "")
STANDIN = os.environ.get("KESVANE_E2E_STANDIN", "")
SKIVRA = os.environ.get("KESVANE_E2E_SKIVRA", "")
BROWSER = os.environ.get("KESVANE_E2E_BROWSER", "")
EXCHANGE = os.environ.get("KESVANE_E2E_EXCHANGE", "")

# Generous: a 2-core machine shared with a parallel build.
DEFAULT_TIMEOUT = 30.0
POLL = 0.1

_started = []  # Popen objects, newest last; all are ended at exit


def wait_for(condition, timeout=DEFAULT_TIMEOUT, what="condition", poll=POLL):
    """Polls condition() until it gives a true value, which is returned.
    Raises AssertionError naming `what` (a text, or a function giving one)
    when the time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # a control may vanish while we look
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            if callable(what):  # worded when it fails, from what is there then
                what = what()
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(poll)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Ended even when this process is killed outright (a test runner's
    # time-out), which no atexit handler sees.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def start_process(args, env=None, **kwargs):
    """Starts a process in a process group of its own, remembered so that it
    is ended at exit whatever happens."""
    proc = subprocess.Popen(args, env=env, start_new_session=True,
                            preexec_fn=_die_with_parent, **kwargs)
    _started.append(proc)
    return proc


def end_process(proc, sig=signal.SIGTERM, grace=5.0):
    """Ends a process started by start_process together with its group."""
    if proc is None:
        return
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    # Whatever is left in the group (QtWebEngine helpers) goes too.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    if proc in _started:
        _started.remove(proc)


@atexit.register
def _end_everything():
    for proc in reversed(list(_started)):
        end_process(proc, grace=2.0)


def _on_signal(signum, _frame):
    # ctest ends a test that runs over its time with SIGTERM; leave nothing.
    _end_everything()
    os._exit(128 + signum)


signal.signal(signal.SIGTERM, _on_signal)
signal.signal(signal.SIGHUP, _on_signal)


class Desktop:
    """Xvfb on a display of its own choosing, openbox and the accessibility
    bus, inside the D-Bus session this process was started in."""

    def __init__(self, width=1280, height=1024):
        self.width = width
        self.height = height
        self.xvfb = None
        self.wm = None
        self.a11y = None
        self.display = None

    def start(self):
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise RuntimeError("run under dbus-run-session (run_e2e.py does)")
        read_fd, write_fd = os.pipe()
        self.xvfb = start_process(
            ["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
             "-screen", "0", f"{self.width}x{self.height}x24"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise AssertionError("Xvfb did not report its display")
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        self.display = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.display
        wait_for(lambda: subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0,
                 what="Xvfb to accept clients")

        self.wm = start_process(["openbox", "--sm-disable"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                capture_output=True, text=True).stdout,
                 what="openbox to manage the screen")

        self.a11y = start_process(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "unix:" in subprocess.run(
            ["xprop", "-root", "AT_SPI_BUS"], capture_output=True, text=True).stdout,
            what="the accessibility bus")
        return self

    def stop(self):
        for proc in (self.a11y, self.wm, self.xvfb):
            end_process(proc)


class Standin:
    """kesvane-standin on a free port, logging to a file."""

    def __init__(self, folder, extra_args=()):
        self.folder = folder
        self.log_path = os.path.join(folder, "standin.log")
        self.extra_args = list(extra_args)
        self.proc = None
        self.port = None

    def start(self):
        self.stderr_path = os.path.join(self.folder, "standin.err")
        with open(self.stderr_path, "wb") as err:
            self.proc = start_process(
                [STANDIN, "--port", "0", "--log", self.log_path] + self.extra_args,
                stdout=subprocess.DEVNULL, stderr=err)

        def serving():
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                match = re.search(r"serving http://127\.0\.0\.1:(\d+)", f.read())
            return match and int(match.group(1))

        self.port = wait_for(serving, what="the stand-in to listen")
        return self

    @property
    def base_url(self):
        return f"http://127.0.0.1:{self.port}"

    def environment(self):
        out = subprocess.run([STANDIN, "--port", str(self.port), "--print-env"],
                             check=True, capture_output=True, text=True).stdout
        env = {}
        for line in out.splitlines():
            match = re.match(r"export (\w+)=(.*)", line)
            if match:
                env[match.group(1)] = match.group(2)
        return env

    def lines(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def requests(self, pattern):
        """Logged lines (method and target onwards) matching a regex."""
        found = []
        for line in self.lines():
            parts = line.split(" ", 2)
            rest = parts[2] if len(parts) == 3 else line
            if re.search(pattern, rest):
                found.append(rest)
        return found

    def wait_request(self, pattern, timeout=DEFAULT_TIMEOUT, count=1):
        return wait_for(lambda: len(self.requests(pattern)) >= count and self.requests(pattern),
                        timeout, what=f"a request matching {pattern!r} in the stand-in log")

    def stop(self):
        end_process(self.proc)


class Program:
    """The built program copied into a run folder of its own, with TEMP
    pointed at a scratch folder."""

    def __init__(self, root, standin, run_dir=None, temp_dir=None):
        self.root = root
        self.standin = standin
        self.run_dir = run_dir or os.path.join(root, "run")
        self.temp_dir = temp_dir or os.path.join(root, "temp")
        self.home = os.path.join(root, "home")
        self.proc = None
        self.output_path = os.path.join(root, "program.out")
        if not os.path.isdir(self.run_dir):
            os.makedirs(self.run_dir)
            shutil.copy2(KESVANE, os.path.join(self.run_dir, "kesvane"))
            for library in (SKIVRA, BROWSER, EXCHANGE):
                shutil.copy2(library, os.path.join(self.run_dir, os.path.basename(library)))
        os.makedirs(self.temp_dir, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)

    @property
    def store_path(self):
        return os.path.join(self.run_dir, "Danhao.edb")

    @property
    def report_path(self):
        return os.path.join(self.temp_dir, "temp.htm")

    def environment(self):
        env = dict(os.environ)
        env.update(self.standin.environment())
        env.update({
            "TEMP": self.temp_dir,
            "TMPDIR": self.temp_dir,
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": "C.UTF-8",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu --disable-background-networking "
                                          "--disable-component-update --force-renderer-accessibility",
        })
        if os.getuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env.pop("TMP", None)
        return env

    def start(self, wrapper=None):
        """Starts the program from its run folder; `wrapper` (a list) goes
        before it and must exec it, so that the process stays the program."""
        self.output = open(self.output_path, "ab")
        args = list(wrapper or []) + [os.path.join(self.run_dir, "kesvane")]
        self.proc = start_process(args, env=self.environment(),
                                  cwd=self.run_dir, stdout=self.output, stderr=subprocess.STDOUT)
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def signal(self, sig):
        self.proc.send_signal(sig)

    def wait_exit(self, timeout):
        """The exit status, or None when it has not ended within timeout."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc is not None:
            end_process(self.proc)
            self.output.close()
            self.proc = None
