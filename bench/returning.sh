#!/bin/sh
# Returning to a page and scrolling back through it, in the program against a bare WebKitGTK window
# (see bench/returning.py): what a memory setting that releases caches costs when the user comes back.
#
#   bench/returning.sh [--rounds N] [--away S] [--pictures N] [--port P] [--build-dir DIR] [--bare-with NAME=OPTIONS]...
#
# Builds both as bench/startup_memory.sh does. --bare-with adds a bare window with some of its
# options (for instance "limit=--memory-limit 300"), to price an engine setting on its own.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
rounds=6
away=35
pictures=300
port=28771
build_dir="$source_dir/build-bench"
extra=

usage() {
  echo "usage: $0 [--rounds N] [--away S] [--pictures N] [--port P] [--build-dir DIR] [--bare-with NAME=OPTIONS]..." >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --away) away=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --bare-with)
      case "$2" in *=*) ;; *) usage ;; esac
      extra="$extra
${2%%=*}=${2#*=}"
      shift 2 ;;
    *) usage ;;
  esac
done

# shellcheck source=bench/build.sh
. "$here/build.sh"

bare="'$build_dir/bench/bare_window' --sandbox"
set -- "program='$build_dir/app/quenlo'"
old_ifs=$IFS
IFS='
'
for variant in $extra; do
  set -- "$@" "bare+${variant%%=*}=$bare ${variant#*=} {url}"
done
IFS=$old_ifs
set -- "$@" "bare=$bare {url}"

runtime_dir=$(mktemp -d /tmp/quenlo-returning-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime_dir dbus-run-session -- \
  python3 "$here/returning.py" --rounds "$rounds" --away "$away" --pictures "$pictures" --port "$port" "$@"
