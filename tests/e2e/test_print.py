"""Printing: Ctrl+P and the page's own window.print() open GTK's print dialog for the page, and the
page comes out of the printer chosen there (here the dialog's own "Print to File")."""

import re
import unittest

import pyatspi

import accessibility
from harness import ProgramTest, wait_for


class Printing(ProgramTest):
    def print_to_file(self, program):
        """Chooses "Print to File" in the open print dialog, prints, and returns the file's bytes."""
        pid = program.process.pid
        accessibility.click(self.display, accessibility.wait_find(pid, "table cell", "Print to File"))

        def print_button():
            button = accessibility.find(pid, "push button", "Print")
            return button if button and button.getState().contains(pyatspi.STATE_SENSITIVE) else None
        accessibility.click(self.display, wait_for(print_button, what="the Print button"))
        wait_for(lambda: not program.visible_windows("^Print$"), what="the print dialog to close")
        printed = wait_for(lambda: [p for p in program.home.rglob("*.pdf") if p.stat().st_size > 0],
                           timeout=30, what="the printed file")
        return printed[0].read_bytes()

    def test_ctrl_p_and_window_print_open_the_print_dialog_and_print_the_page(self):
        for how in ("ctrl+p", "the page's button"):
            with self.subTest(how=how):
                program = self.launch("/print.html", accessible=True)
                window = program.wait_window()
                self.site.report("print-ready")
                if how == "ctrl+p":
                    self.display.x("xdotool", "key", "ctrl+p")
                else:
                    self.display.click(window, {"x": 100, "y": 100})
                wait_for(lambda: program.visible_windows("^Print$"), what="the print dialog")
                pdf = self.print_to_file(program)
                self.assertTrue(pdf.startswith(b"%PDF-"))
                self.assertEqual(len(re.findall(rb"/Type\s*/Page[^s]", pdf)), 1, "one page printed")
                if how != "ctrl+p":
                    self.site.report("printed")  # the page's script goes on once the dialog is done
                program.kill()


if __name__ == "__main__":
    unittest.main()
