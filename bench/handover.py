#!/usr/bin/env python3
"""How long a second start takes to hand over to the running program and end.

    dbus-run-session -- python3 bench/handover.py PROGRAM [--rounds N] [--port P]

Starts PROGRAM (a build for a fixture site on 127.0.0.1:P) under Xvfb + openbox, waits for its
window, then starts it again N times with the same home and prints each start's time to exit and
the median, in milliseconds."""

import argparse
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from harness import Display, Program, Site  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--port", type=int, default=int(os.environ.get("QUENLO_E2E_PORT", "28731")))
    args = parser.parse_args()
    with Display() as display, Site(args.port):
        first = Program(display, binary=args.program).start()
        try:
            first.wait_window()
            times = []
            for _ in range(args.rounds):
                second = Program(display, home=first.home, binary=args.program)
                started = time.monotonic()
                second.start()
                if second.wait(10) != 0:
                    raise SystemExit("a second start ended with a failure")
                times.append((time.monotonic() - started) * 1000)
            print("hand-over ms:", " ".join(f"{t:.0f}" for t in times))
            print(f"median {statistics.median(times):.0f} ms, max {max(times):.0f} ms")
            first.close()
        finally:
            first.cleanup()


if __name__ == "__main__":
    main()
