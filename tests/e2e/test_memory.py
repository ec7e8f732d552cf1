"""What the page process gives back of its memory, and what it keeps for the reader: the page left a
moment ago comes back from the back-forward cache, with what was typed and where the reader was,
though the page process stands above the line where memory is given back."""

import time
import unittest

import accessibility as a11y
from harness import ProgramTest, wait_for

# The engine checks the page process's memory every 30 s: a stay longer than that sees a check.
STAY = 35
# What the heavy page holds, in MB: with the engine's own memory, above the line where the page
# process gives memory back (a third of the 300 MB limit), below the engine's emergency line.
HEAVY = 120


class BackForwardTest(ProgramTest):

    def launch(self, start_page="/blank.html", home=None, **kwargs):
        return super().launch(start_page, home, accessible=True, **kwargs)

    def test_back_to_a_heavy_page_left_for_a_while_keeps_the_typed_text_and_the_place(self):
        program = self.launch(f"/heavy-form.html?mb={HEAVY}")
        program.wait_window()
        self.assertFalse(self.site.report("heavy-shown")["persisted"])
        pid = program.process.pid
        a11y.click(self.display, a11y.wait_find(pid, "entry", "Draft"))
        self.display.x("xdotool", "type", "--delay", "20", "half a reply")
        a11y.wait_text(pid, "half a reply")
        for _ in range(4):
            self.display.x("xdotool", "click", "5")  # the wheel, over the page where the pointer is
            time.sleep(0.2)
        place = wait_for(lambda: self.site.reports_of("heavy-scrolled"), what="the page to be scrolled")[-1]["y"]
        self.assertGreater(place, 0)

        a11y.click(self.display, a11y.wait_find(pid, "link", "Next page"))
        self.site.report("target-loaded")
        time.sleep(STAY)
        self.display.x("xdotool", "key", "--clearmodifiers", "alt+Left")

        shown = self.site.report("heavy-shown")
        self.assertTrue(shown["persisted"], "the page was loaded again rather than taken from the cache")
        self.assertEqual(shown["y"], place)
        a11y.wait_text(pid, "half a reply", timeout=5)


if __name__ == "__main__":
    unittest.main()
