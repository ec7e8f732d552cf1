#!/bin/sh
# Back to a heavy page after a minute away, in the program, Chromium's app mode and a bare WebKitGTK
# window side by side (see bench/back_after.py): whether the typed text and the scroll position come
# back from the back-forward cache, or the page loads again.
#
#   bench/back_after.sh [--rounds N] [--away S] [--hold MB] [--port P] [--build-dir DIR] [--nice N]
#                       [--bare-with NAME=OPTIONS]... [--no-program] [--no-bare] [--no-chromium] [--json FILE]
#
# Builds the program and the bare window as bench/startup_memory.sh does; 65 s away by default
# (--away 5 for the short stay that keeps the cache). Needs root (the own figure reads pagemap).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
runtime_dir=$(mktemp -d /tmp/quenlo-back-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir dbus-run-session -- python3 "$here/back_after.py" "$@"
