#!/usr/bin/env python3
"""Back to a heavy page after a minute away, in web view programs side by side: does the page come
back from the back-forward cache, with what the user typed and where they were, or load again?

Each window opens http://127.0.0.1:<port>/bench.html; all run side by side, each on a display, a
D-Bus session bus and a home of its own. The site sends each one, by a redirect, to a page that its
script builds as a site's app does: a text field at the top, then 120 posts with pictures and links
that it fetches from the site once it is up, and --hold MB of live script data (100 by default), so
that its page process holds 160-250 MB. Each round, in each window:
  1. the bench types a line into the field with xdotool (the field has the focus);
  2. the page scrolls half way down and opens a post, as a click on its link does; the bench weighs
     the window's process tree as it leaves (USS, see windows_under_test.py);
  3. the post stays open --away seconds (65 by default: past the engine's memory check);
  4. the bench presses Alt+Left with xdotool (a window without that key, the bare one, is sent back
     by the post's own history.back());
  5. the page reports how it came back: from the back-forward cache (pageshow's persisted) or
     loaded again, whether the field holds what was typed, and whether the scroll position is the
     one it left (within 2 px), read a second after it is shown.
--rounds rounds (3 by default); the field is emptied and the page scrolled to its top before each.
Printed per window and round: the weight on leaving, cached or loaded again, text back, scroll back.

Usage: back_after.py [--rounds N] [--away S] [--hold MB] [window options] [LABEL=COMMAND ...]
The window options pick the windows as windows_under_test.py describes: the program, Chromium and
the bare window (here with the engine's sandbox on, as the program has it) by default; a window of
your own that has no Alt+Left is named with --script-back LABEL. Run it under its own D-Bus session
(dbus-run-session), as back_after.sh does; it needs root (the own figure reads pagemap).
"""

import argparse
import contextlib
import json
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import quote

from measure import Site
from soak import png
from windows_under_test import (SiteRuns, add_window_options, command_line, mib, set_niceness, show_log_ends, start_apart, variants,
                                weigh)

HEAVY_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Heavy</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f4f6; color: #222; }
input { display: block; box-sizing: border-box; width: calc(100% - 16px); margin: 8px; font-size: 16px; }
article { background: #fff; margin: 8px 0; padding: 8px 12px; } img { display: block; width: 320px; height: 240px; }
</style></head><body><main id="app"></main>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('label');
const app = document.getElementById('app');
const field = document.createElement('input');
field.type = 'text'; field.placeholder = 'Write a reply';
app.append(field);
// The posts come from the site after the page is up, as a site's app fetches its feed.
async function build() {
  const titles = await (await fetch(`/posts.json?label=${encodeURIComponent(label)}`)).json();
  titles.forEach((title, i) => {
    const a = document.createElement('article');
    const link = document.createElement('a');
    link.href = `/post.html?label=${encodeURIComponent(label)}&n=${i}&back=${params.get('back')}`;
    link.textContent = title;
    const img = document.createElement('img');
    img.alt = ''; img.src = `/pic/${encodeURIComponent(label)}/${i}.png`;
    a.append(link, img);
    app.append(a);
  });
  // What a heavy site keeps alive in script: 1 MB arrays, each written so that it holds memory.
  window.held = Array.from({length: Number(params.get('hold'))}, (_, i) => new Float64Array(131072).fill(i + 0.5));
}
const built = build();
const settle = ms => new Promise(resolve => setTimeout(resolve, ms));
function report(path, body) {
  return fetch(path, {method: 'POST', body: JSON.stringify(Object.assign({label}, body || {}))});
}
async function ready() {
  field.value = '';
  scrollTo(0, 0);
  field.focus();
  await settle(500);
  await report('/ready');
}
// The bench types a line ending in a full stop; then the page leaves for a post half way down.
field.addEventListener('input', async () => {
  if (!field.value.endsWith('.')) return;
  await settle(300);
  scrollTo(0, Math.round(document.documentElement.scrollHeight / 2));
  await settle(700);
  sessionStorage.setItem('left', JSON.stringify({value: field.value, scroll: scrollY}));
  await report('/leaving', {value: field.value, scroll: scrollY});
  // As a click on the post does: the field loses the focus (else coming back to it scrolls to it).
  field.blur();
  document.querySelectorAll('article a')[60].click();
});
addEventListener('pageshow', async event => {
  await built;
  const left = JSON.parse(sessionStorage.getItem('left') || 'null');
  if (!left) return ready();
  sessionStorage.removeItem('left');
  await settle(1000);
  await report('/returned', {cached: event.persisted, value: field.value, scroll: scrollY,
                             textBack: field.value === left.value, scrollBack: Math.abs(scrollY - left.scroll) <= 2});
  ready();
});
</script></body></html>
"""

POST_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Post</title></head><body>
<article><h1>A post</h1><p>lorem ipsum dolor sit amet consectetur adipiscing elit</p></article>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('label');
addEventListener('load', async () => {
  // The site answers when the time away is over; a window without Alt+Left then goes back by script.
  await fetch('/stay', {method: 'POST', body: JSON.stringify({label})});
  if (params.get('back') === 'script') history.back();
});
</script></body></html>
"""


class Returns(SiteRuns):
    """The site's side: the pages, and each window's reports; a window's thread waits on them."""

    def __init__(self, hold, away):
        super().__init__()
        self.hold, self.away = hold, away

    def expect(self, run):
        run["events"] = {name: threading.Event() for name in ("ready", "leaving", "stay", "returned")}
        run["rounds"] = []
        super().expect(run)

    def get(self, path, query):
        if path == "/bench.html":
            run = self.starting()
            back = "script" if run["script_back"] else "key"
            return 302, {"Location": f"/heavy.html?label={quote(run['label'])}&hold={self.hold}&back={back}",
                         "Cache-Control": "no-store"}, b""
        if path == "/heavy.html":
            return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}, HEAVY_HTML.encode()
        if path == "/posts.json":
            titles = [f"Post {i + 1} lorem ipsum dolor sit amet" for i in range(120)]
            # no-cache, not no-store: Chromium keeps no page in its back-forward cache that fetched a
            # no-store answer, whatever the memory.
            return 200, {"Content-Type": "application/json", "Cache-Control": "no-cache"}, json.dumps(titles).encode()
        if path == "/post.html":
            return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}, POST_HTML.encode()
        if path.startswith("/pic/"):
            seed = int(path.rsplit("/", 1)[1].split(".")[0])
            return 200, {"Content-Type": "image/png", "Cache-Control": "max-age=86400"}, png(320, 240, seed)
        return None

    def post(self, path, body):
        report, run = self.reported(body)
        if run is None:
            return
        name = path.strip("/")
        if name == "leaving":
            report["weight"] = weigh(run["process"].pid)
        elif name == "stay":
            time.sleep(self.away)   # the post's request held open for the time away
        run.setdefault("reports", {})[name] = report
        if name in run["events"]:
            run["events"][name].set()


