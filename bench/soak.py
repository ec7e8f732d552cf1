#!/usr/bin/env python3
"""Memory of web view programs kept open on a busy feed, all at the same time.

Each variant is a command that opens http://127.0.0.1:<port>/bench.html in a window; each runs on
each feed, all side by side, each on a display, a D-Bus session bus and a home of its own (the
program allows one instance per session bus). The site sends each one, by a redirect, to its feed:
every 2 s five posts are added at the end (text in nested divs, then in turn an inline SVG, a PNG
data URL drawn on a canvas, and an image at a URL of its own) and the page scrolls to the end.
  removing: every 60 s all posts but the last 200 are removed, as a virtualised feed does;
  keeping:  nothing is ever removed.
Every minute (--interval) the USS and the own memory of each process tree (the program or browser
and all its helpers; see windows_under_test.py for how each is counted, Chromium's zygote among
them) are sampled; at the end each variant's figure at the half and at the end of the run and its
USS slope over the last half (least squares) are printed. Pss is kept in the samples only: it
shares each library page among every process on the machine that maps it, so it moves when other
engine processes start or end (the other windows of the run among them).

Usage: soak.py [--minutes M] [--interval S] [--windows N] [--feeds removing,keeping] [--media KINDS]
               [--build script|markup] [--logs DIR] [--json FILE] [window options] [LABEL=COMMAND ...]
The window options (--port, --build-dir, --nice, --bare-with, --no-program, --no-bare, --chromium,
--no-chromium) pick the windows as windows_under_test.py describes: the program, Chromium and the
bare window by default, --windows N of each on each feed. --media picks what the posts carry besides
text, cycling through the list: svg, data, url (all three by default) or none (text only).
Run it under its own D-Bus session (dbus-run-session), as soak.sh does.
"""

import argparse
import contextlib
import json
import shutil
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path
from urllib.parse import quote

from measure import Site
from windows_under_test import (add_window_options, command_line, mib, set_niceness, show_log_ends, start_apart, variants,
                                weigh)

FEEDS = {"removing": 200, "keeping": 0}   # posts kept at each clean-up; 0 keeps all

