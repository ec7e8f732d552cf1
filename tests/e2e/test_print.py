"""Printing: Ctrl+P and the page's own window.print() open GTK's print dialog for the page."""

import unittest

from harness import ProgramTest, wait_for


class Printing(ProgramTest):
    def test_ctrl_p_and_window_print_open_the_print_dialog(self):
        for how in ("ctrl+p", "the page's button"):
            with self.subTest(how=how):
                program = self.launch("/print.html")
                window = program.wait_window()
                self.site.report("print-ready")
                if how == "ctrl+p":
                    self.display.x("xdotool", "key", "ctrl+p")
                else:
                    self.display.click(window, {"x": 100, "y": 100})
                wait_for(lambda: program.visible_windows("^Print$"), what="the print dialog")
                program.kill()


if __name__ == "__main__":
    unittest.main()
