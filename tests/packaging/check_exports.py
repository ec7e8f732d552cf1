#!/usr/bin/env python3
"""Checks that a program offers none of its own symbols to the libraries it loads. A library that finds
a symbol of its own name in the program binds to the program's copy: the standard library's inline code
compiled with the program's flags would then run inside the web engine.

  check_exports.py PROGRAM

What may stand in the dynamic symbol table: the linker's markers and the library data that the program
holds as copies (copy relocations), both the libraries' and not the program's. Exits 0 when nothing
else is there; otherwise prints each symbol and exits 1.
"""
import subprocess
import sys

from checks import check, report

LINKER_MARKERS = {"__bss_start", "_edata", "_end", "_IO_stdin_used"}


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], capture_output=True, text=True, check=True).stdout


def exported(program):
    """Names of the defined global and weak symbols in the program's dynamic symbol table."""
    names = set()
    for line in readelf("--dyn-syms", program).splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) < 8 or not fields[0].endswith(":") or fields[6] == "UND":
            continue
        if fields[4] in ("GLOBAL", "WEAK", "UNIQUE"):
            names.add(fields[7])
    return names


def copied_data(program):
    """Names of the library data copied into the program at start (R_X86_64_COPY and its kin)."""
    names = set()
    for line in readelf("-r", program).splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[2].endswith("_COPY"):
            names.add(fields[4])
    return names


def main(program):
    own = exported(program) - copied_data(program) - LINKER_MARKERS
    for name in sorted(own):
        check(False, f"exports {name}")
    return report(f"symbols exported by {program}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
