"""The program's bars and prompts in a phone-sized window, in English, German, French and Spanish:
the origin bar, the find bar, the permission bar, the sign-in, the question before a mail link, the
download shelf and the share sheet, shown one after another. None of them changes the window's size or what the
state file records, each fits the window with its buttons in sight, each is closed with the
pointer, and after each the keyboard is back in the page: Page Down scrolls it.

What the program shows is read through the accessibility bus, in the words of the catalogue the
build made for the language; the window's size is what the X server says."""

import gettext
import json
import os
import shlex
import unittest
from pathlib import Path

import accessibility as a11y

from harness import ProgramTest, WindowGeometry, compiled_locales, wait_for

LOCALE_DIR = os.environ.get("QUENLO_E2E_LOCALE_DIR", "")
# Screenshots of each bar go here when set: for looking at, not for checking.
SHOTS = os.environ.get("QUENLO_E2E_SHOTS", "")
DEFAULT_SIZE, SMALLEST_SIZE = (412, 628), (400, 300)
HANDLED = ("x-scheme-handler/mailto", "x-scheme-handler/http", "x-scheme-handler/https")


class FrameBars(ProgramTest):
    locale = "C.UTF-8"  # English: the program's own words
    language = "en"

    def setUp(self):
        super().setUp()
        catalogue = gettext.translation("quenlo", LOCALE_DIR, languages=[self.language], fallback=True)
        # A button's accessible name is its words without the access key's mark.
        self.words = lambda text, **fill: catalogue.gettext(text).replace("_", "").format(**fill)
        self.count_words = lambda one, many, n, **fill: catalogue.ngettext(one, many, n).format(**fill)

    def start(self):
        program = self.prepare_program(accessible=True, extra_env={
            "LANG": self.locale, "LC_ALL": "", "LANGUAGE": "", "LOCPATH": str(compiled_locales())})
        self.register_handler(program.home)
        self.start_program(program, "/bars.html")
        self.program = program
        self.pid = program.process.pid
        self.window = program.wait_window()
        self.site.report("bars-ready", timeout=30)

    def register_handler(self, home):
        """A program of the desktop for mail and web links, which records what it was given."""
        recorder = home / "record-open"
        recorder.write_text(f"#!/bin/sh\necho \"$1\" >> {shlex.quote(str(home / 'opened.txt'))}\n")
        recorder.chmod(0o755)
        applications = home / "data" / "applications"
        applications.mkdir(parents=True)
        (applications / "recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType={';'.join(HANDLED)};\n")
        (home / "config").mkdir(parents=True, exist_ok=True)
        (home / "config" / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(f"{t}=recorder.desktop\n" for t in HANDLED))

    def click_page(self, element):
        places = {"notify": 27, "private": 71, "mail": 115, "download": 159, "elsewhere": 203, "share": 279}
        self.display.click(self.window, {"x": 60, "y": places[element]})

    def button(self, text, **fill):
        return a11y.wait_find(self.pid, "push button", self.words(text, **fill))

    def press(self, node):
        a11y.click(self.display, node)

    def assert_fits(self, size, bar):
        """The window keeps `size`, and every button of ours that shows lies inside it."""
        geometry = WindowGeometry(self.display, self.window)
        self.assertEqual((geometry.width, geometry.height), size, f"the {bar} changed the window's size")
        if SHOTS:
            Path(SHOTS).mkdir(parents=True, exist_ok=True)
            name = f"{self.language}-{size[0]}x{size[1]}-{bar.replace(' ', '-')}.ppm"
            Path(SHOTS, name).write_bytes(self.display.capture(self.window))
        for node in a11y.find_all(self.pid, "push button"):
            # The page's own buttons may be out of sight while a bar shows: the page scrolls.
            if self.in_page(node):
                continue
            box = node.queryComponent().getExtents(0)
            inside = (geometry.client_x <= box.x and box.x + box.width <= geometry.client_x + geometry.width
                      and geometry.client_y <= box.y and box.y + box.height <= geometry.client_y + geometry.height)
            self.assertTrue(inside, f"the {bar}'s button '{node.name}' at {box.x},{box.y} {box.width}x{box.height} "
                                    f"is not inside the window {geometry}")

    @staticmethod
    def in_page(node):
        while node is not None:
            if node.getRoleName() in ("document web", "document frame"):
                return True
            node = node.parent
        return False

    def assert_keyboard_in_page(self, bar):
        """Page Down, typed now, scrolls the page."""
        # What scrolled the page before (a match found, a page restored from the history) is not
        # this key's doing: the page undoes it first, unless it is not the page that scrolled.
        if self.site.reports_of("scrolled"):
            try:
                self.site.report("at-top", timeout=5)
            except AssertionError:
                pass
        with self.site.lock:
            self.site.reports[:] = [r for r in self.site.reports if r.get("kind") not in ("scrolled", "at-top")]
        self.display.x("xdotool", "key", "--clearmodifiers", "Next")
        try:
            self.site.report("scrolled", timeout=5)
        except AssertionError:
            raise AssertionError(f"Page Down after closing the {bar} did not scroll the page") from None
        self.site.report("at-top")

    def wait_gone(self, text, **fill):
        name = self.words(text, **fill)
        wait_for(lambda: a11y.find(self.pid, "push button", name) is None, interval=0.3, what=f"'{name}' to go")

    def access_key(self, node):
        binding = node.queryAction().getKeyBinding(0)
        return binding.split(";")[0].lower()

    def show_every_bar(self, size, leave_other_site):
        self.click_page("notify")
        self.assert_fits(size, "permission bar")
        self.press(self.button("_Don't Allow"))
        self.assertEqual(self.site.report("answer")["answer"], "denied")
        self.assert_keyboard_in_page("permission bar")

        self.display.x("xdotool", "key", "--clearmodifiers", "ctrl+f")
        self.button("Next match")
        wait_for(lambda: any(role == "text" for role, _ in a11y.focused(self.pid)),
                 what="the find field to have the keyboard")
        self.display.x("xdotool", "type", "--delay", "40", "ephyrine")
        a11y.wait_text(self.pid, self.count_words("{current} of {count}", "{current} of {count}", 1, current=1, count=1))
        self.assert_fits(size, "find bar")
        self.press(self.find_bar_close())
        self.wait_gone("Next match")
        self.assert_keyboard_in_page("find bar")

        self.click_page("private")
        self.button("_Sign In")
        self.assertEqual(self.program.visible_windows(), [self.window], "the sign-in has a window of its own")
        self.assert_fits(size, "sign-in")
        self.press(self.button("_Cancel"))
        self.wait_gone("_Sign In")
        self.site.report("sign-in-needed")
        self.assert_keyboard_in_page("sign-in")

        self.click_page("mail")
        a11y.wait_text(self.pid, self.words("Open this link in {app}?", app="Recorder"))
        self.assertEqual(self.program.visible_windows(), [self.window], "the question has a window of its own")
        self.assert_fits(size, "link question")
        self.press(self.button("_Cancel"))
        self.wait_gone("_Open")
        self.assert_keyboard_in_page("link question")

        self.click_page("download")
        remove = self.button("Remove from the list")
        self.assert_fits(size, "download shelf")
        self.press(remove)
        self.wait_gone("Remove from the list")
        self.assert_keyboard_in_page("download shelf")

        self.click_page("share")
        answers = [self.button(words) for words in ("Copy _Link", "Send by _Email", "Open in _Browser", "_Cancel")]
        self.assertEqual(len({self.access_key(answer) for answer in answers}), len(answers), "access keys shared")
        self.assert_fits(size, "share sheet")
        self.press(answers[-1])
        self.assertEqual(self.site.report("shared"), {"kind": "shared", "rejected": "AbortError"})
        self.wait_gone("Copy _Link")
        self.assert_keyboard_in_page("share sheet")

        self.click_page("elsewhere")
        back = self.button("_Back to {program}", program="Quenlo")
        browser = self.button("_Open in Browser")
        self.assertNotEqual(self.access_key(back), self.access_key(browser))
        self.assert_fits(size, "origin bar")
        self.press(browser if leave_other_site == "browser" else back)
        self.site.report("bars-ready")
        self.wait_gone("_Back to {program}", program="Quenlo")
        self.assert_keyboard_in_page("origin bar")

    def assert_recorded(self, size):
        self.assertEqual(self.program.close(), 0)
        record = json.loads(self.program.state_file.read_text(encoding="utf-8"))
        self.assertEqual((record["window_size"]["width"], record["window_size"]["height"]), size)

    def find_bar_close(self):
        """The find bar's close button: the one at the end of the row of its match buttons."""
        row = self.button("Next match").queryComponent().getExtents(0)
        closes = [b for b in a11y.find_all(self.pid, "push button")
                  if abs(b.queryComponent().getExtents(0).y - row.y) < row.height
                  and b.queryComponent().getExtents(0).x > row.x]
        self.assertTrue(closes, "no close button beside the find bar's")
        return max(closes, key=lambda b: b.queryComponent().getExtents(0).x)

    def test_in_the_default_window(self):
        self.start()
        self.show_every_bar(DEFAULT_SIZE, leave_other_site="back")
        self.assert_recorded(DEFAULT_SIZE)

    def test_in_the_smallest_window(self):
        self.start()
        self.display.x("xdotool", "windowsize", "--sync", self.window, *map(str, SMALLEST_SIZE))
        WindowGeometry.wait(self.display, self.window, lambda g: (g.width, g.height) == SMALLEST_SIZE,
                            what="the smallest size")
        self.show_every_bar(SMALLEST_SIZE, leave_other_site="browser")
        self.assert_recorded(SMALLEST_SIZE)


class German(FrameBars):
    locale, language = "de_DE.UTF-8", "de"


class French(FrameBars):
    locale, language = "fr_FR.UTF-8", "fr"


class Spanish(FrameBars):
    locale, language = "es_ES.UTF-8", "es"


if __name__ == "__main__":
    unittest.main()
