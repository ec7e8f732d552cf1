"""The base of the tests of link clicks: the program on one page of the fixture site, with a program
of the desktop's own that records what it is handed for the links it is registered for, and clicks
made with the pointer."""

import shlex
import time

from harness import ProgramTest, wait_for

# What a local page may open: the scheme handlers the recorder stands in for.
HANDLED_TYPES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
                 "x-scheme-handler/tel", "inode/directory")
# How long a test watches for something that must not happen, after the page has reported that the
# click was handled.
QUIET_PERIOD = 1.5


class LinkTest(ProgramTest):
    """Starts the program on one page with a recording default handler, and clicks like a user."""

    # Whether the program is on the accessibility bus, for tests that read its own widgets.
    accessible = False
    # What the recorder is the desktop's handler for.
    handled_types = HANDLED_TYPES

    def start(self, page, ready_kind="links-ready"):
        self.program = self.prepare_program(accessible=self.accessible)
        self.home = self.program.home
        self.opened_log = self.home / "opened.txt"
        self.register_recorder()
        self.start_program(self.program, page)
        self.window = self.program.wait_window()
        self.page = self.site.report(ready_kind, timeout=30)
        return self.page

    def register_recorder(self):
        recorder = self.home / "record-open"
        # One line per start: the number of arguments, then the first one, exactly as received.
        recorder.write_text("#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> "
                            f"{shlex.quote(str(self.opened_log))}\n")
        recorder.chmod(0o755)
        applications = self.home / "data" / "applications"
        applications.mkdir(parents=True)
        (applications / "links-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Link recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType={';'.join(self.handled_types)};\n")
        config = self.home / "config"
        config.mkdir(parents=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(f"{t}=links-recorder.desktop\n" for t in self.handled_types))

    def click(self, element, *modifiers, button=1):
        """Moves the pointer to the element's centre and clicks, holding the modifier keys."""
        self.display.click(self.window, self.page["at"][element], self.page["scale"], modifiers, button)

    def opened(self):
        return self.opened_log.read_text().splitlines() if self.opened_log.exists() else []

    def wait_opened(self, count):
        def enough():
            opened = self.opened()
            return opened if len(opened) >= count else None
        return wait_for(enough, timeout=20, what=f"{count} starts of the default handler")

    def landings(self):
        return [r["path"] for r in self.site.requests if r["path"].startswith("/links-landing.html")]

    def assert_nothing_opened(self):
        """After the page reported the click: no page load, no new window, no handler started."""
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.landings(), [])
        self.assertEqual(self.program.visible_windows(), [self.window])
        self.assertEqual(self.opened(), [])

    def other_site(self, query):
        return f"http://localhost:{self.site.port}/links-landing.html?{query}"
