"""Runs the real program the way a person would: in an X server with a window manager, against a
fixture site on loopback, driven by input events from the X server, observed from outside."""

import http.server
import json
import os
import shutil
import signal
import socketserver
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
from pathlib import Path

HERE = Path(__file__).resolve().parent
PROGRAM = os.environ.get("QUENLO_E2E_PROGRAM", "")
BAD_DESCRIPTION_PROGRAM = os.environ.get("QUENLO_E2E_BAD_PROGRAM", "")
SITE_PORT = int(os.environ.get("QUENLO_E2E_PORT", "28731"))
IDENTIFIER = "com.Tolvane.app.desktop"


def run(*args, check=True, env=None, timeout=20):
    result = subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError(f"{args} failed: {result.stderr.strip()}")
    return result.stdout


def wait_for(predicate, timeout=15.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Display:
    """An Xvfb server with openbox on it."""

    def __init__(self, size="1920x1080"):
        self.size = size
        self.processes = []

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            self.name = ":" + reader.readline().strip()
        self.processes.append(xvfb)
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(wm)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env, check=False),
                 timeout=30, what="the window manager")
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def screenshot(self, path):
        self.x("import", "-window", "root", str(path))
        return path


class Site:
    """The fixture site: static pages from site/, a request log and a report channel for pages."""

    def __init__(self, port=SITE_PORT):
        self.port = port
        self.origin = f"http://127.0.0.1:{port}"
        self.requests = []
        self.reports = []
        self.start_page = "/blank.html"
        self.lock = threading.Condition()

    def __enter__(self):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(HERE / "site"), **kwargs)

            def log_message(self, *args):
                pass

            def record(self):
                with site.lock:
                    site.requests.append({"method": self.command, "path": self.path,
                                          "headers": {k.lower(): v for k, v in self.headers.items()}})
                    site.lock.notify_all()

            def do_GET(self):
                self.record()
                path = urllib.parse.urlsplit(self.path).path
                if path == "/":
                    self.send_response(302)
                    self.send_header("Location", site.start_page)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if path == "/set-cookie":
                    body = b"ok"
                    self.send_response(200)
                    self.send_header("Set-Cookie", "session=kept; Path=/; Max-Age=86400")
                    self.send_header("Content-Type", "text/plain")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def do_POST(self):
                self.record()
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length).decode("utf-8", "replace")
                if urllib.parse.urlsplit(self.path).path == "/report":
                    try:
                        report = json.loads(body)
                    except ValueError:
                        report = {"raw": body}
                    with site.lock:
                        site.reports.append(report)
                        site.lock.notify_all()
                self.send_response(204)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", self.port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()

    def report(self, kind, timeout=20.0):
        """Waits for the first report of `kind` a page sent, and removes it."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for i, report in enumerate(self.reports):
                    if report.get("kind") == kind:
                        return self.reports.pop(i)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no '{kind}' report from the page; got {self.reports}")
                self.lock.wait(left)

    def wait_request(self, path, timeout=15.0):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for request in self.requests:
                    if urllib.parse.urlsplit(request["path"]).path == path:
                        return request
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"the site never saw {path}")
                self.lock.wait(left)


class Program:
    """One run of the program, with its own per-user folders unless given a home to share."""

    def __init__(self, display, home=None, binary=PROGRAM, extra_env=None):
        self.display = display
        self.home = Path(home) if home else Path(tempfile.mkdtemp(prefix="quenlo-home-"))
        self.binary = binary
        self.extra_env = extra_env or {}
        self.window = None

    @property
    def state_file(self):
        return self.home / "config" / IDENTIFIER / "app_data.json"

    def start(self):
        env = dict(self.display.env, HOME=str(self.home),
                   XDG_CONFIG_HOME=str(self.home / "config"), XDG_DATA_HOME=str(self.home / "data"),
                   XDG_CACHE_HOME=str(self.home / "cache"), XDG_RUNTIME_DIR=str(self.runtime_dir()))
        env.update(self.extra_env)
        self.process = subprocess.Popen([self.binary], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        return self

    def runtime_dir(self):
        path = self.home / "runtime"
        path.mkdir(mode=0o700, parents=True, exist_ok=True)
        return path

    def wait_window(self, timeout=20.0):
        def find():
            out = self.display.x("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                 "--name", "^Quenlo$", check=False).split()
            return out[0] if out else None
        self.window = wait_for(find, timeout, what="the program's window")
        return self.window

    def descendants(self):
        """Pids of every process started by the program, the web engine's included."""
        parents = {}
        for entry in Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    stat = (entry / "stat").read_text()
                    parents[int(entry.name)] = int(stat.rsplit(")", 1)[1].split()[1])
                except (OSError, IndexError, ValueError):
                    pass
        found, frontier = set(), {self.process.pid}
        while frontier:
            children = {pid for pid, ppid in parents.items() if ppid in frontier} - found
            found |= children
            frontier = children
        return found

    def close(self, timeout=15.0):
        """Closes the window as the window manager's close button does; returns the exit status."""
        self.display.x("wmctrl", "-i", "-c", self.window)
        return self.wait(timeout)

    def wait(self, timeout=15.0):
        try:
            self.stdout, self.stderr = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise
        return self.process.returncode

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.stdout, self.stderr = self.process.communicate()

    def cleanup(self):
        if self.process.poll() is None:
            self.kill()
        shutil.rmtree(self.home, ignore_errors=True)


class WindowGeometry:
    """What the X server says about a client window: its size and the frame's top-left corner."""

    def __init__(self, display, window):
        info = display.x("xwininfo", "-id", window)
        values = {}
        for line in info.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                values[key.strip()] = value.strip()
        self.width = int(values["Width"])
        self.height = int(values["Height"])
        self.client_x = int(values["Absolute upper-left X"])
        self.client_y = int(values["Absolute upper-left Y"])
        extents = display.x("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
        left = right = top = bottom = 0
        if "=" in extents:
            left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        self.frame_extents = (left, right, top, bottom)
        self.x = self.client_x - left
        self.y = self.client_y - top

    def __repr__(self):
        return f"{self.width}x{self.height} frame at ({self.x}, {self.y})"


class ProgramTest(unittest.TestCase):
    """A display and a site for each test; programs started through self.launch are cleaned up."""

    display_size = "1920x1080"

    def setUp(self):
        if not PROGRAM:
            self.fail("QUENLO_E2E_PROGRAM is not set; run the end-to-end tests through ctest")
        self.display = Display(self.display_size).__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.site = Site().__enter__()
        self.addCleanup(self.site.__exit__, None, None, None)

    def launch(self, start_page="/blank.html", home=None, **kwargs):
        self.site.start_page = start_page
        program = Program(self.display, home=home, **kwargs).start()
        if home is None:
            self.addCleanup(program.cleanup)
        else:
            self.addCleanup(lambda: program.process.poll() is None and program.kill())
        return program
