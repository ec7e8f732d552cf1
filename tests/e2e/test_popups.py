"""Windows a page opens with window.open: a sign-in popup that hands its result back to its opener,
the engine's popup blocking, and popups going with the main window."""

import json
import time

from harness import SITE_PORT, ProgramTest, WindowGeometry, wait_for

USER_AGENT_MARK = "Android 14; Pixel 6"


class Popups(ProgramTest):
    def start(self):
        self.program = self.launch("/popup.html")
        self.window = self.program.wait_window()
        return self.site.report("popup-ready", timeout=30)

    def popups(self):
        return [w for w in self.program.visible_windows() if w != self.window]

    def test_a_sign_in_popup_hands_its_result_to_the_opener_and_closes(self):
        page = self.start()
        # Opened on load, without a click: blocked.
        self.assertFalse(page["unaskedOpened"])
        self.assertEqual(self.popups(), [])

        self.display.click(self.window, page["buttons"]["signin"])
        loaded = self.site.report("popup-loaded")
        self.assertTrue(loaded["hasOpener"])
        self.assertIn(USER_AGENT_MARK, loaded["agent"])
        self.assertEqual((loaded["width"], loaded["height"]), (420, 500))
        popup = wait_for(lambda: (self.popups() or [None])[0], what="the popup window")
        # Named after where its page comes from, and set off from the main window.
        self.assertIn(f'"127.0.0.1:{SITE_PORT} — Sign in"', self.display.x("xprop", "-id", popup, "_NET_WM_NAME"))
        main, shown = WindowGeometry(self.display, self.window), WindowGeometry(self.display, popup)
        self.assertGreaterEqual(min(shown.x - main.x, shown.y - main.y), 40, (main, shown))
        self.assertIn(f"window id # {int(self.window):#x}", self.display.x("xprop", "-id", popup, "WM_TRANSIENT_FOR"))

        self.display.click(popup, loaded["buttons"]["authorize"])
        self.assertEqual(self.site.report("signin-result"), {"kind": "signin-result", "token": "signed-in-ada"})
        wait_for(lambda: not self.popups(), what="the popup to close itself")
        self.assertIsNone(self.program.process.poll())

    def test_with_the_desktops_text_at_125_percent_a_popup_keeps_the_width_its_page_asked_for(self):
        self.display.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t120\n")
        page = self.start()
        self.display.click(self.window, page["buttons"]["signin"])
        loaded = self.site.report("popup-loaded")
        # Not 336 CSS px, the whole page zoomed by the text scale.
        self.assertEqual((loaded["width"], loaded["height"]), (420, 500))
        # Settings of its own, the opener's in all else.
        self.assertIn(USER_AGENT_MARK, loaded["agent"])
        self.assertEqual(self.program.close(), 0)
        self.assertEqual(self.program.own_messages(), [])

    def test_closing_the_main_window_ends_the_program_with_a_popup_open(self):
        page = self.start()
        main = WindowGeometry(self.display, self.window)
        self.display.click(self.window, page["buttons"]["stay"])
        self.site.report("loaded")
        popup = wait_for(lambda: (self.popups() or [None])[0], what="the popup window")
        # The popup's geometry is not the main window's: moving it records nothing.
        self.display.x("xdotool", "windowmove", "--sync", popup, "40", "40")
        time.sleep(0.5)
        self.assertEqual(self.program.close(), 0)
        saved = json.loads(self.program.state_file.read_text())
        self.assertEqual(saved["window_position"], {"x": main.x, "y": main.y})

    def test_a_thousand_window_opens_after_one_click_open_one_window_and_never_more_than_five(self):
        page = self.start()
        self.display.click(self.window, page["buttons"]["bomb"])
        self.assertEqual(self.site.report("bombed")["opened"], 1)
        time.sleep(1)
        self.assertEqual(len(self.popups()), 1)
        opened = []
        for click in range(5):
            self.display.click(self.window, page["buttons"]["bomb"])
            opened.append(self.site.report("bombed")["opened"])
        self.assertEqual(opened, [1, 1, 1, 1, 0])
        time.sleep(1)
        self.assertEqual(len(self.popups()), 5)
