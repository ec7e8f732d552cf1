#!/usr/bin/env python3
"""Checks the wings' order of the shell's platform layer: each file includes only files of its own wing
and of the wings below it, and no files include each other, however many steps round.

  check_wings.py GTK_DIR WING...

GTK_DIR is the folder that code includes as "gtk/"; the WINGs are its folders from the top down, "." for
the files directly in it. A file's wing is the first folder of its path under GTK_DIR. Exits 0 when every
check holds; otherwise prints each include against the order, each circle and each folder of no wing, and
exits 1.
"""
import os
import re
import sys

from checks import check, report

INCLUDE = re.compile(r'^\s*#\s*include\s*"gtk/([^"]+)"')
SOURCES = (".cpp", ".hpp", ".h", ".cc")


def wing_of(path):
    """The wing of a path under the folder ("view/web_view.cpp" -> "view", "window.cpp" -> ".")."""
    return path.split("/", 1)[0] if "/" in path else "."


def room_of(path):
    """A file and its header are one room."""
    return os.path.splitext(path)[0]


def shown(wing):
    return "the top" if wing == "." else f"{wing}/"


def includes(gtk_dir):
    """{file: [(line number, included path)]} for every source file under the folder."""
    found = {}
    for folder, _, files in os.walk(gtk_dir):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCES):
                continue
            path = os.path.relpath(os.path.join(folder, file_name), gtk_dir).replace(os.sep, "/")
            with open(os.path.join(folder, file_name), encoding="utf-8", errors="replace") as source:
                found[path] = [(number, match.group(1)) for number, line in enumerate(source, 1)
                               if (match := INCLUDE.match(line))]
    return found


def circles(edges):
    """Each circle of rooms once, as the list of rooms round it, the first again at its end."""
    found, done, on_path = [], set(), []

    def visit(room):
        on_path.append(room)
        for target in sorted(edges.get(room, ())):
            if target in on_path:
                circle = on_path[on_path.index(target):] + [target]
                if not any(set(circle) == set(known) for known in found):
                    found.append(circle)
            elif target not in done:
                visit(target)
        on_path.pop()
        done.add(room)

    for room in sorted(edges):
        if room not in done:
            visit(room)
    return found


def main(gtk_dir, wings):
    rank = {wing: index for index, wing in enumerate(wings)}
    found = includes(gtk_dir)
    edges = {}
    for path, lines in sorted(found.items()):
        wing = wing_of(path)
        if not check(wing in rank, f"{path}: the folder {wing}/ has no place in the wings' order"):
            continue
        for number, target in lines:
            target_wing = wing_of(target)
            if target_wing not in rank:
                continue  # reported with the file itself, or no file of ours
            check(rank[target_wing] >= rank[wing],
                  f"{path}:{number} includes gtk/{target}: {shown(target_wing)} is above {shown(wing)}")
            if room_of(target) != room_of(path):
                edges.setdefault(room_of(path), set()).add(room_of(target))
    for circle in circles(edges):
        check(False, "files include each other: " + " -> ".join(circle))
    check(bool(found), f"no source file found under {gtk_dir}")
    order = " > ".join(shown(wing) for wing in wings)
    return report(f"the wings of {gtk_dir} ({order})")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
