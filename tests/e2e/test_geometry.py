"""Where the main window was left is where it comes back: what the state file records while the
window is resized, moved or made full screen, and what the next start makes of the file."""

import json
import os
import re
import subprocess
import threading
import time
import unittest

from harness import WindowGeometry, state_atoms, wait_for
from window_state import GeometryTest, recorded, saved

# A change is written 100 ms after the last one; the rest is room for a busy machine.
SAVED_WITHIN = 0.5


def frame_of(display, window):
    """The window manager's frame around `window`: its ancestor that is a child of the root."""
    current = hex(int(window))
    while True:
        tree = display.x("xwininfo", "-id", current, "-tree")
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        if parent == root:
            return int(current, 16)
        current = hex(parent)


class FileWatch:
    """Every write of a file, seen by polling its identity every 5 ms. Each write replaces the file,
    so it shows as a new inode, change time or modification time."""

    def __init__(self, path):
        self.path = path
        self.versions = []  # (monotonic time, text)
        self._last = self._identity()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._poll, daemon=True)
        self._thread.start()

    def _identity(self):
        try:
            st = os.stat(self.path)
        except FileNotFoundError:
            return None
        return (st.st_ino, st.st_mtime_ns, st.st_ctime_ns, st.st_size)

    def _poll(self):
        while not self._stop.is_set():
            identity = self._identity()
            if identity is not None and identity != self._last:
                self._last = identity
                try:
                    self.versions.append((time.monotonic(), self.path.read_text(encoding="utf-8")))
                except OSError:
                    self.versions.append((time.monotonic(), None))
            time.sleep(0.005)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.versions


class TopLevelWatch:
    """What the X server tells the root window about its children (windows created, configured,
    mapped), from before the program starts: the window manager's frame is such a child, so this
    shows where and how large the program's window is at the moment it first becomes visible."""

    PATTERNS = {
        "CreateNotify": re.compile(r"parent 0x[0-9a-f]+, window (0x[0-9a-f]+), \((-?\d+),(-?\d+)\), "
                                   r"width (\d+), height (\d+)"),
        "ConfigureNotify": re.compile(r"event 0x[0-9a-f]+, window (0x[0-9a-f]+), \((-?\d+),(-?\d+)\), "
                                      r"width (\d+), height (\d+)"),
        "MapNotify": re.compile(r"event 0x[0-9a-f]+, window (0x[0-9a-f]+)"),
        "UnmapNotify": re.compile(r"event 0x[0-9a-f]+, window (0x[0-9a-f]+)"),
    }

    def __init__(self, display):
        self.lines = []
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"],
            env=display.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

        def listening():
            display.x("xprop", "-root", "-f", "_QUENLO_TEST_PING", "8s", "-set", "_QUENLO_TEST_PING", "1")
            return "_QUENLO_TEST_PING" in "".join(self.lines)
        wait_for(listening, interval=0.1, what="xev to listen on the root window")

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line)

    def close(self):
        self.process.terminate()
        self.process.wait(5)
        self.reader.join(5)
        self.process.stdout.close()

    def events(self):
        """(kind, window id, (x, y, width, height) or None) in the order the X server sent them."""
        found = []
        for block in re.split(r"\n(?=\w+ event, serial)", "".join(self.lines)):
            kind = block.split(" ", 1)[0]
            match = self.PATTERNS.get(kind) and self.PATTERNS[kind].search(block)
            if match:
                rect = tuple(int(v) for v in match.groups()[1:]) or None
                found.append((kind, int(match.group(1), 16), rect))
        return found

    def created_size(self, window):
        for kind, wid, rect in self.events():
            if kind == "CreateNotify" and wid == window:
                return rect[2:]
        return None

    def while_mapped(self, frame):
        """How often `frame` was mapped, and every rectangle it had while it was mapped."""
        maps, rect, mapped, seen = 0, None, False, []
        for kind, wid, new_rect in self.events():
            if wid != frame:
                continue
            if kind in ("CreateNotify", "ConfigureNotify"):
                rect = new_rect
            elif kind == "MapNotify":
                maps += 1
                mapped = True
            elif kind == "UnmapNotify":
                mapped = False
            if mapped and rect not in seen:
                seen.append(rect)
        return maps, seen


