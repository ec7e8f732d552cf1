#!/bin/sh
# Start-up time and memory of the program against a bare WebKitGTK window opening the same page.
#
#   bench/startup_memory.sh [--rounds N] [--profile cold|warm] [--port P] [--build-dir DIR] [--nice N]
#                           [--detail] [--breakdown] [--wayland] [--json FILE]
#
# Builds the program for a fixture site on 127.0.0.1:P (its own build folder, no tests) and the bare
# window, then runs both in turn N times under Xvfb + openbox (--wayland: a headless GNOME Shell,
# where both are Wayland windows) and a private D-Bus session, and prints
# the figures of each run, the medians and the program/bare ratios (see bench/measure.py for how
# each figure is taken). Needs root: page frame numbers in /proc/PID/pagemap are hidden otherwise.
# --breakdown adds bare windows with one of the program's engine settings each, and one with all of
# them, to price each setting (sandbox, profile folders with the cookie database, the program's
# page scripts with its user agent and autoplay policy).
# The measured session runs at a raised priority (nice -10 unless --nice says otherwise) so that
# other work on the machine disturbs both sides less; it raises neither side against the other.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
rounds=10
profile=cold
port=28771
build_dir="$source_dir/build-bench"
detail=
niceness=-10
breakdown=
json=
wayland=

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --profile) profile=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --nice) niceness=$2; shift 2 ;;
    --detail) detail=--detail; shift ;;
    --breakdown) breakdown=1; shift ;;
    --json) json=$2; shift 2 ;;
    --wayland) wayland=--wayland; shift ;;
    *) echo "usage: $0 [--rounds N] [--profile cold|warm] [--port P] [--build-dir DIR] [--nice N] [--detail]" \
         "[--breakdown] [--wayland] [--json FILE]" >&2
       exit 2 ;;
  esac
done

# shellcheck source=bench/build.sh
. "$here/build.sh"

bare="'$build_dir/bench/bare_window'"
set -- "program='$build_dir/app/quenlo'"
if [ -n "$breakdown" ]; then
  user_agent=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["userAgent"])' \
    "$source_dir/app/config/window.json.in")
  scripts=
  for script in "$source_dir"/shell/scripts/*.js "$source_dir"/app/scripts/*.js; do
    scripts="$scripts --script '$script'"
  done
  set -- "$@" \
    "bare+all=$bare --sandbox --profile --cookies --autoplay --user-agent '$user_agent' $scripts {url}" \
    "bare+sandbox=$bare --sandbox {url}" \
    "bare+profile=$bare --profile --cookies {url}" \
    "bare+scripts=$bare --autoplay --user-agent '$user_agent' $scripts {url}"
fi
set -- "$@" "bare=$bare {url}"

# A runtime folder of its own: the accessibility bus that the session starts puts its socket there,
# where no other session on the machine can replace or remove it.
runtime_dir=$(mktemp -d /tmp/quenlo-bench-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir nice -n "$niceness" dbus-run-session -- \
  /usr/bin/python3 "$here/measure.py" --rounds "$rounds" --profile "$profile" --port "$port" $detail $wayland \
  ${json:+--json "$json"} "$@"
