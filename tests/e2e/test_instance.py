"""One running copy per user: a second start brings the running window forward and ends."""

import time

from harness import ProgramTest, state_atoms, wait_for


class SecondStart(ProgramTest):
    def managed_windows(self):
        return [line.split()[0] for line in self.display.x("wmctrl", "-lp").splitlines()]

    def test_second_start_raises_the_minimized_window_and_ends_at_once(self):
        first = self.launch()
        window = first.wait_window()
        self.site.report("loaded")
        self.display.x("xdotool", "windowminimize", "--sync", window)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in state_atoms(self.display, window), what="a minimized window")

        second = self.prepare_program(home=first.home)
        started = time.monotonic()
        second.start()
        self.assertEqual(second.wait(timeout=5), 0)
        self.assertLess(time.monotonic() - started, 1.0, "the hand-over took too long")
        self.assertEqual((second.stdout, second.stderr), (b"", b""))

        wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in state_atoms(self.display, window),
                 what="the window to come back from the task bar")
        self.display.wait_active(window, what="the window to take the focus")
        self.assertEqual(len(self.managed_windows()), 1)
        # The first program still runs and is the one that saves: closing it writes the file.
        self.assertIsNone(first.process.poll())
        self.assertEqual(first.close(), 0)
        self.assertTrue(first.state_file.exists())

    def test_second_start_touches_no_file(self):
        first = self.launch()
        first.wait_window()
        # A second copy with folders of its own shows that it creates nothing before handing over.
        second = self.prepare_program()
        second.runtime_dir()
        second.start()
        self.assertEqual(second.wait(timeout=5), 0)
        self.assertEqual(sorted(p.name for p in second.home.iterdir()), ["runtime"])
        self.assertEqual(list((second.home / "runtime").iterdir()), [])
        self.assertEqual(len(self.managed_windows()), 1)


class WithoutSessionBus(ProgramTest):
    def test_the_program_runs_as_usual_and_ends_with_status_zero(self):
        # An empty address: GLib reaches no bus and starts none. (The engine's helper processes
        # then warn about their accessibility bus; that is theirs, not the program's.)
        program = self.launch(extra_env={"DBUS_SESSION_BUS_ADDRESS": ""})
        program.wait_window()
        self.site.report("loaded")
        self.assertEqual(program.close(), 0)
        self.assertTrue(program.state_file.exists())


if __name__ == "__main__":
    import unittest
    unittest.main()
