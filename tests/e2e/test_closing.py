"""Closing the window with unsaved work in the page: a page that keeps a draft (a beforeunload
handler) is asked first, and the user's answer, given in the window, decides. Staying keeps the
window and the text; closing ends the program as usual; a page with nothing to keep closes at once."""

import json

import pyatspi

import accessibility
from harness import ProgramTest, wait_for

# While the question is out the page waits on it and does not answer the accessibility bus: the
# program's own widgets are read without waiting long on the page's.
pyatspi.setTimeout(300, 15000)

DRAFT = "half a post"


class Closing(ProgramTest):
    def start(self, query=""):
        self.program = self.launch("/draft.html" + query, accessible=True)
        self.window = self.program.wait_window()
        return self.site.report("draft-ready", timeout=30)

    @property
    def pid(self):
        return self.program.process.pid

    def write(self, page, window=None, text=DRAFT, name="main"):
        """Types `text` into the page's text area with real keys; returns what the page then holds."""
        self.display.x("xdotool", "windowactivate", "--sync", window or self.window)
        self.display.click(window or self.window, page["draft"])
        # Keys typed before the text area has the keyboard would be lost.
        wait_for(lambda: any(r["name"] == name for r in self.site.reports_of("focused")), what="the text area's focus")
        self.display.x("xdotool", "type", "--delay", "30", text)
        return wait_for(lambda: next((r["value"] for r in self.site.reports_of("typed")
                                      if r["name"] == name and r["value"].endswith(text)), None),
                        what=f"'{text}' typed into the {name} page")

    def press(self, key, window=None):
        self.display.x("xdotool", "windowactivate", "--sync", window or self.window)
        self.display.x("xdotool", "key", "--clearmodifiers", key)

    def close_by(self, way, window=None):
        if way == "close button":
            self.display.x("wmctrl", "-i", "-c", window or self.window)
        else:
            self.press(way, window)

    def question(self, words, go="Close"):
        """Waits for the window's question, and returns its two answers."""
        accessibility.wait_text(self.pid, words)
        stay = accessibility.wait_find(self.pid, "push button", "Stay")
        close = accessibility.wait_find(self.pid, "push button", go)
        return stay, close

    def assert_open(self, windows):
        self.assertIsNone(self.program.process.poll(), "the program ended")
        for window in windows:
            self.assertIn(window, self.program.visible_windows())

    def test_every_way_of_closing_asks_and_staying_keeps_the_window_and_the_text(self):
        page = self.start()
        held = self.write(page)
        for way, answer, words, go in (("close button", "click", "Close Quenlo?", "Close"),
                                       ("ctrl+w", "Escape", "Close Quenlo?", "Close"),
                                       ("ctrl+q", "click", "Close Quenlo?", "Close"),
                                       ("F5", "Return", "Leave this page?", "Leave")):
            with self.subTest(way=way):
                self.close_by(way)
                stay, _ = self.question(words, go)
                accessibility.wait_text(self.pid, "Changes you made may not be saved.")
                if answer == "click":
                    accessibility.click(self.display, stay)
                else:
                    # The question has the keyboard, and a key pressed by habit keeps the work.
                    self.display.x("xdotool", "key", answer)
                wait_for(lambda: not accessibility.find(self.pid, "push button", "Stay"), what="the question to go")
                self.assert_open([self.window])
                # The keyboard is back in the text, which is still there: typing, with no click,
                # goes on where it was.
                self.display.x("xdotool", "type", "--delay", "30", "!")
                held = wait_for(lambda: next((r["value"] for r in reversed(self.site.reports_of("typed"))
                                              if r["value"].endswith("!" * (held.count("!") + 1))), None),
                                what="a key typed after the question")
                self.assertEqual(held, DRAFT + "!" * (held.count("!")))
        self.assertEqual(self.site.reports_of("pagehide"), [])

    def test_closing_when_asked_ends_the_program_with_the_state_written(self):
        page = self.start()
        self.write(page)
        self.display.x("xdotool", "windowsize", "--sync", self.window, "430", "640")
        self.close_by("close button")
        _, close = self.question("Close Quenlo?")
        accessibility.click(self.display, close)
        self.assertEqual(self.program.wait(), 0)
        self.assertEqual(json.loads(self.program.state_file.read_text())["window_size"]["width"], 430)

    def test_a_page_with_nothing_to_keep_closes_at_once(self):
        for query, asked in (("?handler=none", False), ("?handler=quiet", True), ("", True)):
            with self.subTest(query=query or "an empty draft"):
                page = self.start(query)
                # Touched by the user, so that a page that could ask would.
                self.display.click(self.window, page["draft"])
                self.assertEqual(self.program.close(timeout=8), 0)
                if asked:
                    self.assertEqual(self.site.report("beforeunload")["name"], "main")
                self.site.forget()

    def popup(self, page):
        self.display.click(self.window, page["buttons"]["popup"])
        ready = wait_for(lambda: next((r for r in self.site.reports_of("draft-ready") if r["name"] == "popup"), None),
                         what="the popup's page")
        popup = wait_for(lambda: next((w for w in self.program.visible_windows() if w != self.window), None),
                         what="the popup window")
        # Beside the main window, so that both pages can be clicked.
        self.display.x("xdotool", "windowmove", "--sync", popup, "1000", "100")
        return ready, popup

    def test_a_popup_with_a_draft_asks_and_ctrl_q_asks_every_page_before_anything_closes(self):
        page = self.start()
        popup_page, popup = self.popup(page)
        self.write(popup_page, popup, name="popup")
        # The popup's own close button and Ctrl+W ask in the popup.
        for way in ("close button", "ctrl+w"):
            with self.subTest(way=way):
                self.close_by(way, popup)
                stay, _ = self.question("Close this window?")
                accessibility.click(self.display, stay)
                wait_for(lambda: not accessibility.find(self.pid, "push button", "Stay"), what="the question to go")
                self.assert_open([self.window, popup])

        self.write(page)
        # Ctrl+Q asks the popup, then the main window; staying in the last keeps both open.
        self.press("ctrl+q")
        _, close = self.question("Close this window?")
        accessibility.click(self.display, close)
        stay, _ = self.question("Close Quenlo?")
        self.assert_open([self.window, popup])
        accessibility.click(self.display, stay)
        wait_for(lambda: not accessibility.find(self.pid, "push button", "Stay"), what="the question to go")
        self.assert_open([self.window, popup])
        self.assertEqual(self.site.reports_of("pagehide"), [])

        self.press("ctrl+q")
        _, close = self.question("Close this window?")
        accessibility.click(self.display, close)
        _, close = self.question("Close Quenlo?")
        accessibility.click(self.display, close)
        self.assertEqual(self.program.wait(), 0)
