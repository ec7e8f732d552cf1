#!/usr/bin/env python3
"""Returning to a page and scrolling back through it, in web view programs that keep memory apart.

Each window opens http://127.0.0.1:<port>/bench.html; all run side by side, each on a display, a
D-Bus session bus and a home of its own. The site sends each one, by a redirect, to a page of posts
with pictures at addresses of their own (cacheable): --pictures of them, 300 by default (90 MB
decoded), enough that the page process stands above the size where a memory setting starts releasing
memory; fewer show the cost on a page of ordinary weight. Each round the page scrolls to its end
(every picture decoded), opens a second page like it, stays there --away seconds (longer than the
engine's memory check, 30 s by default, so that a check falls while the first page is away) and goes
back. On its return the first page reports:
  back ms:   from history.back() on the second page to the first page's pageshow;
  cached:    whether the page came back from the back-forward cache (pageshow's persisted);
  refetched: pictures the page asked the site for again while it came back and scrolled;
  scroll:    the mean and longest frame while it scrolls back from its end to its top in 30 steps,
             one step a frame (pictures dropped from memory are decoded again on the way).
Printed per variant: the median of each over the rounds after the first.

Usage: returning.py [--rounds N] [--away S] [--pictures N] [window options] [LABEL=COMMAND ...]
The window options pick the windows as windows_under_test.py describes: the program, Chromium and
the bare window (here with the engine's sandbox on, as the program has it) by default.
Run it under its own D-Bus session (dbus-run-session), as returning.sh does.
"""

import argparse
import contextlib
import json
import shutil
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import quote

from measure import Site
from soak import png
from windows_under_test import (add_window_options, command_line, set_niceness, show_log_ends, start_apart, variants,
                                wait_while_running)

