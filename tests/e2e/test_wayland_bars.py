"""The bars on a Wayland desktop (a headless GNOME Shell, as in test_wayland), where the shell, not the
window manager of X, sizes windows: in French, whose words are the longest of the bars', the
sign-in and the origin bar leave the window at its size and what is recorded."""

import unittest

import accessibility as a11y
from gnome_shell import WaylandTest, setUpModule, tearDownModule  # noqa: F401  (the module's shell)
from harness import compiled_locales


class FrenchBars(WaylandTest):
    def test_the_sign_in_and_the_origin_bar_leave_the_window_at_its_size(self):
        program = self.launch("/bars-unattended.html", accessible=True, extra_env={
            "LANG": "fr_FR.UTF-8", "LC_ALL": "", "LANGUAGE": "", "LOCPATH": str(compiled_locales())})
        pid = program.process.pid
        # The shell's frame, with the title bar the program draws.
        self.site.report("asking", timeout=30)
        size = self.shell.wait_window(pid, lambda w: w["frame"][3] > 0, what="the window shown")["frame"][2:]
        for bar, button in (("sign-in", "Se connecter"), ("origin bar", "Retour à Quenlo")):
            a11y.wait_find(pid, "push button", button)
            self.assertEqual(self.shell.wait_window(pid)["frame"][2:], size, f"the {bar} changed the window's size")
        self.assertEqual(self.close(program), 0)
        self.assertEqual(self.saved(program)["window_size"], {"width": 412, "height": 628})


if __name__ == "__main__":
    unittest.main()
