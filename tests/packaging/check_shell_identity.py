#!/usr/bin/env python3
"""Checks that the shell names no program: the program's name, launcher, sizes and words reach it from
the program's configuration, so the shell serves any program built on it.

  check_shell_identity.py NAME SHELL_DIR

Exits 0 when no file under SHELL_DIR holds NAME in any letter case; otherwise prints each line that
does and exits 1.
"""
import os
import sys

from checks import check, report


def main(name, shell_dir):
    needle = name.lower()
    for folder, _, files in os.walk(shell_dir):
        for file_name in sorted(files):
            path = os.path.join(folder, file_name)
            check(needle not in file_name.lower(), f"{path}: the file name holds {name}")
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    check(needle not in line.lower(), f"{path}:{number}: {line.strip()}")
    return report(f"the shell under {shell_dir}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
