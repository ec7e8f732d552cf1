"""What the program makes of the state file's folder at start: leftovers of a writer that was
killed."""

import os
import subprocess
import time
import unittest

from harness import ProgramTest, WindowGeometry, wait_for
from test_geometry import recorded, saved

AN_HOUR = 3600


def started_at(pid):
    """When the process `pid` started, in seconds since the epoch."""
    ticks = int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[19])
    boot = next(int(line.split()[1]) for line in open("/proc/stat") if line.startswith("btime "))
    return boot + ticks / os.sysconf("SC_CLK_TCK")


def ended_process():
    """The id of a process that has ended."""
    process = subprocess.Popen(["true"])
    process.wait()
    return process.pid


class StateFileTest(ProgramTest):
    def prepared(self):
        program = self.prepare_program()
        program.state_file.parent.mkdir(parents=True)
        return program

    def settled(self, program, window):
        """Waits until the file records the window as the X server shows it; returns that geometry."""
        return WindowGeometry.wait(self.display, window, lambda g: saved(program) == recorded(g),
                                   what="the state file to record the window")


class Leftovers(StateFileTest):
    def test_a_dead_writers_temporary_files_go_at_start_and_a_running_writers_stay(self):
        program = self.prepared()
        folder = program.state_file.parent
        gone = ended_process()
        writer = subprocess.Popen(["sleep", "300"])  # a second instance, in the middle of a write
        self.addCleanup(writer.wait)
        self.addCleanup(writer.kill)
        now = time.time()
        written = {  # name: when it was last written
            f".app_data.json.tmp-{gone}-1": now - AN_HOUR,
            f".app_data.json.tmp-{gone}-2": now - 3 * AN_HOUR,
            f".app_data.json.tmp-{writer.pid}-1": now,
            f".other.json.tmp-{gone}-1": now - AN_HOUR,  # another store's
            f"app_data.json.tmp-{gone}-1": now - AN_HOUR,  # not a name the program gives
        }
        # A writer stuck for minutes is still a writer: the first process has run since the machine
        # started, long enough on any machine that builds the program first.
        stuck_since = started_at(1) + 5
        if now - stuck_since > 120:
            written[".app_data.json.tmp-1-1"] = stuck_since
        for name, when in written.items():
            (folder / name).write_text('{"window_size": {"width": 7')
            os.utime(folder / name, (when, when))

        self.start_program(program)
        window = program.wait_window()
        self.settled(program, window)
        removed = {f".app_data.json.tmp-{gone}-1", f".app_data.json.tmp-{gone}-2"}
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         sorted({"app_data.json", *written} - removed))
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.stderr, b"")


if __name__ == "__main__":
    unittest.main()
