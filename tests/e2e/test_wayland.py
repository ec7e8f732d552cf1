"""The program on a Wayland desktop, a headless GNOME Shell: a native Wayland window that the shell
matches to its desktop entry, drawn at the monitor's scale, with the desktop's text scale growing
the site's words and not narrowing its layout; its size, maximized and full screen
restored while positions are left to the shell; no gap when maximized; a second start raises it;
and what is typed into it reaches the page while no X client can read it."""

import json
import subprocess
import time
import unittest

from gnome_shell import ENTRY, WaylandTest, setUpModule, tearDownModule  # noqa: F401  (the module's shell)
from harness import IDENTIFIER, gl_drivers_mapped, has_render_node, wait_for

OTHER_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="another program")
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


class NativeWindow(WaylandTest):
    def test_a_wayland_window_matched_to_its_menu_entry(self):
        program = self.launch()
        window = self.shell.wait_window(program.process.pid)
        self.assertTrue(window["wayland"], window)
        self.assertEqual(window["app_id"], IDENTIFIER)
        self.assertEqual(window["app"], ENTRY)
        self.assertEqual(self.close(program), 0)

    def test_only_the_page_process_loads_a_gl_driver_where_the_gl_is_software(self):
        if has_render_node():
            self.skipTest("this machine renders on a GPU: the page is composited and the program needs GL")
        program = self.launch(start_page="/webgl.html")
        self.shell.wait_window(program.process.pid)
        red, green, blue, alpha = self.site.report("webgl-drawn")["pixel"]
        self.assertEqual((red, blue, alpha), (255, 0, 255))
        self.assertEqual(gl_drivers_mapped(program.process.pid), set())
        self.assertEqual(self.close(program), 0)

    def test_keys_reach_the_page_and_no_x_client_reads_them(self):
        program = self.launch(start_page="/find.html")
        self.shell.wait_window(program.process.pid)
        self.shell.activate(program.process.pid)
        self.site.report("find-ready")
        # Until the page has a first key, the way from the keyboard may still be settling.
        try:
            wait_for(lambda: self.shell.type_text("0") or self.site.reports_of("page-key"), interval=1,
                     what="a first key on the page")
        except AssertionError as error:
            raise AssertionError(f"{error}; focus, overview, modal: {self.shell.keyboard_focus()}") from None
        x_client_env = self.shell.x_client_env()
        listener = subprocess.Popen(["xinput", "test-xi2", "--root"], env=x_client_env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(listener.kill)
        time.sleep(1)  # the listener has selected its events
        self.assertIsNone(listener.poll(), "the X client listens")
        self.shell.type_text("hunter2")
        # Each key reaches the site in a request of its own: in any order, after the zeros above.
        wait_for(lambda: sorted(r["key"] for r in self.site.reports_of("page-key") if r["key"] != "0") == sorted("hunter2"),
                 what="the typed keys on the page")
        time.sleep(0.5)
        listener.kill()
        heard = listener.communicate()[0]
        self.assertNotIn("KeyPress", heard, heard[-2000:])


class Scales(WaylandTest):
    def test_the_page_is_drawn_at_the_monitors_scale(self):
        # At 125 % and 150 % the shell scales a window drawn at 2× down; a window drawn at 1× (an
        # Xwayland one) would be stretched up, and blurred.
        self.addCleanup(self.shell.set_scale, 1.0)
        for scale in (1.25, 1.5, 2.0):
            with self.subTest(scale=scale):
                self.shell.set_scale(scale)
                program = self.launch(start_page="/zoom.html")
                self.assertEqual(self.site.report("zoom-ready")["ratio"], 2)
                program.cleanup()


class LargeText(WaylandTest):
    def test_a_desktop_text_scale_grows_the_words_and_keeps_a_phone_width(self):
        def page_at(factor):
            # GNOME's text scaling factor, as the accessibility settings set it, in a settings file of
            # the program's own.
            program = self.prepare_program(extra_env={"GSETTINGS_BACKEND": "keyfile"})
            settings = program.home / "config" / "glib-2.0" / "settings"
            settings.mkdir(parents=True)
            (settings / "keyfile").write_text(f"[org/gnome/desktop/interface]\ntext-scaling-factor={factor}\n")
            self.start_program(program, "/text-scale.html")
            page = self.site.report("text-scale", timeout=30)
            wait_for(lambda: "window_size" in self.saved(program), what="the first size recorded")
            self.assertEqual(self.saved(program)["window_size"], {"height": 628, "width": 412})
            self.assertEqual(self.close(program), 0)
            return page

        normal, large = page_at(1.0), page_at(1.25)
        self.assertEqual((normal["width"], normal["plain"], normal["sized"]), (412, 16, 20))
        self.assertGreaterEqual(large["width"], 400)
        self.assertEqual((large["plain"], large["sized"]), (20, 25))
        self.assertGreater(large["sized_height"], normal["sized_height"] * 1.2)

    def test_a_text_scale_changed_while_the_page_is_open_grows_its_words_in_the_same_width(self):
        program = self.prepare_program(extra_env={"GSETTINGS_BACKEND": "keyfile"})
        keyfile = program.home / "config" / "glib-2.0" / "settings" / "keyfile"
        keyfile.parent.mkdir(parents=True)
        keyfile.write_text("[org/gnome/desktop/interface]\ntext-scaling-factor=1.0\n")
        self.start_program(program, "/text-scale.html")
        normal = self.site.report("text-scale", timeout=30)
        self.assertEqual((normal["width"], normal["plain"]), (412, 16))
        # As the accessibility settings turn on large text: the settings backend sees the file change.
        keyfile.write_text("[org/gnome/desktop/interface]\ntext-scaling-factor=1.25\n")
        large = wait_for(lambda: next((r for r in self.site.reports_of("text-scale") if r["plain"] != 16), None),
                         what="the page's words to grow")
        time.sleep(1)  # any later zoom of the whole page reports too
        last = self.site.reports_of("text-scale")[-1]
        self.assertEqual((last["width"], last["plain"], last["sized"]), (412, 20, 25), (large, last))
        self.assertEqual(self.close(program), 0)


class Geometry(WaylandTest):
    def test_size_and_maximized_come_back_and_the_position_is_left_to_the_shell(self):
        program = self.start_program(self.prepare_with({"window_fullscreen": {"fullscreen": False},
                                                        "window_position": {"x": 345, "y": 123}}))
        pid = program.process.pid
        self.shell.wait_window(pid)
        # Resized once the program has seen its first size, so that its first showing comes before.
        wait_for(lambda: "window_size" in self.saved(program), what="the first size recorded")
        self.shell.act_on_window(pid, "w.move_resize_frame(true, 100, 100, 600, 700)")
        self.shell.wait_window(pid, lambda w: w["frame"][2:] == [600, 700], what="the window resized")
        wait_for(lambda: self.saved(program).get("window_size", {}).get("width") == 600, what="the new size recorded")
        size = self.saved(program)["window_size"]
        self.shell.act_on_window(pid, "w.maximize(imports.gi.Meta.MaximizeFlags.BOTH)")
        area = self.shell.work_area()
        # Maximized, the window fills the work area: no maximum size keeps it from the edges.
        self.shell.wait_window(pid, lambda w: w["maximized"] and w["frame"] == area, what="the work area filled")
        self.assertEqual(self.close(program), 0)
        saved = self.saved(program)
        self.assertEqual(saved["window_maximized"], {"maximized": True})
        self.assertEqual(saved["window_size"], size, "the size to come back to")
        self.assertEqual(saved["window_position"], {"x": 345, "y": 123}, "an X11 session's position stays")

        second = self.launch(home=program.home)
        self.shell.wait_window(second.process.pid, lambda w: w["maximized"] and w["frame"] == area,
                               what="the window maximized again, filling the work area")
        self.shell.act_on_window(second.process.pid, "w.unmaximize(imports.gi.Meta.MaximizeFlags.BOTH)")
        self.shell.wait_window(second.process.pid, lambda w: not w["maximized"] and w["frame"][2:] == [600, 700],
                               what="the window back at its size from before the maximize")
        self.assertEqual(self.close(second), 0)
        self.assertEqual(self.saved(second)["window_size"], size)

    def test_a_full_screen_comes_back_and_leaves_to_the_described_size(self):
        program = self.start_program(self.prepare_with({"window_fullscreen": {"fullscreen": True},
                                                        "window_size": {"height": 500, "width": 600}}))
        pid = program.process.pid
        self.shell.wait_window(pid, lambda w: w["fullscreen"], what="the window full screen")
        self.shell.act_on_window(pid, "w.unmake_fullscreen()")
        window = self.shell.wait_window(pid, lambda w: not w["fullscreen"] and w["frame"][2] < 1000,
                                        what="the window out of full screen")
        # The described size, where the shell places a window it shows: inside the work area, not under
        # the top bar at 0,0.
        x, y, width, height = window["frame"]
        area_x, area_y, area_width, area_height = self.shell.work_area()
        self.assertEqual(width, 412)
        self.assertTrue(area_x <= x and x + width <= area_x + area_width, window)
        self.assertTrue(area_y <= y and y + height <= area_y + area_height, window)

    def prepare_with(self, state):
        program = self.prepare_program()
        program.state_file.parent.mkdir(parents=True)
        program.state_file.write_text(json.dumps(state))
        return program


class SecondStart(WaylandTest):
    def test_a_second_start_raises_the_window(self):
        program = self.launch()
        pid = program.process.pid
        self.shell.wait_window(pid)
        self.shell.activate(pid)
        # Another program's window takes the keyboard.
        other = subprocess.Popen(["/usr/bin/python3", "-c", OTHER_WINDOW], env={**self.shell.shell_env, **self.shell.env},
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        self.shell.wait_window(other.pid)
        self.shell.activate(other.pid)
        # Started as the shell's launcher starts a program: with a token of its own.
        token = self.shell.eval(
            f"global.create_app_launch_context(global.display.get_current_time_roundtrip(), -1).get_startup_notify_id("
            f"imports.gi.Shell.AppSystem.get_default().lookup_app('{ENTRY}').get_app_info(), [])")
        second = self.launch(home=program.home, extra_env={"XDG_ACTIVATION_TOKEN": token})
        self.assertEqual(second.wait(), 0)
        self.shell.wait_window(pid, lambda w: w["focused"], what="the first window raised")


if __name__ == "__main__":
    unittest.main()
