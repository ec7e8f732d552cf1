"""What the program makes of the state file's folder at start: leftovers of a writer that was
killed, and a file that it cannot read."""

import fcntl
import json
import os
import subprocess
import time
import unittest
from pathlib import Path

from harness import ProgramTest, WindowGeometry
from window_state import recorded, saved, store_text

AN_HOUR = 3600


def started_at(pid):
    """When the process `pid` started, in seconds since the epoch."""
    ticks = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19])
    boot = next(int(line.split()[1]) for line in Path("/proc/stat").read_text().splitlines()
                if line.startswith("btime "))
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
            f".app_data.json.tmp-{gone}-3": now - 5,  # a writer killed seconds ago: its lock went with it
            f".app_data.json.tmp-{gone}-4": now - AN_HOUR,  # a writer at work that this process cannot see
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
        # Its writer's lock, as the program's writer holds it until the rename.
        held = open(folder / f".app_data.json.tmp-{gone}-4", "rb")
        self.addCleanup(held.close)
        fcntl.flock(held, fcntl.LOCK_EX)

        self.start_program(program)
        window = program.wait_window()
        self.settled(program, window)
        removed = {f".app_data.json.tmp-{gone}-1", f".app_data.json.tmp-{gone}-2", f".app_data.json.tmp-{gone}-3"}
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         sorted({"app_data.json", *written} - removed))
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.own_messages(), [])


class UnreadableFile(StateFileTest):
    def test_a_file_that_does_not_load_is_kept_beside_the_new_one(self):
        program = self.prepared()
        # One byte that is not UTF-8, in a member of some other program, spoils the whole file.
        damaged = (b'{"window_fullscreen": {"fullscreen": false}, "window_size": {"height": 550, '
                   b'"width": 700}, "other": "caf\xe9"}')
        program.state_file.write_bytes(damaged)
        kept = program.state_file.with_name("app_data.json.unreadable")
        kept.write_bytes(b"an older unreadable file")

        self.start_program(program)
        window = program.wait_window()
        geometry = self.settled(program, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628), "the file was not read")
        text = program.state_file.read_text(encoding="utf-8")
        self.assertEqual(json.loads(text), recorded(geometry))
        self.assertEqual(text, store_text(json.loads(text)))
        self.assertEqual(kept.read_bytes(), damaged)
        self.assertEqual(program.close(), 0)
        lines = program.own_messages()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(f'"{kept}"', lines[0])

        # The new file loads: nothing more to keep or to say, and the kept one stays.
        second = self.start_program(self.prepare_program(home=program.home))
        self.settled(second, second.wait_window())
        self.assertEqual(second.close(), 0)
        self.assertEqual(second.own_messages(), [])
        self.assertEqual(kept.read_bytes(), damaged)


if __name__ == "__main__":
    unittest.main()
