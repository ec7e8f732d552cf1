"""The everyday browser keys and mouse buttons, pressed as a person presses them: reload, back and
forward, find in page, close and quit. A key the page handles itself stays the page's."""

import json
import time
import unittest
import urllib.parse

import pyatspi

import accessibility
from harness import ProgramTest, WindowGeometry, wait_for


class BrowserKeysTest(ProgramTest):
    def press(self, *keys):
        for key in keys:
            self.display.x("xdotool", "key", "--clearmodifiers", key)

    def page_requests(self, path):
        with self.site.lock:
            return [r for r in self.site.requests if urllib.parse.urlsplit(r["path"]).path == path]


class Navigation(BrowserKeysTest):
    def test_back_and_forward_by_alt_arrows_by_the_back_and_forward_keys_and_by_mouse_buttons(self):
        program = self.launch("/steps.html?step=1")
        window = program.wait_window()
        self.assertEqual(self.site.report("step")["step"], 1)
        for expected in (2, 3):
            self.display.click(window, {"x": 100, "y": 100})
            self.assertEqual(self.site.report("step")["step"], expected)

        for keys, expected in (("alt+Left", 2), ("alt+Left", 1), ("alt+Right", 2), ("XF86Back", 1),
                               ("XF86Forward", 2), ("alt+Right", 3)):
            with self.subTest(keys=keys):
                self.press(keys)
                self.assertEqual(self.site.report("step")["step"], expected)
        for button, expected in (("8", 2), ("8", 1), ("9", 2), ("9", 3)):
            with self.subTest(button=button):
                self.display.x("xdotool", "click", button)
                self.assertEqual(self.site.report("step")["step"], expected)
        self.assertEqual(self.site.reports_of("step"), [], "a key or button moved more than one step")

    def test_back_on_the_first_page_and_forward_on_the_last_do_nothing(self):
        program = self.launch("/steps.html?step=1")
        program.wait_window()
        self.site.report("step")
        self.press("alt+Left", "alt+Right")
        self.display.x("xdotool", "click", "8")
        self.press("F5")
        self.site.report("step")  # the reload's, which came after the keys
        self.assertEqual(self.site.reports_of("step"), [])


class Reload(BrowserKeysTest):
    def test_f5_and_ctrl_r_reload_and_ctrl_shift_r_and_shift_f5_bypass_the_cache(self):
        program = self.launch("/steps.html?step=1")
        program.wait_window()
        self.site.report("step")
        for keys, bypass in (("F5", False), ("ctrl+r", False), ("ctrl+shift+r", True), ("shift+F5", True)):
            with self.subTest(keys=keys):
                before = len(self.page_requests("/steps.html"))
                self.press(keys)
                self.site.report("step")
                requests = self.page_requests("/steps.html")
                self.assertEqual(len(requests), before + 1)
                headers = requests[-1]["headers"]
                no_cache = "no-cache" in headers.get("cache-control", "") + headers.get("pragma", "")
                self.assertEqual(no_cache, bypass, headers)

    def test_a_page_that_handles_ctrl_f_itself_keeps_it(self):
        program = self.launch("/own-keys.html")
        program.wait_window()
        self.site.report("own-keys-ready")
        self.press("ctrl+f")
        self.site.report("own-find")
        # Had a find bar opened, it would hold the focus and take the letters.
        self.press("a", "b")
        wait_for(lambda: any(r["value"] == "ab" for r in self.site.reports_of("typed")),
                 what="the letters to reach the page's own field")


class CloseAndQuit(BrowserKeysTest):
    def test_ctrl_w_and_ctrl_q_end_the_program_as_its_close_button_does(self):
        for key in ("ctrl+w", "ctrl+q"):
            with self.subTest(key=key):
                program = self.launch("/blank.html")
                program.wait_window()
                self.site.wait_request("/blank.html")
                self.display.wait_active(program.window, what="the window to take the keyboard")
                self.press(key)
                self.assertEqual(program.wait(), 0)
                self.assertIn("window_size", json.loads(program.state_file.read_text()))

    def test_a_page_that_handles_ctrl_w_itself_keeps_it(self):
        program = self.launch("/own-keys.html")
        program.wait_window()
        self.site.report("own-keys-ready")
        self.press("ctrl+w")
        self.site.report("own-close")
        time.sleep(1)
        self.assertIsNone(program.process.poll())

    def test_ctrl_w_in_a_popup_closes_the_popup_only(self):
        program = self.launch("/popup.html")
        window = program.wait_window()
        page = self.site.report("popup-ready", timeout=30)
        self.display.click(window, page["buttons"]["stay"])
        popup = wait_for(lambda: ([w for w in program.visible_windows() if w != window] or [None])[0],
                         what="the popup window")
        self.site.wait_request("/blank.html")
        self.display.wait_active(popup, what="the popup to take the keyboard")
        self.press("ctrl+w")
        wait_for(lambda: program.visible_windows() == [window], what="the popup to close")
        self.assertIsNone(program.process.poll())