FEED_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Feed</title>
<style>
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f4f6; color: #222; }
article { background: #fff; margin: 8px; padding: 10px 12px; border-radius: 8px; box-shadow: 0 1px 2px #0002; }
.head { display: flex; gap: 8px; align-items: center; } .head .name { font-weight: bold; }
.body p { margin: 4px 0; } .media img, .media svg { display: block; max-width: 100%; height: auto; }
.foot span { margin-right: 12px; color: #666; font-size: 13px; }
</style></head><body><main id="feed"></main>
<script>
const params = new URLSearchParams(location.search);
const label = params.get('label');
const keep = Number(params.get('keep'));
const kinds = params.get('media').split(',').filter(k => k !== 'none');
const asMarkup = params.get('build') === 'markup';
const words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore'.split(' ');
const feed = document.getElementById('feed');
let added = 0;

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

function svg(n) {
  const ns = 'http://www.w3.org/2000/svg';
  const s = document.createElementNS(ns, 'svg');
  s.setAttribute('viewBox', '0 0 320 120');
  s.setAttribute('width', '320');
  s.setAttribute('height', '120');
  for (let i = 0; i < 6; i++) {
    const c = document.createElementNS(ns, 'circle');
    c.setAttribute('cx', 30 + i * 50); c.setAttribute('cy', 60); c.setAttribute('r', 10 + (n + i) % 20);
    c.setAttribute('fill', `hsl(${(n * 37 + i * 60) % 360} 70% 55%)`);
    s.append(c);
  }
  const t = document.createElementNS(ns, 'text');
  t.setAttribute('x', 10); t.setAttribute('y', 112); t.textContent = 'chart ' + n;
  s.append(t);
  return s;
}

function dataImage(n) {
  const canvas = document.createElement('canvas');
  canvas.width = 320; canvas.height = 240;
  const g = canvas.getContext('2d');
  g.fillStyle = `hsl(${n * 29 % 360} 60% 70%)`; g.fillRect(0, 0, 320, 240);
  g.fillStyle = '#222'; g.font = '32px sans-serif'; g.fillText('photo ' + n, 20, 130);
  const img = element('img');
  img.width = 320; img.height = 240; img.alt = '';
  img.src = canvas.toDataURL('image/png');
  return img;
}

function urlImage(n) {
  const img = element('img');
  img.width = 320; img.height = 240; img.alt = '';
  img.src = `/img/${encodeURIComponent(label)}/${n}.png`;
  return img;
}

// The same post as markup: the page's script holds no object of its elements.
function postMarkup() {
  const n = ++added;
  const text = i => Array.from({length: 40}, (_, k) => words[(n * 13 + i * 7 + k) % words.length]).join(' ');
  let media = '';
  if (kinds.length) {
    const kind = kinds[n % kinds.length];
    media = kind === 'url' ? `<div class="media"><img width="320" height="240" alt="" src="/img/${encodeURIComponent(label)}/${n}.png"></div>`
          : `<div class="media"><svg viewBox="0 0 320 120" width="320" height="120"><circle cx="60" cy="60" r="${10 + n % 20}" fill="hsl(${n * 37 % 360} 70% 55%)"/><text x="10" y="112">chart ${n}</text></svg></div>`;
  }
  feed.insertAdjacentHTML('beforeend', `<article><div class="head"><span class="name">User ${n * 7919 % 1000}</span>`
    + `<span class="time">${n} min ago</span></div><div class="body"><div><p>${text(0)}</p></div><div><p>${text(1)}</p></div></div>`
    + `${media}<div class="foot"><span>${n % 97} likes</span><span>${n % 13} replies</span></div></article>`);
}

function post() {
  if (asMarkup) return postMarkup();
  const n = ++added;
  const a = element('article');
  const head = element('div', 'head');
  head.append(element('span', 'name', 'User ' + (n * 7919 % 1000)), element('span', 'time', n + ' min ago'));
  const body = element('div', 'body');
  for (let i = 0; i < 2; i++) {
    const wrap = element('div');
    wrap.append(element('p', null, Array.from({length: 40}, (_, k) => words[(n * 13 + i * 7 + k) % words.length]).join(' ')));
    body.append(wrap);
  }
  a.append(head, body);
  if (kinds.length) {
    const kind = kinds[n % kinds.length];
    const media = element('div', 'media');
    media.append(kind === 'svg' ? svg(n) : kind === 'data' ? dataImage(n) : urlImage(n));
    a.append(media);
  }
  const foot = element('div', 'foot');
  foot.append(element('span', null, n % 97 + ' likes'), element('span', null, n % 13 + ' replies'));
  a.append(foot);
  feed.append(a);
}

function report(path) {
  fetch(path, {method: 'POST', keepalive: true,
               body: JSON.stringify({label, added, inPage: feed.children.length})});
}

setInterval(() => {
  for (let i = 0; i < 5; i++) post();
  scrollTo(0, document.body.scrollHeight);
}, 2000);
if (keep) {
  setInterval(() => {
    if (feed.children.length <= keep) return;
    if (asMarkup) {
      // Removed without touching the removed posts from script either.
      const range = document.createRange();
      range.setStart(feed, 0);
      range.setEnd(feed, feed.childNodes.length - keep);
      range.deleteContents();
    } else {
      while (feed.children.length > keep) feed.firstElementChild.remove();
    }
  }, 60000);
}
setInterval(() => report('/stats'), 10000);
addEventListener('load', () => report('/loaded'));
</script></body></html>
"""


def encode_png(width, height, rows):
    """An 8-bit RGB PNG of `rows`, each a filter byte and the row's pixels."""
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data
                + zlib.crc32(kind + data).to_bytes(4, "big"))

    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes((8, 2, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
            + chunk(b"IEND", b""))


def png(width, height, seed):
    """An RGB PNG of stripes in colours of its own, so that no two images are the same."""
    rows = []
    for y in range(height):
        shade = (seed * 41 + y * 3) % 256
        rows.append(b"\0" + bytes(((seed * 7) % 256, shade, (255 - shade))) * width)
    return encode_png(width, height, rows)


class Feeds:
    """The site's side of the soak: which feed each new window is sent to, and what each page reports."""

    def __init__(self, media, build):
        self.media = media
        self.build = build
        self.lock = threading.Lock()
        self.pending = None          # (label, posts kept) of the window being started
        self.stats = {}
        self.loaded = {}

    def expect(self, label, keep):
        with self.lock:
            self.pending = (label, keep)
            self.loaded[label] = threading.Event()

    def get(self, path, query):
        if path == "/bench.html":
            with self.lock:
                label, keep = self.pending
            location = f"/feed.html?label={quote(label)}&keep={keep}&media={self.media}&build={self.build}"
            return 302, {"Location": location, "Cache-Control": "no-store"}, b""
        if path == "/feed.html":
            return 200, {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}, FEED_HTML.encode()
        if path.startswith("/img/"):
            seed = int(path.rsplit("/", 1)[1].split(".")[0])
            # Cacheable as a real site's pictures are: the engine may keep them in its caches.
            return 200, {"Content-Type": "image/png", "Cache-Control": "max-age=86400"}, png(320, 240, seed)
        return None

    def post(self, path, body):
        try:
            report = json.loads(body or b"{}")
        except ValueError:
            return
        label = report.get("label")
        with self.lock:
            self.stats[label] = report
            if path == "/loaded" and label in self.loaded:
                self.loaded[label].set()


def write_json(path, runs, summary=None):
    Path(path).write_text(json.dumps(
        {"runs": [{"label": r["label"], "samples": r["samples"]} for r in runs], "summary": summary}, indent=1))


def slope(points):
    """Least-squares slope of (minutes, MiB) points, in MiB per minute."""
    if len(points) < 2:
        return float("nan")
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--interval", type=float, default=60, help="seconds between samples")
    parser.add_argument("--windows", type=int, default=1, help="windows of each variant on each feed")
    parser.add_argument("--feeds", default="removing,keeping")
    parser.add_argument("--media", default="svg,data,url")
    parser.add_argument("--build", choices=("script", "markup"), default="script",
                        help="posts made element by element from script (default), or inserted as markup,"
                             " which leaves the script no object that holds them")
    parser.add_argument("--timeout", type=float, default=90.0)
    parser.add_argument("--logs", help="keep each variant's standard error in this folder")
    parser.add_argument("--json", help="write all samples to this file")
    add_window_options(parser)
    args = parser.parse_args()

    feeds = args.feeds.split(",")
    if unknown := [f for f in feeds if f not in FEEDS]:
        parser.error(f"unknown feed {unknown[0]!r}; feeds: {', '.join(FEEDS)}")
    url = f"http://127.0.0.1:{args.port}/bench.html"
    runs = []
    for label, command in variants(parser, args):
        for feed in feeds:
            for window in range(args.windows):
                runs.append({"label": f"{label}/{feed}" + (f"/{window + 1}" if args.windows > 1 else ""),
                             "variant": label, "feed": feed, "command": command_line(command, url)})
    set_niceness(args)

    scratch = Path(tempfile.mkdtemp(prefix="quenlo-soak-"))
    logs = Path(args.logs) if args.logs else scratch
    logs.mkdir(parents=True, exist_ok=True)
    site_feeds = Feeds(args.media, args.build)
    width = max(max(len(run["label"]) for run in runs), 22)
    try:
        with contextlib.ExitStack() as stack, Site(args.port, site_feeds.get, site_feeds.post):
            for run in runs:
                site_feeds.expect(run["label"], FEEDS[run["feed"]])
                start_apart(stack, run, scratch, logs / (run["label"].replace("/", "-") + ".log"))
                if not site_feeds.loaded[run["label"]].wait(args.timeout):
                    raise RuntimeError(f"{run['label']}: no load report within {args.timeout} s;"
                                       f" see {run['log']}")
                run["start"] = time.monotonic()
                run["samples"] = []
            print(f"{len(runs)} windows side by side, {args.minutes:g} minutes, media {args.media}", flush=True)
            print(f"{'minute':>6}  " + "  ".join(f"{r['label']:>{width}}" for r in runs), flush=True)
            print(f"{'':>6}  " + "  ".join(f"{'USS / own MiB, posts':>{width}}" for _ in runs), flush=True)
            began = time.monotonic()
            step = 0
            while True:
                cells = []
                for run in runs:
                    if run["process"].poll() is not None:
                        raise RuntimeError(f"{run['label']} ended early; see {run['log']}")
                    memory = weigh(run["process"].pid)
                    stats = site_feeds.stats.get(run["label"], {})
                    run["samples"].append({"minute": (time.monotonic() - run["start"]) / 60,
                                           "uss": memory["uss"], "pss": memory["pss"], "own": memory["own"],
                                           "processes": memory["processes"],
                                           "added": stats.get("added"), "in_page": stats.get("inPage")})
                    cells.append(f"{mib(memory['uss']):6.1f} /{mib(memory['own']):6.1f} "
                                 f"{stats.get('added', 0):>5}/{stats.get('inPage', 0):<4}")
                print(f"{step * args.interval / 60:6.1f}  " + "  ".join(f"{c:>{width}}" for c in cells),
                      flush=True)
                if args.json:   # after every sample: a long run stopped early still leaves its figures
                    write_json(args.json, runs)
                step += 1
                if step * args.interval > args.minutes * 60 + 1e-6:
                    break
                time.sleep(max(0.0, began + step * args.interval - time.monotonic()))
    finally:
        if not args.logs:
            show_log_ends(runs, lambda run: "samples" not in run)
            shutil.rmtree(scratch, ignore_errors=True)

    half = args.minutes / 2
    print(f"\nUSS of each tree (own in brackets), MiB; slope of the USS over minutes {half:g}-{args.minutes:g}:")
    summary = {}
    for run in runs:
        samples = run["samples"]
        last = [s for s in samples if s["minute"] >= half - 0.05]
        uss_slope = slope([(s["minute"], mib(s["uss"])) for s in last])
        first, end = samples[0], samples[-1]
        halfway = min(samples, key=lambda s: abs(s["minute"] - half))
        summary[run["label"]] = {"start_uss": first["uss"], "end_uss": end["uss"], "start_own": first["own"],
                                 "end_own": end["own"], "half_uss": halfway["uss"], "half_own": halfway["own"],
                                 "slope_uss": uss_slope}
        print(f"  {run['label']:<{width}}  start {mib(first['uss']):6.1f} ({mib(first['own']):6.1f})"
              f"  minute {halfway['minute']:4.1f} {mib(halfway['uss']):6.1f} ({mib(halfway['own']):6.1f})"
              f"  end {mib(end['uss']):6.1f} ({mib(end['own']):6.1f})"
              f"  slope {uss_slope:+6.2f} MiB/min"
              f"  posts {end['added']} added, {end['in_page']} in page", flush=True)
    if args.json:
        write_json(args.json, runs, summary)


if __name__ == "__main__":
    sys.exit(main())