PAGE_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Return</title>
<style>body { margin: 0; font: 15px/1.4 sans-serif; } article { margin: 8px; } img { display: block; }</style>
</head><body><main id="posts"></main>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('label'), page = params.get('page'), away = Number(params.get('away'));
const posts = document.getElementById('posts');
for (let i = 0; i < Number(params.get('pictures')); i++) {
  const a = document.createElement('article');
  const p = document.createElement('p');
  p.textContent = page + ' post ' + i + ' lorem ipsum dolor sit amet consectetur adipiscing elit';
  const img = document.createElement('img');
  img.width = 320; img.height = 240; img.alt = '';
  img.src = `/pic/${encodeURIComponent(label)}/${page}/${i}.png`;
  a.append(p, img);
  posts.append(a);
}
const frame = () => new Promise(resolve => requestAnimationFrame(resolve));
const settle = ms => new Promise(resolve => setTimeout(resolve, ms));
function report(path, body) {
  return fetch(path, {method: 'POST', body: JSON.stringify(Object.assign({label}, body))});
}
async function scrollBack() {
  const end = document.documentElement.scrollHeight - innerHeight;
  const frames = [];
  let last = performance.now();
  for (let i = 1; i <= 30; i++) {
    scrollTo(0, end * (1 - i / 30));
    await frame();
    const now = performance.now();
    frames.push(now - last);
    last = now;
  }
  return frames;
}
async function visitSecond() {
  await settle(500);
  scrollTo(0, document.documentElement.scrollHeight);   // every picture decoded on the way
  await settle(1500);
  await report('/leaving', {});
  location.href = `/page.html?label=${encodeURIComponent(label)}&page=second&away=${away}`
                  + `&pictures=${params.get('pictures')}`;
}
if (page === 'first') {
  // The first load only: a return from the back-forward cache fires no load, and a return that
  // loads the page again is handled by its pageshow.
  addEventListener('load', () => {
    if (!sessionStorage.getItem('back')) report('/loaded', {}).then(visitSecond);
  });
  addEventListener('pageshow', async event => {
    const started = Number(sessionStorage.getItem('back'));
    if (!started) return;
    const back = Date.now() - started;
    sessionStorage.removeItem('back');
    await frame();
    const frames = await scrollBack();
    await report('/returned', {back, cached: event.persisted, frames});
    await settle(500);
    visitSecond();
  });
} else {
  addEventListener('load', async () => {
    await settle(away * 1000);
    sessionStorage.setItem('back', String(Date.now()));
    history.back();
  });
}
</script></body></html>
"""


class Returns:
    """The site's side: which page each new window is sent to, and what each one reports."""

    def __init__(self, away, pictures):
        self.away = away
        self.pictures = pictures
        self.lock = threading.Lock()
        self.pending = None
        self.loaded = {}
        self.returns = {}
        self.fetches = {}       # label -> pictures asked for since the page last left

    def expect(self, label):
        with self.lock:
            self.pending = label
            self.loaded[label] = threading.Event()
            self.returns[label] = []
            self.fetches[label] = 0

    def get(self, path, query):
        if path == "/bench.html":
            with self.lock:
                label = self.pending
            location = f"/page.html?label={quote(label)}&page=first&away={self.away:g}&pictures={self.pictures}"
            return 302, {"Location": location, "Cache-Control": "no-store"}, b""
        if path == "/page.html":
            return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}, PAGE_HTML.encode()
        if path.startswith("/pic/"):
            _, _, label, page, name = path.split("/", 4)
            if page == "first":
                with self.lock:
                    self.fetches[label] = self.fetches.get(label, 0) + 1
            seed = int(name.split(".")[0]) + (0 if page == "first" else 1000)
            return 200, {"Content-Type": "image/png", "Cache-Control": "max-age=86400"}, png(320, 240, seed)
        return None

    def post(self, path, body):
        report = json.loads(body or b"{}")
        label = report.get("label")
        with self.lock:
            if path == "/loaded" and label in self.loaded:
                self.loaded[label].set()
            elif path == "/leaving":
                self.fetches[label] = 0
            elif path == "/returned":
                report["refetched"] = self.fetches.get(label, 0)
                self.returns[label].append(report)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--away", type=float, default=35, help="seconds on the second page")
    parser.add_argument("--pictures", type=int, default=300, help="pictures on each page, 320x240 each")
    parser.add_argument("--timeout", type=float, default=90.0)
    add_window_options(parser)
    args = parser.parse_args()
    if args.rounds < 2:
        parser.error("--rounds must be at least 2: the first return only warms the page and is not counted")

    url = f"http://127.0.0.1:{args.port}/bench.html"
    runs = [{"label": label, "command": command_line(command, url)}
            for label, command in variants(parser, args, bare_options="--sandbox")]
    set_niceness(args)

    scratch = Path(tempfile.mkdtemp(prefix="quenlo-returning-"))
    site_returns = Returns(args.away, args.pictures)
    try:
        with contextlib.ExitStack() as stack, Site(args.port, site_returns.get, site_returns.post):
            for run in runs:
                site_returns.expect(run["label"])
                start_apart(stack, run, scratch, scratch / (run["label"] + ".log"))
                if not site_returns.loaded[run["label"]].wait(args.timeout):
                    raise RuntimeError(f"{run['label']}: no load report within {args.timeout} s;"
                                       f" see {run['log']}")
            print(f"{len(runs)} windows side by side, {args.rounds} returns each, {args.away:g} s away,"
                  f" {args.pictures} pictures a page",
                  flush=True)
            wait_while_running(runs, lambda: all(len(site_returns.returns[r["label"]]) >= args.rounds for r in runs),
                               time.monotonic() + args.rounds * (args.away + 15) + args.timeout,
                               "the returns did not all arrive in time")
    finally:
        show_log_ends(runs, lambda run: not site_returns.returns.get(run["label"]))
        shutil.rmtree(scratch, ignore_errors=True)

    width = max(len(r["label"]) for r in runs)
    print(f"\nmedian over returns 2-{args.rounds}:")
    for run in runs:
        returns = site_returns.returns[run["label"]][1:args.rounds]
        frames = [f for r in returns for f in r["frames"][1:]]
        print(f"  {run['label']:<{width}}  back {statistics.median(r['back'] for r in returns):6.0f} ms"
              f"  cached {sum(bool(r['cached']) for r in returns)}/{len(returns)}"
              f"  refetched {statistics.median(r['refetched'] for r in returns):4.0f}"
              f"  scroll frame mean {statistics.mean(frames):5.1f} ms,"
              f" longest {statistics.median(max(r['frames'][1:]) for r in returns):5.1f} ms", flush=True)


if __name__ == "__main__":
    sys.exit(main())
