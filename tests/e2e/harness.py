"""Runs the real program the way a person would: in an X server with a window manager, against a
fixture site on loopback, driven by input events from the X server, observed from outside."""

import atexit
import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import socket
import socketserver
import struct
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
# The same program built to start at a local test page, which asks the fixture site where to go: the
# one way into the local pages, since no page of the site may send the window there.
LOCAL_START_PROGRAM = os.environ.get("QUENLO_E2E_LOCAL_PROGRAM", "")
SITE_PORT = int(os.environ.get("QUENLO_E2E_PORT", "28731"))
IDENTIFIER = "com.Tolvane.app.desktop"
# Where each run's standard error is kept, when set: a sanitizer build checks it for reports that
# its runtime cannot write to a file of their own.
STDERR_DIR = os.environ.get("QUENLO_E2E_STDERR_DIR", "")
# The fixture site's pages under /private/ ask for HTTP basic authentication with these.
SITE_USER, SITE_PASSWORD = "mira", "open sesame"
SITE_AUTHORIZATION = "Basic " + base64.b64encode(f"{SITE_USER}:{SITE_PASSWORD}".encode()).decode()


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


def _bus_has(name):
    return "true" in run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name,
                         check=False)


def start_accessibility_bus():
    """Starts the accessibility bus on this test session, as every desktop session has one: the web
    engine's page processes connect to it whether or not the program shows itself on it. The test's
    session bus starts no service on demand, and one started by a program would live in that program's
    folders, which a test then removes."""
    if _bus_has("org.a11y.Bus"):
        return
    runtime = tempfile.mkdtemp(prefix="quenlo-a11y-")
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    atexit.register(launcher.terminate)
    wait_for(lambda: _bus_has("org.a11y.Bus"), timeout=30, what="the accessibility bus")


@functools.cache
def compiled_locales():
    """German, French, Spanish and Swedish locales compiled into a folder of the tests' own, for a
    program's LOCPATH: no locale needs to be installed on the machine."""
    folder = Path(tempfile.mkdtemp(prefix="quenlo-locales-"))
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    for name in ("de_DE", "fr_FR", "es_ES", "sv_SE"):
        # localedef exits 1 for warnings about the locale sources; the compiled locale is still whole.
        result = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", str(folder / f"{name}.UTF-8")],
                                capture_output=True, text=True)
        if not (folder / f"{name}.UTF-8" / "LC_MESSAGES").is_dir():
            raise RuntimeError(f"localedef could not compile {name}: {result.stderr}")
    return folder


def ppm_pixels(ppm):
    """The width, height and RGB bytes of a binary PPM image, as Display.capture gives it."""
    fields, offset = [], 0
    while len(fields) < 4:  # magic, width, height, maximum value
        while ppm[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[offset:end])
        offset = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return int(fields[1]), int(fields[2]), ppm[offset + 1:]


class Display:
    """An Xvfb server with openbox on it."""

    def __init__(self, size="1920x1080"):
        self.size = size
        self.processes = []

    def __enter__(self):
        read_end, write_end = os.pipe()
        # -noreset: a server that may reset when its last client leaves turned away the window manager,
        # its first client, about once in a hundred starts on a busy machine; never with it in 540.
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        self.processes.append(xvfb)
        if not number:
            self.__exit__(None, None, None)
            raise AssertionError(f"the X server did not start (status {xvfb.poll()})")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self._start_window_manager()
        except BaseException:
            self.__exit__(None, None, None)  # no X server outlives a display that never came up
            raise
        return self

    def _start_window_manager(self):
        for attempt in range(2):
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            try:
                # A window manager that ended while starting is started once more.
                wait_for(lambda: wm.poll() is not None or "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                         run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env, check=False),
                         timeout=60, what="the window manager")
            except AssertionError:
                if attempt == 1:
                    raise
                continue
            if wm.poll() is None:
                return
        raise AssertionError("the window manager did not stay up")

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()

    def x(self, *args, check=True):
        return run(*args, env=self.env, check=check)

    def wait_active(self, window, what):
        """Waits until `window` is the active window, the one that takes the keyboard."""
        def active():
            shown = self.x("xdotool", "getactivewindow", check=False).strip()
            return shown.isdigit() and int(shown) == int(window)
        wait_for(active, what=what)

    def capture(self, window="root"):
        """What the X server shows of `window` (the whole screen by default), as a binary PPM image."""
        return subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, check=True, timeout=20).stdout

    def click(self, window, point, scale=1, modifiers=(), button=1):
        """Moves the pointer to `point`, a place {"x", "y"} the window's page reported in its own
        pixels of `scale` device pixels each, and clicks `button` there, holding the modifier keys."""
        geometry = WindowGeometry(self, window)
        command = ["xdotool", "mousemove", "--sync", str(geometry.client_x + round(point["x"] * scale)),
                   str(geometry.client_y + round(point["y"] * scale))]
        for key in modifiers:
            command += ["keydown", key]
        command += ["click", str(button)]
        for key in reversed(modifiers):
            command += ["keyup", key]
        self.x(*command)


