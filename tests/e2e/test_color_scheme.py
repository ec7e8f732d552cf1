"""The page's prefers-color-scheme follows the desktop: the settings portal's colour scheme where a
portal answers on the session bus (here python3-dbusmock's stand-in, changed while the program
runs), else GTK's own theme setting. Until the site's first page arrives, the window's background
follows GTK's theme setting too: no white flash on a dark desktop."""

import socket
import unittest

from harness import ProgramTest, ppm_pixels, wait_for
from session_services import Portal

class ColorScheme(ProgramTest):
    def dark(self):
        return self.site.report("scheme")["dark"]

    def test_gtks_theme_setting_decides_without_a_portal(self):
        for theme, dark in (("Adwaita:dark", True), ("Adwaita", False)):
            with self.subTest(theme=theme):
                program = self.launch("/scheme.html", extra_env={"GTK_THEME": theme})
                program.wait_window()
                self.assertEqual(self.dark(), dark)
                self.assertEqual(program.close(), 0)

    def test_the_portals_color_scheme_decides_and_is_followed_while_running(self):
        portal = Portal(1)
        self.addCleanup(portal.close)
        program = self.launch("/scheme.html")
        program.wait_window()
        wait_for(lambda: any(r["dark"] for r in self.site.reports_of("scheme")), what="a dark report")
        self.site.forget()
        portal.set(2)
        self.assertFalse(self.dark())
        portal.set(1)
        self.assertTrue(self.dark())


def share_of(ppm, colour):
    """The share of a binary PPM image's pixels that are `colour`."""
    width, height, pixels = ppm_pixels(ppm)
    count = sum(1 for i in range(0, len(pixels) - 2, 3) if tuple(pixels[i:i + 3]) == colour)
    return count / (width * height)


class FirstPage(ProgramTest):
    def test_until_the_first_page_arrives_the_window_wears_the_desktops_theme(self):
        # The site takes the connection and never answers: the view shows its own background.
        self.site.down()
        silent = socket.create_server(("127.0.0.1", self.site.port))
        self.addCleanup(silent.close)
        for name, settings, colour in (("dark", "[Settings]\ngtk-application-prefer-dark-theme=1\n", (36, 36, 36)),
                                       ("light", "", (255, 255, 255))):
            with self.subTest(name):
                program = self.prepare_program()
                path = program.home / "config/gtk-3.0/settings.ini"
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(settings)
                window = program.start().wait_window()
                wait_for(lambda: share_of(self.display.capture(window), colour) > 0.9, timeout=20,
                         what=f"the {name} background before the first page")
                program.kill()


if __name__ == "__main__":
    unittest.main()
