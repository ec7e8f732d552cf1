#!/usr/bin/env python3
"""A page of posts with pictures, scrolled through, left idle, and scrolled back, in web view programs
side by side: what each holds for pictures it no longer shows, and what giving them up costs.

Each window opens http://127.0.0.1:<port>/bench.html; all run side by side, each on a display, a
D-Bus session bus and a home of its own. The site sends each one, by a redirect, to a page of
--posts posts (300 by default), each with a line of text and a picture of its own: a --size PNG
(640x480 by default, drawn 396x297 in every window) with noise in it, so that each is tens of kB on
the wire as a photo is and no two are alike (none is cached as another). The pictures are
cacheable (max-age one day), as a real site's are. In each window the page:
  1. scrolls through to its end, a screen every 100 ms, so that every picture is shown and decoded
     as a reader's fling shows it (with --decode-all it then also asks for every picture decoded at
     once, img.decode(), which no reader's scroll does: a script's worst case);
  2. reports that it is through: the bench weighs the window's process tree ("after the pass");
  3. stays idle at the end for --idle seconds (600 by default) and reports again: weighed again
     ("after idle");
  4. scrolls back to the top, --step CSS pixels a frame (200 by default, a fast fling), timing
     every frame with requestAnimationFrame, and reports the frame times to the bench.
Printed per window: USS and own memory (see windows_under_test.py) after the pass and after idle,
the longest frame of the way back and how many frames took over 50 ms, and how many pictures the
page asked the site for again after the pass (taken from a cache they do not reach the site).

Usage: idle_pictures.py [--posts N] [--size WxH] [--idle S] [--step PX] [--decode-all] [--json FILE]
                        [window options] [LABEL=COMMAND ...]
The window options pick the windows as windows_under_test.py describes: the program, Chromium and
the bare window by default. Run it under its own D-Bus session (dbus-run-session), as
idle_pictures.sh does; it needs root (the own figure reads pagemap).
"""

import argparse
import contextlib
import json
import random
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import quote, unquote

from measure import Site
from soak import encode_png
from windows_under_test import (SiteRuns, add_window_options, command_line, mib, set_niceness, show_log_ends, start_apart, variants,
                                wait_while_running, weigh)

