"""The main window: how it looks, what the site sees, and how the program starts and ends."""

import os
import re
import time
import unittest

import pyatspi

import accessibility
from harness import BAD_DESCRIPTION_PROGRAM, IDENTIFIER, ProgramTest, WindowGeometry, wait_for

USER_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 6) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/130.0.0.0 Mobile Safari/537.36")
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


class FirstStart(ProgramTest):
    display_size = "2560x1600"

    def test_window_is_a_focused_phone_sized_window_titled_quenlo(self):
        program = self.launch()
        window = program.wait_window()
        self.site.report("loaded")
        geometry = WindowGeometry(self.display, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628))
        self.assertIn('"Quenlo"', self.display.x("xprop", "-id", window, "_NET_WM_NAME"))
        # The desktop file's id, which its StartupWMClass names too.
        self.assertIn('WM_CLASS(STRING) = "com.Tolvane.app.desktop", ',
                      self.display.x("xprop", "-id", window, "WM_CLASS"))
        # Every size a desktop asks for, so that docks and switchers draw the icon sharp. Unless told
        # how much, xprop reads only the start of a property this long (90,000 pixels).
        icons = self.display.x("xprop", "-len", "1000000", "-id", window, "_NET_WM_ICON")
        offered = re.findall(r"Icon \((\d+) x (\d+)\)", icons)
        self.assertEqual(sorted((int(w), int(h)) for w, h in offered), [(s, s) for s in ICON_SIZES])
        active = self.display.x("xdotool", "getactivewindow").strip()
        self.assertEqual(int(active), int(window))

    def test_size_stays_within_its_limits(self):
        program = self.launch()
        window = program.wait_window()
        for requested, expected in (((100, 100), (400, 300)), ((2400, 1500), (1920, 1080))):
            self.display.x("xdotool", "windowsize", window, *map(str, requested))
            WindowGeometry.wait(self.display, window, lambda g: (g.width, g.height) == expected,
                                what=f"a size of {expected} after asking for {requested}")

    def test_device_pixels_follow_the_scale_factor(self):
        program = self.launch(extra_env={"GDK_SCALE": "2"})
        window = program.wait_window()
        geometry = WindowGeometry(self.display, window)
        self.assertEqual((geometry.width, geometry.height), (824, 1256))


class NoBrowserChrome(ProgramTest):
    def test_zoom_keys_wheel_and_developer_tools_keys_change_nothing(self):
        program = self.launch("/zoom.html")
        window = program.wait_window()
        before = self.site.report("zoom-ready")
        geometry = WindowGeometry(self.display, window)
        self.display.x("xdotool", "mousemove", str(geometry.client_x + 200), str(geometry.client_y + 300))
        for keys in ("ctrl+plus", "ctrl+equal", "ctrl+minus", "F12", "ctrl+shift+i", "ctrl+shift+c"):
            self.display.x("xdotool", "key", "--window", window, keys)
        self.display.x("xdotool", "keydown", "ctrl", "click", "4", "click", "4", "click", "5", "keyup", "ctrl")
        self.display.x("xdotool", "click", "1")
        after = self.site.report("zoom-state")
        self.assertEqual({k: after[k] for k in ("width", "ratio", "scale")},
                         {k: before[k] for k in ("width", "ratio", "scale")})
        managed = [int(line.split()[0], 16) for line in self.display.x("wmctrl", "-lp").splitlines()
                   if line.split()[2] == str(program.process.pid)]
        self.assertEqual(managed, [int(window)], "a second window (developer tools?) appeared")


class LargeText(ProgramTest):
    def test_a_desktop_text_scale_grows_the_words_and_keeps_a_phone_width(self):
        def page_at(dpi):
            # What GTK reads as the desktop's text scale on X11 (Xft.dpi, 96 being 100 %), set before start.
            self.display.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                           f"Xft.dpi:\t{dpi}\n")
            program = self.launch("/text-scale.html")
            window = program.wait_window()
            page = self.site.report("text-scale")
            geometry = WindowGeometry(self.display, window)
            self.assertEqual((geometry.width, geometry.height), (412, 628))
            self.assertEqual(program.close(), 0)
            return page

        normal, large = page_at(96), page_at(120)
        self.assertEqual((normal["width"], normal["plain"], normal["sized"]), (412, 16, 20))
        # The page is laid out in the window's width, not zoomed to 329 CSS px; only its words grow.
        self.assertGreaterEqual(large["width"], 400)
        self.assertEqual(large["ratio"], normal["ratio"])
        self.assertEqual((large["plain"], large["sized"]), (20, 25))
        self.assertGreater(large["sized_height"], normal["sized_height"] * 1.2)


