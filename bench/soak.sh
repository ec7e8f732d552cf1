#!/bin/sh
# Memory of the program, Chromium's app mode and a bare WebKitGTK window kept open on a busy feed,
# side by side in one run (see bench/soak.py; windows_under_test.py says how USS and "own" count).
#
#   bench/soak.sh [--minutes M] [--interval S] [--windows N] [--port P] [--build-dir DIR] [--nice N]
#                 [--feeds removing,keeping] [--media KINDS] [--build script|markup] [--bare-with NAME=OPTIONS]...
#                 [--no-program] [--no-bare] [--no-chromium] [--logs DIR] [--json FILE]
#
# Builds the program and the bare window as bench/startup_memory.sh does, then runs N windows (1 by
# default) of every variant on every feed side by side for M minutes (20 by default; 40 or 120 for
# an all-day figure), sampling the USS and own memory of each process tree every minute, and prints
# each window's figure at the half and the end and its slope over the last half.
# --media and --build pick what the posts hold and how the page makes them (see soak.py), to find
# where the memory goes. --bare-with adds a bare window with some of its options (for instance
# "viewer=--cache-model viewer" or "limit=--memory-limit 300"), to try an engine setting on its own.
# The bare window keeps the engine's defaults: the soak shows what the program's settings change.
# USS leaves out what two processes of a tree share, as Chromium's zygote does with the renderers it
# forks; "own" counts each page the tree made for itself once, the zygote's shared ones included,
# and no file pages (windows_under_test.py gives the details): the fairer figure across engines.
# Chromium (./scripts/setup-debian.sh --with-bench) runs in a private profile with a fresh home;
# it is left out with a notice when it is not installed. Needs root (the own figure reads pagemap).
# Runs at nice -10 unless --nice says otherwise.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
runtime_dir=$(mktemp -d /tmp/quenlo-soak-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir dbus-run-session -- python3 "$here/soak.py" --nice -10 "$@"
