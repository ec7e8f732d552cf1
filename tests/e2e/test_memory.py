"""What the page process gives back of its memory, and what it keeps for the reader: the page left a
moment ago comes back from the back-forward cache, with what was typed and where the reader was,
though the page process stands above the line where memory is given back. And where the GL can only
be the software one, the program's own process loads no GL driver, while the page keeps its WebGL."""

import time
import unittest

import accessibility as a11y
from harness import ProgramTest, gl_drivers_mapped, has_render_node, wait_for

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


class GraphicsDriverTest(ProgramTest):

    def test_only_the_page_process_loads_a_gl_driver_where_the_gl_is_software(self):
        if has_render_node():
            self.skipTest("this machine renders on a GPU: the page is composited and the program needs GL")
        program = self.launch("/webgl.html")
        program.wait_window()
        # An orange WebGL clear read back: the page process drew with its GL.
        red, green, blue, alpha = self.site.report("webgl-drawn")["pixel"]
        self.assertEqual((red, blue, alpha), (255, 0, 255))
        self.assertAlmostEqual(green, 128, delta=1)
        self.assertTrue(any(gl_drivers_mapped(pid) for pid in program.page_processes()),
                        "no page process loaded a GL driver")
        self.assertEqual(gl_drivers_mapped(program.process.pid), set())


if __name__ == "__main__":
    unittest.main()