def drive(run, rounds, timeout):
    """One window's rounds: type, wait for the page to leave, stay, go back, collect the report."""
    events = run["events"]
    try:
        for index in range(rounds):
            if not events["ready"].wait(timeout):
                raise RuntimeError("the page was not ready")
            events["ready"].clear()
            run["display"].x("xdotool", "type", "--delay", "30", f"Round {index + 1} of the reply, typed.")
            if not events["leaving"].wait(timeout):
                raise RuntimeError("the page did not leave for the post")
            events["leaving"].clear()
            leaving = run["reports"]["leaving"]
            if not events["stay"].wait(timeout + run["away"]):
                raise RuntimeError("the post did not load")
            events["stay"].clear()
            if not run["script_back"]:
                time.sleep(0.5)   # the post's request answered first
                run["display"].x("xdotool", "key", "alt+Left")
            if not events["returned"].wait(timeout):
                raise RuntimeError("the page did not come back")
            events["returned"].clear()
            returned = run["reports"]["returned"]
            run["rounds"].append({"weight": leaving["weight"]["uss"], "own": leaving["weight"]["own"],
                                  "typed": leaving["value"], "cached": returned["cached"],
                                  "text_back": returned["textBack"], "scroll_back": returned["scrollBack"],
                                  "scroll": [leaving["scroll"], returned["scroll"]]})
    except (RuntimeError, subprocess.CalledProcessError) as error:
        run["error"] = str(error)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--away", type=float, default=65, help="seconds on the post")
    parser.add_argument("--hold", type=int, default=100, help="MB of live script data on the page")
    parser.add_argument("--script-back", action="append", default=["bare"], metavar="LABEL",
                        help="a window that has no Alt+Left, sent back by script (the bare window is)")
    parser.add_argument("--timeout", type=float, default=90.0)
    parser.add_argument("--json", help="write all figures to this file")
    add_window_options(parser)
    args = parser.parse_args()

    url = f"http://127.0.0.1:{args.port}/bench.html"
    runs = [{"label": label, "command": command_line(command, url), "away": args.away,
             "script_back": label in args.script_back or label.startswith("bare+")}
            for label, command in variants(parser, args, bare_options="--sandbox")]
    set_niceness(args)
    site_returns = Returns(args.hold, args.away)
    scratch = Path(tempfile.mkdtemp(prefix="quenlo-back-"))
    try:
        with contextlib.ExitStack() as stack, Site(args.port, site_returns.get, site_returns.post):
            for run in runs:
                site_returns.expect(run)
                start_apart(stack, run, scratch, scratch / (run["label"] + ".log"))
                if not run["events"]["ready"].wait(args.timeout):
                    raise RuntimeError(f"{run['label']}: the page did not load within {args.timeout} s;"
                                       f" see {run['log']}")
            print(f"{len(runs)} windows side by side, {args.rounds} rounds, {args.away:g} s away,"
                  f" {args.hold} MB held by the page's script", flush=True)
            threads = [threading.Thread(target=drive, args=(run, args.rounds, args.timeout)) for run in runs]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
    finally:
        show_log_ends(runs, lambda run: run.get("error") or not run.get("rounds"))
        shutil.rmtree(scratch, ignore_errors=True)

    width = max(len(r["label"]) for r in runs)
    print(f"\n{'':<{width}}  round  on leaving USS / own MiB  came back       text  scroll")
    for run in runs:
        for index, result in enumerate(run["rounds"]):
            print(f"{run['label']:<{width}}  {index + 1:5}  {mib(result['weight']):10.1f} / {mib(result['own']):6.1f}"
                  f"     {'from the cache' if result['cached'] else 'loaded again  '}"
                  f"  {'yes' if result['text_back'] else 'no':>4}  {'yes' if result['scroll_back'] else 'no':>6}"
                  f" ({result['scroll'][0]} -> {result['scroll'][1]} px)",
                  flush=True)
        if run.get("error"):
            print(f"{run['label']:<{width}}  stopped: {run['error']}", flush=True)
    if args.json:
        Path(args.json).write_text(json.dumps([{"label": r["label"], "rounds": r["rounds"], "error": r.get("error")}
                                               for r in runs], indent=1))
    return 1 if any(run.get("error") for run in runs) else 0


if __name__ == "__main__":
    sys.exit(main())
