"""Stand-ins for the desktop services the program talks to on the test's private session bus, as real
D-Bus daemons (python3-dbusmock): the settings portal for the colour scheme and the notification
service. And a watch on the bus, which sees calls and signals whether or not a service answers."""

import subprocess
import sys
import threading

import dbus

from harness import wait_for

PORTAL = ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings")
NOTIFICATIONS = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")


def mock_python():
    """A Python that has python3-dbusmock: this one, or Debian's own where this is another."""
    probe = subprocess.run([sys.executable, "-c", "import dbusmock"], capture_output=True)
    return sys.executable if probe.returncode == 0 else "/usr/bin/python3"


def _stop(process):
    process.terminate()
    process.wait(5)


class Portal:
    """A settings portal on the test's session bus that answers the colour-scheme key, driven through
    its mock interface with gdbus."""

    def __init__(self, scheme):
        self.process = subprocess.Popen([mock_python(), "-m", "dbusmock", *PORTAL],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.mock("AddMethod", "''", "'Ping'", "''", "''", "''", check=False),
                 what="the portal stand-in on the bus")
        self.set(scheme, emit=False)

    def mock(self, method, *args, check=True):
        result = subprocess.run(["gdbus", "call", "--session", "--dest", PORTAL[0], "--object-path", PORTAL[1],
                                 "--method", f"org.freedesktop.DBus.Mock.{method}", *args],
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(result.stderr)
        return result.returncode == 0

    def set(self, scheme, emit=True):
        """Answers `scheme` from now on and, with `emit`, tells listeners it changed."""
        self.mock("AddMethod", f"'{PORTAL[2]}'", "'Read'", "'ss'", "'v'",
                  f"'ret = dbus.UInt32({scheme}, variant_level=1)'")
        if emit:
            self.mock("EmitSignal", f"'{PORTAL[2]}'", "'SettingChanged'", "'ssv'",
                      f"[<'org.freedesktop.appearance'>, <'color-scheme'>, <<uint32 {scheme}>>]")

    def close(self):
        _stop(self.process)


class NotificationService:
    """python3-dbusmock's notification daemon: it records what it is sent, and acts as the user who
    clicks or dismisses a notification."""

    def __init__(self):
        self.process = subprocess.Popen([mock_python(), "-m", "dbusmock", "--template", "notification_daemon"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.bus = dbus.SessionBus()
        wait_for(lambda: self.bus.name_has_owner(NOTIFICATIONS[0]), what="the notification service")
        self.mock = dbus.Interface(self.bus.get_object(*NOTIFICATIONS), "org.freedesktop.DBus.Mock")

    def stop(self):
        _stop(self.process)

    def calls(self, method):
        return [[self.plain(a) for a in args] for _, name, args in self.mock.GetCalls() if name == method]

    def call_times(self, method):
        """When each call of `method` arrived, in whole seconds."""
        return [int(when) for when, name, _ in self.mock.GetCalls() if name == method]

    @staticmethod
    def plain(value):
        if isinstance(value, dbus.Dictionary):
            return {str(k): NotificationService.plain(v) for k, v in value.items()}
        if isinstance(value, (dbus.Array, list)):
            return [NotificationService.plain(v) for v in value]
        if isinstance(value, dbus.String):
            return str(value)
        if isinstance(value, (dbus.UInt32, dbus.Int32)):
            return int(value)
        return value

    def emit(self, signal, signature, *args):
        self.mock.EmitSignal(NOTIFICATIONS[0], signal, signature, dbus.Array(args, signature="v"))


class BusWatch:
    """What dbus-monitor prints of the session bus's messages that match `rule` (a match rule, such
    as "type='signal',interface='...'"), line by line as they come."""

    def __init__(self, rule):
        self.process = subprocess.Popen(["dbus-monitor", "--session", rule], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self._lines = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self._lines.append(line.strip())

    def lines(self):
        """The lines printed so far."""
        with self.lock:
            return list(self._lines)

    def messages(self, kind):
        """The text of each message of `kind` ("signal", "method call") seen so far, its header line
        first."""
        found = []
        for line in self.lines():
            if line.startswith(kind + " "):
                found.append([line])
            elif line.startswith(("signal ", "method call ", "method return ", "error ")):
                found.append(None)  # a message of another kind: what follows is its body
            elif found and found[-1] is not None:
                found[-1].append(line)
        return ["\n".join(message) for message in found if message is not None]

    def stop(self):
        """Ends the watch once what it printed is read: lines() is then complete."""
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(5)
        self.reader.join(5)
        self.process.stdout.close()