class Recording(GeometryTest):
    def test_first_appearance_is_recorded_and_kept_by_a_run_without_changes(self):
        program = self.launch()
        window = program.wait_window()
        geometry = self.settled(program, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628))
        self.assertEqual(self.assert_store_text(program), recorded(geometry))
        self.assertEqual(program.close(), 0)
        self.assertEqual(self.assert_store_text(program), recorded(geometry))

    def test_resize_and_move_are_written_soon_after_in_the_file_text_form(self):
        program = self.launch()
        window = program.wait_window()
        self.settled(program, window)
        self.display.x("xdotool", "windowsize", "--sync", window, "643", "487")
        self.display.x("xdotool", "windowmove", "--sync", window, "301", "203")
        geometry = WindowGeometry(self.display, window)
        self.assertEqual((geometry.width, geometry.height, geometry.x, geometry.y), (643, 487, 301, 203))
        wait_for(lambda: saved(program) == recorded(geometry), timeout=SAVED_WITHIN,
                 what=f"{geometry} in the state file within {SAVED_WITHIN} s")
        self.assert_store_text(program)

    def test_a_drag_is_written_once_after_it_ends(self):
        program = self.launch()
        window = program.wait_window()
        self.settled(program, window)

        def window_manager_drag():
            steps = []
            for i in range(200):
                steps += ["windowmove", window, str(100 + 3 * i), str(80 + 2 * i)]
                if i % 2:
                    steps += ["windowsize", window, str(450 + i), str(350 + i)]
                steps += ["sleep", "0.005"]
            self.display.x("xdotool", *steps)
            return (649, 549, 697, 478)

        def pointer_drag():
            # Grab the frame's bottom-right corner and resize with the mouse, as a person would.
            geometry = WindowGeometry(self.display, window)
            x, y, frame_width, frame_height = geometry.frame_rect
            grab_x, grab_y = x + frame_width - 2, y + frame_height - 2
            way = 1 if geometry.width < 600 else -1  # grow, or shrink back
            steps = ["mousemove", str(grab_x), str(grab_y), "mousedown", "1"]
            for i in range(1, 61):
                steps += ["mousemove", str(grab_x + way * 4 * i), str(grab_y + way * 3 * i), "sleep", "0.01"]
            self.display.x("xdotool", *steps, "mouseup", "1")
            return (geometry.width + way * 240, geometry.height + way * 180, geometry.x, geometry.y)

        # A pause of 100 ms in the middle of a drag rightly causes a write of its own, and two busy
        # cores can make one: a drag counts when it caused exactly one write, within a few tries.
        drags = (("window manager requests", window_manager_drag), ("pointer on the frame corner", pointer_drag))
        for name, drag in drags:
            with self.subTest(drag=name):
                writes_per_try = []
                for _ in range(3):
                    watch = FileWatch(program.state_file)
                    try:
                        geometry = self.wait_geometry(window, drag())
                        wait_for(lambda: saved(program) == recorded(geometry), what="the drag's end in the file")
                        time.sleep(4 * SAVED_WITHIN)  # room for a stray late write to show
                    finally:
                        versions = watch.stop()
                    self.assertEqual([json.loads(text) for _, text in versions][-1:], [recorded(geometry)])
                    writes_per_try.append(len(versions))
                    if len(versions) == 1:
                        break
                self.assertEqual(writes_per_try[-1], 1, f"writes per drag: {writes_per_try}")

    def test_a_change_right_before_closing_is_saved(self):
        program = self.launch()
        window = program.wait_window()
        self.settled(program, window)
        self.display.x("xdotool", "windowsize", "--sync", window, "555", "444")
        self.assertEqual(program.close(), 0)
        self.assertEqual(self.assert_store_text(program)["window_size"], {"height": 444, "width": 555})