class Site:
    """The fixture site: static pages from site/, a request log and a report channel for pages."""

    def __init__(self, port=SITE_PORT):
        self.port = port
        self.origin = f"http://127.0.0.1:{port}"
        self.requests = []
        self.reports = []
        self.start_page = "/blank.html"
        self.local_route = ""
        self.lock = threading.Condition()
        self.server = None

    def __enter__(self):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(HERE / "site"), **kwargs)

            def log_message(self, *args):
                pass

            def parse_request(self):
                if not super().parse_request():
                    return False
                # Asked as a proxy, the site serves any host's address as its own page.
                if self.path.startswith("http://"):
                    self.path = "/" + self.path.split("/", 3)[3] if self.path.count("/") >= 3 else "/"
                return True

            def record(self):
                with site.lock:
                    site.requests.append({"method": self.command, "path": self.path,
                                          "headers": {k.lower(): v for k, v in self.headers.items()}})
                    site.lock.notify_all()

            def respond(self, status, body=b"", headers=()):
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                self.record()
                path = urllib.parse.urlsplit(self.path).path
                if path == "/":
                    self.respond(302, headers=[("Location", site.start_page)])
                    return
                if path == "/local-route":
                    self.respond(200, json.dumps({"route": site.local_route}).encode(),
                                 [("Content-Type", "application/json"), ("Access-Control-Allow-Origin", "*")])
                    return
                if path == "/redirect-local":
                    # The site itself points the window at a local page.
                    self.respond(302, headers=[
                        ("Location", "quenlo://localhost/test-version.html?site=" + site.origin)])
                    return
                if path == "/redirect-away":
                    # The server sends the window to any address: ?to= names it.
                    query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                    self.respond(302, headers=[("Location", query["to"][0])])
                    return
                if path.startswith("/private/") and self.headers.get("Authorization") != SITE_AUTHORIZATION:
                    # ?realm= names another realm than the members' one.
                    query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                    realm = query.get("realm", ["Quenlo members"])[0]
                    # A quoted string, in UTF-8: the header's bytes are the realm's own.
                    realm = realm.replace("\\", "\\\\").replace('"', '\\"').encode().decode("latin-1")
                    self.respond(401, b'<!doctype html><title>sign-in needed</title><script src="/report.js">'
                                      b'</script><p>Sign in to see this page.<script>report("sign-in-needed")</script>',
                                 [("WWW-Authenticate", f'Basic realm="{realm}"'), ("Content-Type", "text/html")])
                    return
                if path == "/set-cookie":
                    self.respond(200, b"ok", [("Set-Cookie", "session=kept; Path=/; Max-Age=86400"),
                                              ("Content-Type", "text/plain")])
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
        self.down()

    def down(self):
        """Takes the site off the network: connections to its port are refused."""
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def up(self):
        """Brings the site back on its port."""
        return self.__enter__()

    def _wait(self, find, timeout, failure):
        """Waits under the lock until `find()` returns something other than None, and returns that;
        on timeout fails with the text `failure()` gives then."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                found = find()
                if found is not None:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(failure())
                self.lock.wait(left)

    def report(self, kind, timeout=20.0):
        """Waits for the first report of `kind` a page sent, and removes it."""
        def take():
            for i, report in enumerate(self.reports):
                if report.get("kind") == kind:
                    return self.reports.pop(i)
            return None
        return self._wait(take, timeout, lambda: f"no '{kind}' report from the page; got {self.reports}")

    def wait_request(self, path, timeout=15.0):
        def seen():
            return next((r for r in self.requests if urllib.parse.urlsplit(r["path"]).path == path), None)
        return self._wait(seen, timeout, lambda: f"the site never saw {path}")

    def reports_of(self, kind):
        """The reports of `kind` not taken yet; they stay."""
        with self.lock:
            return [r for r in self.reports if r.get("kind") == kind]

    def forget(self):
        """Drops every request and report seen so far."""
        with self.lock:
            self.requests.clear()
            self.reports.clear()


class ClosingListener:
    """A site that is there but broken: it takes each connection on the site's port and resets it
    without an answer. Counts the requests, so a test sees every attempt to load."""

    def __init__(self, port=SITE_PORT):
        self.port = port
        self.connections = 0
        self.lock = threading.Lock()

    def __enter__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", self.port))
        self.socket.listen(16)
        threading.Thread(target=self._serve, daemon=True).start()
        return self

    def _serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            threading.Thread(target=self._refuse, args=(connection,), daemon=True).start()

    def _refuse(self, connection):
        # Only a connection that carries a request is an attempt to load: the engine may also open
        # one ahead of time that it never uses.
        connection.settimeout(5)
        try:
            asked = bool(connection.recv(4096))
        except OSError:
            asked = False
        if asked:
            with self.lock:
                self.connections += 1
        # A reset rather than an orderly close: nothing of an answer arrives.
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        connection.close()

    def count(self):
        with self.lock:
            return self.connections

    def __exit__(self, *exc):
        try:
            self.socket.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread
        except OSError:
            pass
        self.socket.close()


# A message of one of the engine's own processes, named as such or, inside its sandbox, "process".
ENGINE_PROCESS_LINE = re.compile(r"^(\*\* )?\((WebKit\w+|process):\d+\): ")


# Files of a GL driver: the dispatch library's driver, Mesa's and the compiler its software one uses.
GL_DRIVER_FILE = re.compile(r"/(libEGL_\w+\.so[.\d]*|\w+_dri\.so|libgallium[-\w.]*\.so|libLLVM[-\w.]*\.so[.\d]*)$")


def gl_drivers_mapped(pid):
    """The GL driver files process `pid` has loaded."""
    found = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and GL_DRIVER_FILE.search(fields[5].strip()):
                found.add(fields[5].strip())
    return found


def has_render_node():
    """Whether this machine has a GPU that Mesa can render with: then the page is composited."""
    return any(Path("/dev/dri").glob("renderD*")) or Path("/dev/nvidiactl").exists()


class Program:
    """One run of the program, with its own per-user folders unless given a home to share."""

    def __init__(self, display, home=None, binary=PROGRAM, extra_env=None, accessible=False):
        self.display = display
        # Only tests that read the screen through the accessibility bus need the program on it.
        self.accessible = accessible
        self.owns_home = home is None
        self.home = Path(tempfile.mkdtemp(prefix="quenlo-home-")) if self.owns_home else Path(home)
        self.binary = binary
        self.extra_env = extra_env or {}
        self.process = None
        self.window = None

    @property
    def state_file(self):
        return self.home / "config" / IDENTIFIER / "app_data.json"

    @property
    def permissions_file(self):
        """Where the site's permission answers are remembered."""
        return self.home / "config" / IDENTIFIER / "site_permissions.json"

    def seed_permissions(self, answers):
        """Puts answers given in an earlier run in place before the program starts: a dictionary of
        origins and their answers, written as JSON, or bytes written as they are."""
        self.permissions_file.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(answers, bytes):
            self.permissions_file.write_bytes(answers)
        else:
            self.permissions_file.write_text(json.dumps(answers))
        return self.permissions_file

    def start(self):
        start_accessibility_bus()
        env = dict(self.display.env, HOME=str(self.home),
                   XDG_CONFIG_HOME=str(self.home / "config"), XDG_DATA_HOME=str(self.home / "data"),
                   XDG_CACHE_HOME=str(self.home / "cache"), XDG_RUNTIME_DIR=str(self.runtime_dir()))
        if self.accessible:
            env.pop("NO_AT_BRIDGE", None)
        else:
            env["NO_AT_BRIDGE"] = "1"
        env.update(self.extra_env)
        # Started in its home, as a desktop's launcher starts it: nothing it saves lands in the tests' folder.
        self.process = subprocess.Popen([self.binary], env=env, cwd=self.home, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        return self

    def runtime_dir(self):
        path = self.home / "runtime"
        path.mkdir(mode=0o700, parents=True, exist_ok=True)
        return path

    def visible_windows(self, name=None):
        """Ids of the program's visible windows; with `name`, of those whose title matches it."""
        # --all: xdotool otherwise lists windows that match any one of the criteria.
        search = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid)]
        if name is not None:
            search += ["--name", name]
        return self.display.x(*search, check=False).split()

    def wait_window(self, timeout=20.0):
        def find():
            windows = self.visible_windows("^Quenlo$")
            return windows[0] if windows else None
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

    def page_processes(self):
        """The engine's page processes among the program's descendants."""
        found = []
        for pid in self.descendants():
            try:
                if Path(f"/proc/{pid}/comm").read_text().strip().startswith("WebKitWebProces"):
                    found.append(pid)
            except OSError:
                pass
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
        self._keep_stderr()
        return self.process.returncode

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.stdout, self.stderr = self.process.communicate()
        self._keep_stderr()

    def own_messages(self):
        """The lines the program itself wrote on standard error. The engine's processes share that stream,
        and their warnings (a page process that loses the accessibility bus as the program quits, say)
        are not the program's."""
        lines = (self.stderr or b"").decode(errors="replace").splitlines()
        return [line for line in lines if line and not ENGINE_PROCESS_LINE.match(line)]

    def _keep_stderr(self):
        if STDERR_DIR and self.stderr:
            Path(STDERR_DIR, f"program.{self.process.pid}").write_bytes(self.stderr)

    def cleanup(self):
        """Ends the program if it runs, and removes its home unless it was given one to share."""
        if self.process is not None and self.process.poll() is None:
            self.kill()
        elif self.process is not None and self.process.stderr and not self.process.stderr.closed:
            self.wait()  # ended by itself and never waited for: read what it wrote
        if self.owns_home:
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

    @property
    def frame_size(self):
        left, right, top, bottom = self.frame_extents
        return (self.width + left + right, self.height + top + bottom)

    @property
    def frame_rect(self):
        """The window manager's frame as (x, y, width, height)."""
        return (self.x, self.y, *self.frame_size)

    @classmethod
    def wait(cls, display, window, test, what, timeout=15.0):
        """Waits until the window's geometry, read once per try, passes `test`; returns that geometry."""
        def passed():
            geometry = cls(display, window)
            return geometry if test(geometry) else None
        return wait_for(passed, timeout, what=what)

    def __repr__(self):
        return f"{self.width}x{self.height} frame at ({self.x}, {self.y})"


