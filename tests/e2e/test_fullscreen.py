"""Full screen that can always be left: F11 toggles the window's own, which is remembered; a page's
full screen (a video's) is the page's, left by Escape, and never remembered as the window's."""

import time
import unittest

import accessibility
from harness import WindowGeometry, state_atoms, wait_for
from window_state import GeometryTest, saved


class FullScreen(GeometryTest):
    def is_fullscreen(self, window):
        return "FULLSCREEN" in state_atoms(self.display, window)

    def wait_fullscreen(self, window, wanted):
        wait_for(lambda: self.is_fullscreen(window) == wanted, what=f"full screen to be {wanted}")

    def test_f11_enters_and_leaves_the_windows_full_screen_which_is_remembered(self):
        program = self.launch()
        window = program.wait_window()
        before = self.settled(program, window)
        self.display.x("xdotool", "key", "F11")
        self.wait_fullscreen(window, True)
        self.settled(program, window, fullscreen=True)
        self.display.x("xdotool", "key", "F11")
        self.wait_fullscreen(window, False)
        self.assertEqual(self.settled(program, window).frame_rect, before.frame_rect)

    def test_a_full_screen_restored_from_the_file_is_left_by_f11(self):
        program = self.launch_with_state('{"window_fullscreen": {"fullscreen": true}, '
                                         '"window_size": {"height": 500, "width": 600}}')
        window = program.wait_window()
        self.wait_fullscreen(window, True)
        self.display.x("xdotool", "key", "F11")
        self.wait_fullscreen(window, False)
        # It was never shown otherwise: it takes the size its description gives, centred, not a size
        # of the window manager's choosing.
        geometry = self.settled(program, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628))
        self.assert_centered(geometry)

    def test_a_pages_full_screen_is_left_by_escape_and_never_recorded(self):
        first = self.launch("/fullscreen.html")
        window = first.wait_window()
        self.site.report("fullscreen-ready")
        before = self.settled(first, window)
        recorded_before = saved(first)

        self.display.click(window, {"x": 100, "y": 100})
        self.assertEqual(self.site.report("fullscreen")["element"], "player")
        self.wait_fullscreen(window, True)
        self.display.x("xdotool", "key", "Escape")
        self.assertIsNone(self.site.report("fullscreen")["element"])
        self.wait_fullscreen(window, False)
        self.assertEqual(self.settled(first, window).frame_rect, before.frame_rect)

        # Closed while the page holds the screen: the file keeps the window's state from before.
        self.display.click(window, {"x": 100, "y": 100})
        self.assertEqual(self.site.report("fullscreen")["element"], "player")
        self.wait_fullscreen(window, True)
        WindowGeometry.wait(self.display, window, lambda g: g.width > before.width, what="the full-screen size")
        self.assertEqual(first.close(), 0)
        self.assertEqual(saved(first), recorded_before)

        second = self.launch("/fullscreen.html", home=first.home)
        window = second.wait_window()
        self.site.report("fullscreen-ready")
        self.assertFalse(self.is_fullscreen(window))
        self.assertEqual(WindowGeometry(self.display, window).frame_rect, before.frame_rect)

    def hint(self, pid):
        """The words shown about leaving full screen, or None."""
        return next((text for text in accessibility.shown_text(pid) if "leave full screen" in text), None)

    def test_the_way_out_is_shown_for_a_few_seconds_escape_for_the_page_f11_for_the_window(self):
        program = self.launch("/fullscreen.html", accessible=True)
        window = program.wait_window()
        pid = program.process.pid
        self.site.report("fullscreen-ready")
        self.assertIsNone(self.hint(pid))

        self.display.click(window, {"x": 100, "y": 100})
        self.assertEqual(self.site.report("fullscreen")["element"], "player")
        self.assertEqual(wait_for(lambda: self.hint(pid), what="the hint"), "Press Esc to leave full screen")
        shown = time.monotonic()
        # It goes by itself while the page keeps the screen.
        wait_for(lambda: self.hint(pid) is None, timeout=15, what="the hint to go")
        self.assertGreater(time.monotonic() - shown, 2)
        self.assertTrue(self.is_fullscreen(window))
        self.display.x("xdotool", "key", "Escape")
        self.assertIsNone(self.site.report("fullscreen")["element"])
        self.wait_fullscreen(window, False)

        # The window's own full screen is left by the key that made it.
        self.display.x("xdotool", "key", "F11")
        self.wait_fullscreen(window, True)
        self.assertEqual(wait_for(lambda: self.hint(pid), what="the hint"), "Press F11 to leave full screen")
        wait_for(lambda: self.hint(pid) is None, timeout=15, what="the hint to go")
        self.display.x("xdotool", "key", "F11")
        self.wait_fullscreen(window, False)
        self.assertIsNone(self.hint(pid))


if __name__ == "__main__":
    unittest.main()
