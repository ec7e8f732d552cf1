#!/bin/sh
# A page of 300 posts with pictures scrolled through, left idle and scrolled back, in the program,
# Chromium's app mode and a bare WebKitGTK window side by side (see bench/idle_pictures.py): the
# memory after the pass and after the idle minutes, the frames of the way back, the pictures fetched
# again.
#
#   bench/idle_pictures.sh [--posts N] [--size WxH] [--idle S] [--step PX] [--decode-all] [--port P] [--build-dir DIR]
#                          [--nice N] [--bare-with NAME=OPTIONS]... [--no-program] [--no-bare] [--no-chromium]
#                          [--json FILE]
#
# Builds the program and the bare window as bench/startup_memory.sh does; 10 idle minutes by default.
# Needs root (the own figure reads pagemap).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
runtime_dir=$(mktemp -d /tmp/quenlo-idle-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir dbus-run-session -- python3 "$here/idle_pictures.py" "$@"
