#!/bin/sh
# Start-up time and memory of the program against two bare WebKitGTK windows opening the same page:
# "bare", a window with a view and nothing else, and "bare+sandbox", the same with the engine's
# page-process sandbox on, which the program has on too: the fair floor, since the sandbox costs
# each start time (a bubblewrap process before the page process) and memory of its own.
#
#   bench/startup_memory.sh [--rounds N] [--profile cold|warm] [--port P] [--build-dir DIR] [--nice N]
#                           [--detail] [--breakdown] [--wayland] [--json FILE]
#
# Builds the program for a fixture site on 127.0.0.1:P (its own build folder, no tests) and the bare
# window, then runs them in turn N times (15 unless told) under Xvfb + openbox (--wayland: a headless
# GNOME Shell, where all are Wayland windows) and a private D-Bus session, and prints the figures of
# each run and the medians (see bench/measure.py for how each figure is taken). It ends with the
# program against each floor: for the time to the first request of the page, the time to the page's
# load event, the memory after the load and the processor time to the load, the median over the
# rounds of the program's figure divided by the floor's in the same round.
# Needs root: page frame numbers in /proc/PID/pagemap are hidden otherwise.
# --breakdown adds bare windows with one of the program's other engine settings each, and one with
# all of them, to price each setting (profile folders with the cookie database, the program's page
# scripts with its user agent and autoplay policy).
# The measured session runs at a raised priority (nice -10 unless --nice says otherwise) so that
# other work on the machine disturbs all sides less; it raises none of them against another.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
rounds=15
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
    "bare+profile=$bare --profile --cookies {url}" \
    "bare+scripts=$bare --autoplay --user-agent '$user_agent' $scripts {url}"
fi
# The floors come last, the bare window last of all: measure.py's own ratios are against it.
set -- "$@" "bare+sandbox=$bare --sandbox {url}" "bare=$bare {url}"

# A runtime folder of its own: the accessibility bus that the session starts puts its socket there,
# where no other session on the machine can replace or remove it. The figures are kept there for the
# comparison with both floors, unless --json names a file of their own.
runtime_dir=$(mktemp -d /tmp/quenlo-bench-runtime.XXXXXX)
trap 'rm -rf "$runtime_dir"' EXIT INT TERM
figures=${json:-$runtime_dir/figures.json}
XDG_RUNTIME_DIR=$runtime_dir nice -n "$niceness" dbus-run-session -- \
  /usr/bin/python3 "$here/measure.py" --rounds "$rounds" --profile "$profile" --port "$port" $detail $wayland \
  --json "$figures" "$@"

/usr/bin/python3 - "$figures" <<'END'
import json
import statistics
import sys

results = json.load(open(sys.argv[1]))["results"]
floors = ["bare+sandbox", "bare"]
figures = {
    "first request": lambda run: run["first_request"],
    "start-up": lambda run: run["startup"],
    "memory": lambda run: run["memory"]["bytes"],
    "cpu to load": lambda run: run["cpu"],
}


def ratio(label, floor, figure):
    """The median of label's figure over floor's, round by round, and the number of rounds that
    have both: a warm profile may take the page from the cache, without a request."""
    ratios = [figure(a) / figure(b) for a, b in zip(results[label], results[floor])
              if figure(a) is not None and figure(b)]
    return (statistics.median(ratios) if ratios else None), len(ratios)


width = max(len(label) + len(floor) + 1 for label in results for floor in floors)
print("\nagainst both floors, median of the per-round ratios (pairs):")
print(f"  {'':<{width}}" + "".join(f"{name:>20}" for name in figures))
for label in (label for label in results if label not in floors):
    for floor in floors:
        cells = (ratio(label, floor, figure) for figure in figures.values())
        print(f"  {label + '/' + floor:<{width}}"
              + "".join(f"{value:>15.3f} ({pairs:2})" if value is not None else f"{'-':>15} ({pairs:2})"
                        for value, pairs in cells))
END
