#!/bin/sh
# Memory of the program against a bare WebKitGTK window kept open on a busy feed (see bench/soak.py).
#
#   bench/soak.sh [--minutes M] [--interval S] [--port P] [--build-dir DIR] [--nice N]
#                 [--feeds removing,keeping] [--media KINDS] [--build script|markup] [--bare-with NAME=OPTIONS]...
#                 [--no-program] [--logs DIR] [--json FILE]
#
# Builds both as bench/startup_memory.sh does, then runs every variant on every feed side by side
# for M minutes (20 by default; 120 for an all-day figure), sampling the USS and Pss of each process
# tree every minute, and prints each variant's slope over the last half and its last figure.
# --media and --build pick what the posts hold and how the page makes them (see soak.py), to find
# where the memory goes. --bare-with adds a bare window with some of its options (for instance
# "viewer=--cache-model viewer" or "limit=--memory-limit 300"), to try an engine setting on its own.
# The bare window keeps the engine's defaults: the soak shows what the program's settings change.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
minutes=20
interval=60
port=28771
build_dir="$source_dir/build-bench"
niceness=-10
feeds=removing,keeping
media=svg,data,url
build=script
program=1
logs=
json=
extra=

usage() {
  echo "usage: $0 [--minutes M] [--interval S] [--port P] [--build-dir DIR] [--nice N] [--feeds F,...]" \
       "[--media KINDS] [--build script|markup] [--bare-with NAME=OPTIONS]... [--no-program] [--logs DIR] [--json FILE]" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --nice) niceness=$2; shift 2 ;;
    --feeds) feeds=$2; shift 2 ;;
    --media) media=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --bare-with)
      case "$2" in *=*) ;; *) usage ;; esac
      extra="$extra
${2%%=*}=${2#*=}"
      shift 2 ;;
    --no-program) program=; shift ;;
    --logs) logs=$2; shift 2 ;;
    --json) json=$2; shift 2 ;;
    *) usage ;;
  esac
done

# shellcheck source=bench/build.sh
. "$here/build.sh"

bare="'$build_dir/bench/bare_window'"
set --
[ -n "$program" ] && set -- "program='$build_dir/app/quenlo'"
old_ifs=$IFS
IFS='
'
for variant in $extra; do
  set -- "$@" "bare+${variant%%=*}=$bare ${variant#*=} {url}"
done
IFS=$old_ifs
set -- "$@" "bare=$bare {url}"

runtime_dir=$(mktemp -d /tmp/quenlo-soak-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir nice -n "$niceness" dbus-run-session -- \
  python3 "$here/soak.py" --minutes "$minutes" --interval "$interval" --port "$port" --feeds "$feeds" \
  --media "$media" --build "$build" ${logs:+--logs "$logs"} ${json:+--json "$json"} "$@"