def state_atoms(display, window):
    """The window manager's state atoms of `window` (_NET_WM_STATE) as xprop lists them."""
    return display.x("xprop", "-id", window, "_NET_WM_STATE").split("=", 1)[-1]


class ProgramTest(unittest.TestCase):
    """A display and a site for each test; programs made through self.launch or self.prepare_program
    are cleaned up."""

    display_size = "1920x1080"

    def setUp(self):
        if not PROGRAM:
            self.fail("QUENLO_E2E_PROGRAM is not set; run the end-to-end tests through ctest")
        self.display = self.open_display()
        self.site = Site().__enter__()
        self.addCleanup(self.site.__exit__, None, None, None)

    def open_display(self):
        """The desktop the test's programs show on: an X server of the test's own, closed after it."""
        display = Display(self.display_size).__enter__()
        self.addCleanup(display.__exit__, None, None, None)
        return display

    def launch(self, start_page="/blank.html", home=None, **kwargs):
        return self.start_program(self.prepare_program(home, **kwargs), start_page)

    def prepare_program(self, home=None, **kwargs):
        """A program not started yet, whose home can be filled first; it is cleaned up after the test."""
        program = Program(self.display, home=home, **kwargs)
        self.addCleanup(program.cleanup)
        return program

    def start_program(self, program, start_page="/blank.html"):
        """Starts `program` at `start_page` of the site; "/go-local.html?page=P&..." starts it at the
        local page P instead, with the rest of the query and "site" naming the fixture site."""
        address = urllib.parse.urlsplit(start_page)
        if address.path == "/go-local.html":
            query = urllib.parse.parse_qs(address.query)
            page = query.pop("page", [""])[0]
            query["site"] = [self.site.origin]
            self.site.local_route = page + "?" + urllib.parse.urlencode(query, doseq=True)
            program.binary = LOCAL_START_PROGRAM
        self.site.start_page = start_page
        return program.start()
