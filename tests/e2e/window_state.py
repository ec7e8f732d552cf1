"""What the state file records of the main window, and the base of the tests that start the program
with a state file and compare its record with what the X server shows."""

import json

from harness import ProgramTest, WindowGeometry


def saved(program):
    """The state file's record, or None while it is missing or not JSON."""
    try:
        return json.loads(program.state_file.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return None


def recorded(geometry, fullscreen=False):
    """The three entries that say what the X server says about the window."""
    return {"window_fullscreen": {"fullscreen": fullscreen},
            "window_size": {"height": geometry.height, "width": geometry.width},
            "window_position": {"x": geometry.x, "y": geometry.y}}


def store_text(record):
    """The file's text form for `record`: two-space indentation, members of nested objects in
    key order, top-level members in the order given, no line feed at the end."""
    def sort_nested(value):
        if isinstance(value, dict):
            return {key: sort_nested(value[key]) for key in sorted(value)}
        if isinstance(value, list):
            return [sort_nested(item) for item in value]
        return value
    return json.dumps({key: sort_nested(value) for key, value in record.items()}, indent=2, ensure_ascii=False)


class GeometryTest(ProgramTest):
    def launch_with_state(self, text, **kwargs):
        """Starts the program with `text` as its state file."""
        program = self.prepare_program(**kwargs)
        program.state_file.parent.mkdir(parents=True)
        program.state_file.write_text(text, encoding="utf-8")
        return self.start_program(program)

    def settled(self, program, window, fullscreen=False):
        """Waits until the file records what the X server shows; returns that geometry."""
        def matches(geometry):
            record = saved(program) or {}
            expected = recorded(geometry, fullscreen)
            if geometry.x < 1 or geometry.y < 1:  # such a position is not recorded
                del expected["window_position"]
            return all(record.get(k) == v for k, v in expected.items())
        return WindowGeometry.wait(self.display, window, matches,
                                   what="the state file to record the window as the X server shows it")

    def assert_store_text(self, program):
        text = program.state_file.read_text(encoding="utf-8")
        record = json.loads(text)
        self.assertEqual(text, store_text(record))
        return record

    def screen(self):
        return tuple(int(v) for v in self.display_size.split("x"))

    def assert_centered(self, geometry):
        """The frame's middle is the screen's, give or take the frame's own borders: a window
        centered before it is first shown cannot know how large its frame will be."""
        width, height = self.screen()
        left, right, top, bottom = geometry.frame_extents
        x, y, frame_width, frame_height = geometry.frame_rect
        self.assertLessEqual(abs(2 * x + frame_width - width), left + right + 1, f"{geometry} is not centered")
        self.assertLessEqual(abs(2 * y + frame_height - height), top + bottom + 1, f"{geometry} is not centered")

    def wait_geometry(self, window, expected):
        """Waits until the X server shows the window as (width, height, x, y); returns that geometry."""
        return WindowGeometry.wait(self.display, window, lambda g: (g.width, g.height, g.x, g.y) == expected,
                                   what=f"the window at {expected}")