class LargeScreen(GeometryTest):
    """A screen larger than the window's 1920x1080 size limit, which must not hold in full screen."""

    display_size = "2560x1600"

    def test_full_screen_is_recorded_with_the_monitor_size_and_undone(self):
        program = self.launch()
        window = program.wait_window()
        before = self.settled(program, window)

        self.display.x("wmctrl", "-i", "-r", window, "-b", "add,fullscreen")
        self.wait_geometry(window, (*self.screen(), 0, 0))
        self.assertIn("FULLSCREEN", state_atoms(self.display, window))
        self.settled(program, window, fullscreen=True)
        record = self.assert_store_text(program)
        position = record.pop("window_position")
        self.assertEqual(record, {"window_fullscreen": {"fullscreen": True},
                                  "window_size": {"height": 1600, "width": 2560}})
        # The position from before stays, give or take the frame's own borders: a position read while
        # the window manager takes the frame away can see that change half done.
        left, right, top, bottom = before.frame_extents
        self.assertLessEqual(abs(position["x"] - before.x), left + right, (position, before))
        self.assertLessEqual(abs(position["y"] - before.y), top + bottom, (position, before))

        self.display.x("wmctrl", "-i", "-r", window, "-b", "remove,fullscreen")
        wait_for(lambda: "FULLSCREEN" not in state_atoms(self.display, window), what="full screen to end")
        after = self.settled(program, window)
        self.assertEqual(after.frame_rect, before.frame_rect)

    def test_full_screen_comes_back_after_a_restart(self):
        first = self.launch()
        window = first.wait_window()
        self.settled(first, window)
        self.display.x("wmctrl", "-i", "-r", window, "-b", "add,fullscreen")
        self.wait_geometry(window, (*self.screen(), 0, 0))
        self.settled(first, window, fullscreen=True)
        self.assertEqual(first.close(), 0)

        watch = TopLevelWatch(self.display)
        self.addCleanup(watch.close)
        second = self.launch(home=first.home)
        window = second.wait_window()
        geometry = self.settled(second, window, fullscreen=True)
        self.assertIn("FULLSCREEN", state_atoms(self.display, window))
        self.assertEqual((geometry.width, geometry.height, geometry.x, geometry.y), (*self.screen(), 0, 0))
        self.assertEqual(watch.while_mapped(frame_of(self.display, window)), (1, [(0, 0, *self.screen())]))

    def test_a_maximized_window_fills_the_screen_and_comes_back_maximized(self):
        first = self.launch()
        window = first.wait_window()
        normal = self.settled(first, window)
        self.display.x("wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz")
        wait_for(lambda: "MAXIMIZED_HORZ" in state_atoms(self.display, window), what="the window to maximize")
        # No maximum size holds a maximized window back from the screen's edges.
        maximized = WindowGeometry.wait(self.display, window, lambda g: g.frame_size == self.screen(),
                                        what="the window to fill the screen")
        self.assertEqual(first.close(), 0)
        self.assertEqual(saved(first)["window_maximized"], {"maximized": True})

        second = self.launch(home=first.home)
        window = second.wait_window()
        wait_for(lambda: "MAXIMIZED_HORZ" in state_atoms(self.display, window), what="the window to come back maximized")
        geometry = WindowGeometry.wait(self.display, window, lambda g: g.frame_size == self.screen(),
                                       what="the window to fill the screen again")
        self.assertEqual((geometry.width, geometry.height), (maximized.width, maximized.height))
        # The size to come back to is the one from before the maximize, on either start.
        self.assertEqual(saved(second)["window_size"], {"width": normal.width, "height": normal.height})
        self.display.x("wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz")
        WindowGeometry.wait(self.display, window, lambda g: (g.width, g.height) == (normal.width, normal.height),
                            what="the window back at its size from before the maximize")


