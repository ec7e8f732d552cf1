"""A headless GNOME Shell on Wayland for the tests of what differs there: the program's windows, their
state and input, read and sent through the shell's own Eval (a test extension allows it). WaylandTest
runs the program on it as ProgramTest does on X."""

import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from gi.repository import Gio, GLib

from harness import HERE, IDENTIFIER, PROGRAM, ProgramTest, wait_for

EXTENSION = "quenlo-tests@localhost"
# The program's menu entry in the shell's list of applications.
ENTRY = f"{IDENTIFIER}.desktop"


class GnomeShell:
    """One headless shell with a 1920×1080 monitor, on the tests' session bus and a system bus of
    its own. `env` is what a Wayland client of it needs."""

    def __init__(self, size="1920x1080", applications=None, fractional_scales=False):
        self.size = size
        self.applications = applications or {}  # desktop file name: text, for the shell's app list
        # Monitors scaled by fractions (125 %, 150 %) as well as whole numbers, the shell drawing
        # windows of a whole scale smaller.
        self.fractional_scales = fractional_scales

    def __enter__(self):
        ensure_x_socket_folder()
        self.home = Path(tempfile.mkdtemp(prefix="quenlo-shell-"))
        self.runtime = self.home / "runtime"
        self.runtime.mkdir(mode=0o700)
        extensions = self.home / "data" / "gnome-shell" / "extensions"
        shutil.copytree(HERE / "wayland" / EXTENSION, extensions / EXTENSION)
        (self.home / "data" / "applications").mkdir(parents=True)
        for name, text in self.applications.items():
            (self.home / "data" / "applications" / name).write_text(text)
        # The shell wants a system bus even headless; one of its own keeps the machine's out of it.
        self.system_bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        system_address = self.system_bus.stdout.readline().strip()
        self.shell_env = {key: value for key, value in os.environ.items()
                          if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.shell_env.update(HOME=str(self.home), XDG_RUNTIME_DIR=str(self.runtime),
                              XDG_CONFIG_HOME=str(self.home / "config"), XDG_DATA_HOME=str(self.home / "data"),
                              XDG_CACHE_HOME=str(self.home / "cache"), DBUS_SYSTEM_BUS_ADDRESS=system_address,
                              GSETTINGS_BACKEND="keyfile", NO_AT_BRIDGE="1")
        settings = [("org.gnome.shell", "enabled-extensions", f"['{EXTENSION}']"),
                    ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'")]
        if self.fractional_scales:
            settings.append(("org.gnome.mutter", "experimental-features", "['scale-monitor-framebuffer']"))
        for schema, key, value in settings:
            subprocess.run(["gsettings", "set", schema, key, value], env=self.shell_env, check=True)
        self.log = open(self.home / "shell.log", "w")
        self.process = subprocess.Popen(
            ["gnome-shell", "--headless", "--wayland", "--virtual-monitor", self.size],
            env=self.shell_env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            self._wait_ready()
        except BaseException as error:
            log = (self.home / "shell.log").read_text(errors="replace")[-3000:]
            self.__exit__(None, None, None)  # no shell outlives a start that failed
            raise AssertionError(f"{error}; the shell's log ends:\n{log}") from None
        return self

    def _wait_ready(self):
        wait_for(lambda: self.try_eval("true") is True, timeout=60, interval=0.3, what="the shell to answer")
        # The shell answers while it is still starting, and ends its start-up animation in the overview,
        # whose search would take the keys typed for a window: closed once the start-up is over.
        wait_for(lambda: self.eval("Main.layoutManager._startingUp") is False, timeout=60, interval=0.3,
                 what="the shell's start-up to end")
        wait_for(lambda: self.eval("Main.overview.hide(); Main.overview.visible") is False, timeout=30,
                 interval=0.5, what="the overview to close")
        # A new virtual keyboard drops what it is given until the seat has taken it in: made now, and
        # its first key (a Shift, which types nothing) spent, it is ready by the time a test types.
        self.eval("""
            const Clutter = imports.gi.Clutter;
            const seat = Clutter.get_default_backend().get_default_seat();
            global._testKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
            const time = GLib.get_monotonic_time();
            global._testKeyboard.notify_key(time, 42, Clutter.KeyState.PRESSED);
            global._testKeyboard.notify_key(time + 1, 42, Clutter.KeyState.RELEASED);
            true""")

    def __exit__(self, *exc):
        for process in (self.process, self.system_bus):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()
        self.system_bus.stdout.close()
        shutil.rmtree(self.home, ignore_errors=True)

    @property
    def env(self):
        """What a client of this shell needs: the tests' session bus, no X display, and the shell's
        client_env."""
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        env.update(self.client_env)
        return env

    @property
    def client_env(self):
        """The shell's Wayland socket, and its runtime folder: the engine's sandbox finds the socket only
        there."""
        return {"XDG_RUNTIME_DIR": str(self.runtime), "WAYLAND_DISPLAY": "wayland-0"}

    def set_scale(self, scale):
        """Scales the monitor, as the display settings do."""
        config = self.bus().call_sync(
            "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
            "GetCurrentState", None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()
        serial, monitors = config[0], config[1]
        connector, mode = monitors[0][0][0], next(m[0] for m in monitors[0][1] if m[6].get("is-current"))
        self.bus().call_sync(
            "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
            "ApplyMonitorsConfig",
            GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, [(0, 0, scale, 0, True, [(connector, mode, {})])], {})),
            None, Gio.DBusCallFlags.NONE, 5000, None)

    def x_client_env(self):
        """What an X client needs to reach the shell's Xwayland: its display and the key to it."""
        display, authority = self.eval("[GLib.getenv('DISPLAY'), GLib.getenv('XAUTHORITY')]")
        assert display and authority, "the shell runs Xwayland"
        return {"DISPLAY": display, "XAUTHORITY": authority}

    def try_eval(self, script):
        """The shell's answer to `script` (JSON-decoded), or None when it refuses or is not up."""
        try:
            ok, answer = self.bus().call_sync(
                "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", GLib.Variant("(s)", (script,)),
                GLib.VariantType("(bs)"), Gio.DBusCallFlags.NONE, 20000, None).unpack()
        except GLib.Error:
            return None
        return json.loads(answer) if ok and answer else None

    def eval(self, script):
        ok, answer = self.bus().call_sync(
            "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", GLib.Variant("(s)", (script,)),
            GLib.VariantType("(bs)"), Gio.DBusCallFlags.NONE, 20000, None).unpack()
        if not ok:
            raise AssertionError(f"the shell could not run {script!r}: {answer}")
        return json.loads(answer) if answer else None

    @staticmethod
    def bus():
        return Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def windows(self, pid):
        """The shell's view of `pid`'s windows: title, app id, whether Wayland's, frame, state, app."""
        return self.eval(f"""
            const tracker = imports.gi.Shell.WindowTracker.get_default();
            global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == {pid}).map(w => {{
              const frame = w.get_frame_rect();
              const app = tracker.get_window_app(w);
              return {{title: w.get_title(), app_id: w.get_wm_class(), wayland: w.get_client_type() == 0,
                       frame: [frame.x, frame.y, frame.width, frame.height],
                       maximized: w.get_maximized() == 3, fullscreen: w.is_fullscreen(),
                       focused: w.has_focus(), app: app ? app.get_id() : null}};
            }})""")

    def wait_window(self, pid, test=lambda w: True, what="the window", timeout=30):
        def found():
            windows = [w for w in self.windows(pid) if w["title"] != ""]
            return windows[0] if windows and test(windows[0]) else None
        return wait_for(found, timeout=timeout, interval=0.2, what=what)

    def work_area(self):
        """The monitor's work area; empty until the shell has laid out its panel."""
        return wait_for(lambda: (lambda area: area if area[2] > 0 else None)(self.eval(
            "const a = Main.layoutManager.getWorkAreaForMonitor(0); [a.x, a.y, a.width, a.height]")),
            what="the shell's work area")

    def activate(self, pid):
        """Brings `pid`'s window to the front with the keyboard, as a click on it would."""
        self.act_on_window(pid, "w.activate(global.display.get_current_time_roundtrip())")
        return self.wait_window(pid, lambda w: w["focused"], what="the window to take the keyboard")

    def keyboard_focus(self):
        """Where the shell sends keys, for a failure to say."""
        return self.eval("[global.display.focus_window ? global.display.focus_window.get_title() : null, "
                         "Main.overview.visible, Main.modalCount]")

    def act_on_window(self, pid, action):
        """Runs `action` (JavaScript on `w`, the window) on `pid`'s first window."""
        self.eval(f"const w = global.get_window_actors().map(a => a.meta_window)"
                  f".find(w => w.get_pid() == {pid}); {action}; true")

    def type_text(self, text):
        """Types `text` (lower-case letters and digits) through a virtual keyboard of the compositor,
        as a person's keyboard would: by key codes, which a headless shell maps where it maps no key
        values. One key a call: keys sent together can reach the window out of order."""
        for character in text:
            self.eval(f"""
                const time = GLib.get_monotonic_time();
                global._testKeyboard.notify_key(time, {EVDEV_KEYS[character]}, imports.gi.Clutter.KeyState.PRESSED);
                global._testKeyboard.notify_key(time + 1, {EVDEV_KEYS[character]}, imports.gi.Clutter.KeyState.RELEASED);
                true""")


_module_shell = None


def setUpModule():
    """Starts one shell for a module of Wayland tests, with the program's menu entry: a module imports
    this and tearDownModule as its own. Each test leaves the shell with no window of the program's."""
    global _module_shell
    entry = f"[Desktop Entry]\nType=Application\nName=Quenlo\nExec={PROGRAM}\nStartupWMClass={IDENTIFIER}\n"
    _module_shell = GnomeShell(applications={ENTRY: entry}, fractional_scales=True).__enter__()


def tearDownModule():
    if _module_shell is not None:
        _module_shell.__exit__(None, None, None)


class WaylandTest(ProgramTest):
    """ProgramTest on the module's shell: its programs are the shell's Wayland clients."""

    def open_display(self):
        if _module_shell is None:
            self.fail("no shell: a Wayland test module imports setUpModule and tearDownModule from gnome_shell")
        self.shell = _module_shell
        return self.shell

    def prepare_program(self, home=None, extra_env=None, **kwargs):
        return super().prepare_program(home, extra_env={**self.shell.client_env, **(extra_env or {})}, **kwargs)

    def close(self, program):
        """Closes the window as its close button does; returns the exit status."""
        self.shell.act_on_window(program.process.pid, "w.delete(global.get_current_time())")
        return program.wait()

    def saved(self, program):
        return json.loads(program.state_file.read_text())


def ensure_x_socket_folder():
    """The folder of X servers' sockets, open to everyone as a desktop system makes it at boot: the
    shell's Xwayland will not start without it, and a folder the shell made itself would be its
    owner's alone, which fails every later shell."""
    folder = Path("/tmp/.X11-unix")
    folder.mkdir(exist_ok=True)
    if folder.stat().st_mode & 0o1777 != 0o1777 and folder.stat().st_uid == os.getuid():
        folder.chmod(0o1777)


# Linux input key codes of a US keyboard's letters and digits.
EVDEV_KEYS = {**{c: 16 + i for i, c in enumerate("qwertyuiop")}, **{c: 30 + i for i, c in enumerate("asdfghjkl")},
              **{c: 44 + i for i, c in enumerate("zxcvbnm")}, **{str(d): 1 + d for d in range(1, 10)}, "0": 11}