PAGE_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Pictures</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f4f6; color: #222; }
article { background: #fff; margin: 8px 0; padding: 8px 0; }
article p { margin: 0 12px 6px; } article img { display: block; width: 396px; height: 297px; }
</style></head><body><main id="posts"></main>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('label');
const [width, height] = params.get('size').split('x').map(Number);
const step = Number(params.get('step'));
const posts = document.getElementById('posts');
for (let i = 0; i < Number(params.get('posts')); i++) {
  const a = document.createElement('article');
  const p = document.createElement('p');
  p.textContent = 'Post ' + (i + 1) + ' lorem ipsum dolor sit amet consectetur adipiscing elit';
  const img = document.createElement('img');
  img.width = width; img.height = height; img.alt = '';
  img.src = `/photo/${encodeURIComponent(label)}/${i}.png`;
  a.append(p, img);
  posts.append(a);
}
const frame = () => new Promise(resolve => requestAnimationFrame(resolve));
const settle = ms => new Promise(resolve => setTimeout(resolve, ms));
function report(path, body) {
  return fetch(path, {method: 'POST', body: JSON.stringify(Object.assign({label}, body || {}))});
}
async function run() {
  await report('/loaded');
  await settle(1000);
  const end = () => document.documentElement.scrollHeight - innerHeight;
  while (scrollY < end() - 1) {
    scrollBy(0, innerHeight);
    await settle(100);
  }
  if (params.get('decode') === '1')
    await Promise.all([...document.images].map(img => img.decode().catch(() => {})));
  await settle(1000);
  await report('/passed');
  await settle(Number(params.get('idle')) * 1000);
  await report('/idled');
  const frames = [];
  let last = await frame();
  for (let y = scrollY; y > 0;) {
    y = Math.max(0, y - step);
    scrollTo(0, y);
    const now = await frame();
    frames.push(now - last);
    last = now;
  }
  await report('/back', {frames});
}
addEventListener('load', run);
</script></body></html>
"""


# A table per shade that lifts noise bytes (0-255) to that shade plus a little of the noise.
SHADES = [bytes(min(255, shade + (v >> 4)) for v in range(256)) for shade in range(240)]


def photo(width, height, seed):
    """A PNG of colour bands with noise in them, of its own for each seed: about as many bytes as a
    photo of its size (tens of kB at 640x480), and quick to make."""
    rnd = random.Random(seed)
    noise = [rnd.randbytes(width * 3) for _ in range(8)]
    rows = []
    for y in range(height):
        shade = SHADES[(seed * 53 + y // 96 * 29) % 240]
        rows.append(b"\0" + noise[(y * 3 + seed) % 8].translate(shade))
    return encode_png(width, height, rows)


class Pictures(SiteRuns):
    """The site's side: the page, its pictures, and what each window reports."""

    def __init__(self, posts, size, idle, step, decode):
        super().__init__()
        self.posts, self.size, self.idle, self.step, self.decode = posts, size, idle, step, decode
        width, height = (int(x) for x in size.split("x"))
        self.photos = [photo(width, height, seed) for seed in range(posts)]

    def expect(self, run):
        # Each run gets "loaded", "done" events and its figures.
        run["loaded"] = threading.Event()
        run["done"] = threading.Event()
        run["refetched"] = None
        super().expect(run)

    def get(self, path, query):
        if path == "/bench.html":
            label = self.starting()["label"]
            location = (f"/pictures.html?label={quote(label)}&posts={self.posts}&size={self.size}"
                        f"&step={self.step}&idle={self.idle:g}&decode={int(self.decode)}")
            return 302, {"Location": location, "Cache-Control": "no-store"}, b""
        if path == "/pictures.html":
            return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}, PAGE_HTML.encode()
        if path.startswith("/photo/"):
            _, _, label, name = path.split("/", 3)
            label = unquote(label)
            index = int(name.split(".")[0])
            with self.lock:
                run = self.runs.get(label)
                if run is not None and run["refetched"] is not None:
                    run["refetched"] += 1
            return 200, {"Content-Type": "image/png", "Cache-Control": "max-age=86400"}, self.photos[index]
        return None

    def post(self, path, body):
        report, run = self.reported(body)
        if run is None:
            return
        if path == "/loaded":
            run["loaded"].set()
        elif path == "/passed":
            run["after_pass"] = weigh(run["process"].pid)
            with self.lock:
                run["refetched"] = 0
        elif path == "/idled":
            run["after_idle"] = weigh(run["process"].pid)
        elif path == "/back":
            with self.lock:
                run["frames"] = report["frames"]
                run["refetched_final"] = run["refetched"]
            run["done"].set()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--posts", type=int, default=300)
    parser.add_argument("--size", default="640x480", help="pixels of each picture, WIDTHxHEIGHT")
    parser.add_argument("--idle", type=float, default=600, help="seconds idle at the end of the page")
    parser.add_argument("--step", type=int, default=200, help="CSS pixels a frame on the way back")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--json", help="write all figures to this file")
    parser.add_argument("--decode-all", action="store_true",
                        help="at the end of the pass, also decode every picture of the page (img.decode())")
    add_window_options(parser)
    args = parser.parse_args()

    url = f"http://127.0.0.1:{args.port}/bench.html"
    runs = [{"label": label, "command": command_line(command, url)}
            for label, command in variants(parser, args)]
    set_niceness(args)
    site_pictures = Pictures(args.posts, args.size, args.idle, args.step, args.decode_all)
    scratch = Path(tempfile.mkdtemp(prefix="quenlo-idle-"))
    try:
        with contextlib.ExitStack() as stack, Site(args.port, site_pictures.get, site_pictures.post):
            for run in runs:
                site_pictures.expect(run)
                start_apart(stack, run, scratch, scratch / (run["label"] + ".log"))
                if not run["loaded"].wait(args.timeout):
                    raise RuntimeError(f"{run['label']}: no load report within {args.timeout} s; see {run['log']}")
            print(f"{len(runs)} windows side by side, {args.posts} posts with {args.size} pictures,"
                  f" {args.idle:g} s idle", flush=True)
            wait_while_running(runs, lambda: all(run["done"].is_set() for run in runs),
                               time.monotonic() + args.idle + 10 * args.timeout,
                               "the windows did not all come back in time")
    finally:
        show_log_ends(runs, lambda run: not run.get("done", threading.Event()).is_set())
        shutil.rmtree(scratch, ignore_errors=True)

    width = max(len(r["label"]) for r in runs)
    print(f"\nMiB, USS / own; the way back: {args.step} px a frame")
    print(f"  {'':<{width}}  {'after the pass':>15}  {'after idle':>15}  {'longest frame':>13}"
          f"  {'over 50 ms':>10}  {'frames':>6}  {'fetched again':>13}")
    for run in runs:
        frames = run["frames"][1:] or run["frames"]   # the first includes the wait for the first frame
        print(f"  {run['label']:<{width}}"
              f"  {mib(run['after_pass']['uss']):6.1f} / {mib(run['after_pass']['own']):6.1f}"
              f"  {mib(run['after_idle']['uss']):6.1f} / {mib(run['after_idle']['own']):6.1f}"
              f"  {max(frames):10.1f} ms  {sum(f > 50 for f in frames):10}  {len(frames):6}"
              f"  {run['refetched_final']:13}", flush=True)
    if args.json:
        Path(args.json).write_text(json.dumps([{key: run.get(key) for key in
                                                ("label", "after_pass", "after_idle", "frames", "refetched_final")}
                                               for run in runs], indent=1))


if __name__ == "__main__":
    sys.exit(main())