class Restoring(GeometryTest):
    def assert_first_seen_as(self, watch, window, geometry):
        """The window became visible once, already at `geometry`, and stayed there."""
        frame = frame_of(self.display, window)
        self.assertEqual(watch.while_mapped(frame), (1, [geometry.frame_rect]))

    def test_a_restart_puts_the_window_back_exactly(self):
        first = self.launch()
        window = first.wait_window()
        self.settled(first, window)
        self.display.x("xdotool", "windowsize", "--sync", window, "643", "487")
        self.display.x("xdotool", "windowmove", "--sync", window, "301", "203")
        left = self.settled(first, window)
        self.assertEqual(first.close(), 0)

        watch = TopLevelWatch(self.display)
        self.addCleanup(watch.close)
        second = self.launch(home=first.home)
        window = second.wait_window()
        geometry = self.settled(second, window)
        self.assertEqual((geometry.width, geometry.height, geometry.x, geometry.y), (643, 487, 301, 203))
        self.assertEqual(geometry.frame_rect, left.frame_rect)
        self.assertEqual(watch.created_size(int(window)), (643, 487))
        self.assert_first_seen_as(watch, window, geometry)

    def test_each_saved_state_is_applied_before_the_window_first_appears(self):
        size = '"window_size": {"height": 550, "width": 700}'
        cases = (
            # name, file, (width, height), where: (x, y) | "centered" | "elsewhere" (not the stored place)
            ("size and position", '{"window_fullscreen": {"fullscreen": false}, %s, '
             '"window_position": {"x": 345, "y": 123}}' % size, (700, 550), (345, 123)),
            ("no size and no position", '{"window_fullscreen": {"fullscreen": false}}', (800, 600), "centered"),
            ("position (0, 0)", '{"window_fullscreen": {"fullscreen": false}, %s, '
             '"window_position": {"x": 0, "y": 0}}' % size, (700, 550), "centered"),
            ("position 0.4 is not 0", '{"window_fullscreen": {"fullscreen": false}, %s, '
             '"window_position": {"x": 0.4, "y": 0}}' % size, (700, 550), (0, 0)),
            ("fractions round half away from zero", '{"window_fullscreen": {"fullscreen": false}, '
             '"window_size": {"height": 600.4, "width": 640.5}, "window_position": {"x": 99.5, "y": 88.49}}',
             (641, 600), (100, 88)),
            ("position on a monitor that is gone", '{"window_fullscreen": {"fullscreen": false}, %s, '
             '"window_position": {"x": 2900, "y": 1500}}' % size, (700, 550), "centered"),
            ("position left of the screen", '{"window_fullscreen": {"fullscreen": false}, %s, '
             '"window_position": {"x": -1900, "y": 200}}' % size, (700, 550), "centered"),
            ("full screen", '{"window_fullscreen": {"fullscreen": true}, %s, '
             '"window_position": {"x": 345, "y": 123}}' % size, (1920, 1080), (0, 0)),
            ("no full-screen entry", '{%s, "window_position": {"x": 345, "y": 123}}' % size,
             (412, 628), "elsewhere"),
        )
        for name, text, (width, height), where in cases:
            with self.subTest(name):
                watch = TopLevelWatch(self.display)
                program = self.launch_with_state(text)
                try:
                    window = program.wait_window()
                    fullscreen = name == "full screen"
                    geometry = self.settled(program, window, fullscreen=fullscreen)
                    self.assertEqual((geometry.width, geometry.height), (width, height))
                    self.assertEqual("FULLSCREEN" in state_atoms(self.display, window), fullscreen)
                    if where == "centered":
                        self.assert_centered(geometry)
                    elif where == "elsewhere":
                        self.assertNotEqual((geometry.x, geometry.y), (345, 123))
                    else:
                        self.assertEqual((geometry.x, geometry.y), where)
                    if not fullscreen:
                        self.assertEqual(watch.created_size(int(window)), (width, height))
                    self.assert_first_seen_as(watch, window, geometry)
                finally:
                    watch.close()
                    program.cleanup()

    def test_device_pixels_under_a_scale_factor_of_two(self):
        # GDK_SCALE=2: the window is 500x400 logical pixels, which the X server shows as 1000x800.
        watch = TopLevelWatch(self.display)
        self.addCleanup(watch.close)
        program = self.launch_with_state(
            '{"window_fullscreen": {"fullscreen": false}, "window_size": {"height": 800, "width": 1000}, '
            '"window_position": {"x": 300, "y": 200}}', extra_env={"GDK_SCALE": "2"})
        window = program.wait_window()
        geometry = self.settled(program, window)
        self.assertEqual((geometry.width, geometry.height, geometry.x, geometry.y), (1000, 800, 300, 200))
        self.assert_first_seen_as(watch, window, geometry)

        # Even values only: an odd device pixel has no logical pixel of its own.
        self.display.x("xdotool", "windowsize", "--sync", window, "1200", "900")
        self.display.x("xdotool", "windowmove", "--sync", window, "500", "110")
        geometry = self.settled(program, window)
        self.assertEqual((geometry.width, geometry.height, geometry.x, geometry.y), (1200, 900, 500, 110))


class DamagedFiles(GeometryTest):
    def test_a_file_that_cannot_be_used_is_replaced_by_the_first_write(self):
        cases = (
            # name, file, size the window first shows at
            ("an array", "[]", (412, 628)),
            ("invalid JSON", "{oops", (412, 628)),
            ("an object with text after it", '{"window_fullscreen": {"fullscreen": false}} x', (412, 628)),
            ("full screen that is not a boolean",
             '{"window_fullscreen": {"fullscreen": "no"}, "window_size": {"height": 550, "width": 700}}',
             (412, 628)),
            ("size and position of another shape",
             '{"window_fullscreen": {"fullscreen": false}, "window_size": [700, 550], '
             '"window_position": {"x": "345", "y": 123}}', (800, 600)),
            ("null entries", '{"window_fullscreen": null, "window_size": null, "window_position": null}',
             (412, 628)),
        )
        for name, text, size in cases:
            with self.subTest(name):
                program = self.launch_with_state(text)
                try:
                    window = program.wait_window()
                    geometry = self.settled(program, window)
                    self.assertEqual((geometry.width, geometry.height), size)
                    self.assertEqual(self.assert_store_text(program), recorded(geometry))
                    self.assertIsNone(program.process.poll())
                finally:
                    program.cleanup()

    def test_members_the_program_does_not_use_survive_every_write(self):
        others = {"theme": {"z": [1, 2.5, "x", {"b": True, "a": None}], "a": "\u00e9t\u00e9 \"quoted\""},
                  "zoom": -3}
        program = self.launch_with_state(json.dumps({
            "theme": others["theme"], "window_fullscreen": {"fullscreen": False},
            "window_size": {"height": 550, "width": 700}, "zoom": -3}))
        window = program.wait_window()
        self.settled(program, window)
        self.display.x("xdotool", "windowsize", "--sync", window, "600", "500")
        self.settled(program, window)
        self.assertEqual(program.close(), 0)
        record = self.assert_store_text(program)
        self.assertEqual({key: record[key] for key in others}, others)
        self.assertEqual(record["window_size"], {"height": 500, "width": 600})


if __name__ == "__main__":
    unittest.main()
