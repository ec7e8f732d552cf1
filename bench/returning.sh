#!/bin/sh
# Returning to a page and scrolling back through it, in the program against Chromium's app mode and
# a bare WebKitGTK window (see bench/returning.py): what a memory setting that releases caches costs
# when the user comes back.
#
#   bench/returning.sh [--rounds N] [--away S] [--pictures N] [--port P] [--build-dir DIR]
#                      [--bare-with NAME=OPTIONS]... [--no-program] [--no-bare] [--no-chromium]
#
# Builds the program and the bare window as bench/startup_memory.sh does. --bare-with adds a bare
# window with some of its options (for instance "limit=--memory-limit 300"), to price an engine
# setting on its own. Beside it: bench/idle_pictures.sh (300 pictures, idle minutes, the way back
# through them) and bench/back_after.sh (Back to a heavy page after a minute away).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
runtime_dir=$(mktemp -d /tmp/quenlo-returning-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir dbus-run-session -- python3 "$here/returning.py" "$@"