class EmojiChooser(ProgramTest):
    def test_the_emoji_chooser_of_a_text_field_fits_the_phone_sized_window(self):
        program = self.launch("/recovery-form.html", accessible=True)
        window = program.wait_window()
        self.site.report("form-loaded")
        pid = program.process.pid
        accessibility.click(self.display, accessibility.wait_find(pid, "entry", "Draft"))
        self.display.x("xdotool", "key", "ctrl+period")
        search = accessibility.wait_find(pid, "text", "Search")
        below = search.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

        def section_buttons():
            # The row of its ten sections (the buttons have no names of their own), below its search field.
            boxes = [b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                     for b in accessibility.find_all(pid, "push button") if not b.name]
            return [box for box in boxes if box.y > below.y + below.height]

        sections = wait_for(lambda: len(section_buttons()) == 10 and section_buttons(), what="the sections")
        client = WindowGeometry(self.display, window)
        for box in sections + [below]:
            self.assertGreaterEqual(box.x, client.client_x)
            self.assertLessEqual(box.x + box.width, client.client_x + client.width)
        self.display.x("xdotool", "key", "Escape")
        wait_for(lambda: accessibility.find(pid, "text", "Search") is None, what="the chooser to close")


class WhatTheSiteSees(ProgramTest):
    def test_every_request_and_every_script_see_the_phone_user_agent(self):
        program = self.launch("/agent.html")
        program.wait_window()
        self.assertEqual(self.site.report("agent")["agent"], USER_AGENT)
        self.assertEqual(self.site.report("frame-agent")["agent"], USER_AGENT)
        for path in ("/agent.html", "/agent.css", "/pixel.svg", "/agent-frame.html", "/agent-fetch", "/report"):
            self.assertEqual(self.site.wait_request(path)["headers"].get("user-agent"), USER_AGENT, path)
        self.assertTrue(all(r["headers"].get("user-agent") == USER_AGENT for r in self.site.requests))

    def test_cookies_and_local_storage_outlive_a_restart(self):
        first = self.launch("/storage.html")
        first.wait_window()
        self.assertEqual(self.site.report("storage"), {"kind": "storage", "cookie": "", "stored": None})
        self.site.wait_request("/set-cookie")
        time.sleep(0.5)  # let the engine hand its storage to disk before the window closes
        self.assertEqual(first.close(), 0)

        second = self.launch("/storage.html", home=first.home)
        second.wait_window()
        self.assertEqual(self.site.report("storage"),
                         {"kind": "storage", "cookie": "session=kept", "stored": "yes"})
        cookie_request = [r for r in self.site.requests if r["path"] == "/storage.html"][-1]
        self.assertEqual(cookie_request["headers"].get("cookie"), "session=kept")
        second.close()


class StartAndEnd(ProgramTest):
    def test_closing_the_window_ends_every_process_with_status_zero_and_prints_nothing(self):
        program = self.launch()
        program.wait_window()
        self.site.report("loaded")
        helpers = wait_for(program.descendants, what="the web engine's processes")
        self.assertEqual(program.close(), 0)
        self.assertEqual((program.stdout, program.stderr), (b"", b""))
        wait_for(lambda: not any(process_alive(pid) for pid in helpers), what="the engine processes to end")

    def test_pages_run_in_a_sandbox_that_cannot_see_the_users_files(self):
        program = self.launch()
        program.wait_window()
        self.site.report("loaded")
        secret = program.home / "data" / "secret.txt"
        secret.parent.mkdir(parents=True, exist_ok=True)
        secret.write_text("private")

        pages = wait_for(program.page_processes, what="a page process")
        for pid in pages:
            self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/mnt"), os.readlink("/proc/self/ns/mnt"))
            self.assertFalse(os.path.exists(f"/proc/{pid}/root{secret}"), "the page process sees the user's files")
        program.close()

    def test_a_description_that_does_not_parse_ends_with_101_and_no_window(self):
        program = self.launch(binary=BAD_DESCRIPTION_PROGRAM)
        self.assertEqual(program.wait(20), 101)
        self.assertIn(b"called `Result::unwrap()` on an `Err` value", program.stderr)
        self.assertIn(b"unknown key", program.stderr.lower())
        self.assertEqual(self.display.x("xdotool", "search", "--name", "Quenlo", check=False).strip(), "")

    def test_a_user_folder_that_is_a_file_ends_with_101_and_a_message_naming_it(self):
        # The user's data folder itself, a folder above it, and the cache and config folders.
        for variable, below, kind in [("XDG_DATA_HOME", "", "data"), ("XDG_DATA_HOME", "/share", "data"),
                                      ("XDG_CACHE_HOME", "", "cache"), ("XDG_CONFIG_HOME", "/deeper/still", "config")]:
            with self.subTest(variable=variable, below=below):
                program = self.prepare_program()
                blocker = program.home / "a file"
                blocker.write_text("the user's own")
                program.extra_env = {variable: f"{blocker}{below}"}
                self.start_program(program)
                # Never a signal: the engine is not started over a folder it cannot use.
                self.assertEqual(program.wait(20), 101, program.stderr)
                folder = f"{blocker}{below}/{IDENTIFIER}"
                self.assertIn(f'the {kind} folder "{folder}" cannot be used: "{blocker}" is a file, not a folder',
                              program.stderr.decode())
                self.assertEqual(blocker.read_text(), "the user's own")
                self.assertEqual(program.visible_windows(), [])


def process_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return ") Z " not in stat.read()
    except OSError:
        return False


if __name__ == "__main__":
    unittest.main()