class FindInPage(BrowserKeysTest):
    def selected(self):
        return self.site.report("selected")["at"]

    def open_find(self, keys):
        # A person types once the bar is there: keys pressed before it takes the keyboard go to the page.
        self.press(keys)
        self.site.report("page-blurred")

    def test_matches_are_found_without_case_stepped_through_with_wrap_around_and_escape_closes(self):
        program = self.launch("/find.html")
        program.wait_window()
        self.site.report("find-ready")
        self.open_find("ctrl+f")
        self.display.x("xdotool", "type", "--delay", "60", "apple")
        self.assertEqual(self.selected(), "m0")
        time.sleep(1)  # the entry reports typing after a short pause; then the whole word is searched
        for keys, expected in (("Return", "m1"), ("Return", "m2"), ("F3", "m3"), ("shift+Return", "m2"),
                               ("shift+F3", "m1"), ("shift+F3", "m0"), ("shift+F3", "m4"), ("Return", "m0")):
            with self.subTest(keys=keys):
                self.press(keys)
                self.assertEqual(self.selected(), expected)
        typed = [r["key"] for r in self.site.reports_of("page-key") if r["key"] not in ("Control", "f")]
        self.assertEqual(typed, [], "the page saw keys typed into the find bar")

        self.press("Escape")
        self.press("x")
        wait_for(lambda: any(r["key"] == "x" for r in self.site.reports_of("page-key")),
                 what="keys to reach the page again after Escape")
        # F3 from the page opens the bar again, empty, rather than stepping an old search.
        self.open_find("F3")
        self.display.x("xdotool", "type", "--delay", "60", "pear")
        self.assertEqual(self.selected(), "pear")

    def test_the_bar_works_by_keyboard_and_escape_closes_it_from_any_of_its_buttons(self):
        program = self.launch("/find.html", accessible=True)
        program.wait_window()
        self.site.report("find-ready")
        self.open_find("ctrl+f")
        self.display.x("xdotool", "type", "--delay", "60", "apple")
        pid = program.process.pid
        accessibility.wait_text(pid, "1 of 5")
        # Tab leaves the search field for the bar's buttons, which a screen reader names.
        self.press("Tab")
        wait_for(lambda: ("push button", "Previous match") in accessibility.focused(pid),
                 what="the keyboard on the previous-match button")
        self.press("Tab", "space")
        accessibility.wait_text(pid, "2 of 5")
        self.press("Escape")
        wait_for(lambda: accessibility.find(pid, "push button", "Next match") is None, what="the bar to close")
        self.press("x")
        wait_for(lambda: any(r["key"] == "x" for r in self.site.reports_of("page-key")),
                 what="keys to reach the page after Escape")

    def test_in_the_phone_sized_window_the_field_shows_a_whole_word_and_close_is_named(self):
        program = self.launch("/find.html", accessible=True)
        program.wait_window()
        self.site.report("find-ready")
        self.open_find("ctrl+f")
        pid = program.process.pid
        alone, first, last, field = accessibility.type_into_field(
            self.display, pid, "photosynthesis", lambda: accessibility.wait_text(pid, "No matches"))
        # The first letter stays where it was typed and the last one is drawn inside the field.
        self.assertEqual(first[0], alone[0])
        self.assertLessEqual(last[0] + last[2], field.x + field.width)
        close = accessibility.wait_find(pid, "push button", "Close")
        accessibility.click(self.display, close)
        wait_for(lambda: accessibility.find(pid, "push button", "Next match") is None, what="the bar to close")

    def test_the_bar_counts_the_matches_and_fits_the_narrowest_window(self):
        program = self.launch("/find.html", accessible=True)
        window = program.wait_window()
        self.site.report("find-ready")
        self.display.x("xdotool", "windowsize", "--sync", window, "400", "300")
        WindowGeometry.wait(self.display, window, lambda g: (g.width, g.height) == (400, 300),
                            what="the narrowest window")
        self.open_find("ctrl+f")
        self.display.x("xdotool", "type", "--delay", "60", "apple")
        pid = program.process.pid
        accessibility.wait_text(pid, "1 of 5")
        self.press("Return")
        label = accessibility.wait_find(pid, "label", "2 of 5")

        # Everything on the bar's row, its close button included, is inside the window.
        window_box = WindowGeometry(self.display, window)
        row = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        on_row = []
        for role in ("push button", "label"):
            for node in accessibility.find_all(pid, role):
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if abs((box.y + box.height // 2) - (row.y + row.height // 2)) < row.height:
                    on_row.append(box)
        self.assertGreaterEqual(len(on_row), 4, "the count, previous, next and close")
        for box in on_row:
            self.assertGreaterEqual(box.x, window_box.client_x)
            self.assertLessEqual(box.x + box.width, window_box.client_x + window_box.width)


if __name__ == "__main__":
    unittest.main()
