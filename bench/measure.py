#!/usr/bin/env python3
"""Start-up time and memory of web view programs, measured the same way for each.

Each variant is a command that opens http://127.0.0.1:<port>/bench.html in a window. Per run:
  start-up = from exec to the arrival of the page's POST /loaded, sent from its load event;
  memory   = every physical page mapped by the process tree (the program and all its engine
             helpers), each counted once however many processes map it, plus swapped-out pages;
             read from /proc/PID/pagemap (needs root for the page frame numbers) after the load
             and 2 s of quiet.
Variants run in rounds, each round running every variant once with the order rotated from round to
round, so that neither one always runs first. A warm-up round that is not counted runs first, so
that the libraries are in the page cache and the session's accessibility bus is up for all.

Profiles: "cold" (default) gives every run fresh, empty per-user folders, as a first start on a new
machine account: no engine profile, no HTTP cache, and no GL shader cache either (the driver keeps
it in $XDG_CACHE_HOME), so both sides compile their shaders again. "warm" gives each variant one set
of folders for all its runs, so each start finds what the previous one left (profile, HTTP cache,
shader cache): the everyday start. Both sides always share the session's runtime folder and buses.

Usage: measure.py [--rounds N] [--port P] [--profile cold|warm] [--quiet S] [--timeout S] [--detail]
                  [--json FILE] LABEL=COMMAND ...
In a COMMAND, {url} stands for the bench page's address; the last variant is the baseline of the
ratios. Run it under its own D-Bus session (dbus-run-session), as startup_memory.sh does.
"""

import argparse
import array
import http.server
import json
import os
import shlex
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from windows_under_test import Display, GnomeShell  # the end-to-end tests' displays

PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PFN_MASK = (1 << 55) - 1
PRESENT = 1 << 63
SWAPPED = 1 << 62
FILE_OR_SHARED_ANON = 1 << 61

# A page of ordinary weight for a phone site: markup, a stylesheet, a script that builds part of
# the page, and a load event that reports back.
BENCH_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Bench</title>
<link rel="stylesheet" href="/bench.css">
<script src="/bench.js" defer></script>
</head><body>
<header><h1>Quenlo</h1><nav><a href="#/">Home</a> <a href="#/new">New</a> <a href="#/me">Me</a></nav></header>
<main id="feed"></main>
<script>
addEventListener('load', () => {
  fetch('/loaded', {method: 'POST', keepalive: true,
                    body: JSON.stringify({pageNow: performance.now(), items: document.querySelectorAll('article').length})});
});
</script>
</body></html>
"""

BENCH_CSS = """
body { margin: 0; font: 15px/1.4 sans-serif; background: #f4f4f6; color: #222; }
header { position: sticky; top: 0; background: #2b6cb0; color: #fff; padding: 8px 12px; }
header h1 { margin: 0; font-size: 18px; } nav a { color: #fff; margin-right: 12px; }
article { background: #fff; margin: 8px; padding: 10px 12px; border-radius: 8px; box-shadow: 0 1px 2px #0002; }
article h2 { font-size: 16px; margin: 0 0 4px; } article p { margin: 0; color: #555; }
.badge { display: inline-block; padding: 0 6px; border-radius: 9px; background: #e2e8f0; font-size: 12px; }
"""

BENCH_JS = """
(function () {
  const feed = document.getElementById('feed');
  const words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor'.split(' ');
  for (let i = 0; i < 60; i++) {
    const a = document.createElement('article');
    const h = document.createElement('h2');
    h.textContent = 'Post ' + (i + 1) + ' ' + words[i % words.length];
    const p = document.createElement('p');
    p.textContent = Array.from({length: 30}, (_, k) => words[(i * 7 + k) % words.length]).join(' ');
    const b = document.createElement('span');
    b.className = 'badge';
    b.textContent = (i * 13) % 97 + ' replies';
    a.append(h, p, b);
    feed.append(a);
  }
})();
"""

PAGES = {
    "/bench.html": ("text/html; charset=utf-8", BENCH_HTML),
    "/bench.css": ("text/css", BENCH_CSS),
    "/bench.js": ("text/javascript", BENCH_JS),
}


class Site:
    """The fixture site on loopback. Records when the page is first asked for and when it loaded.

    A benchmark with pages of its own passes `handle_get(path, query)`, which answers with
    (status, headers, body) or None for the pages above, and `handle_post(path, body)`, told of
    every POST."""

    def __init__(self, port, handle_get=None, handle_post=None):
        self.port = port
        self.handle_get = handle_get
        self.handle_post = handle_post
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.first_request = None
            self.loaded = None
            self.loaded_body = None
        self.loaded_event = threading.Event()

    def __enter__(self):
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                now = time.monotonic()
                path, _, query = self.path.split("#", 1)[0].partition("?")
                if path == "/":
                    self.send_response(302)
                    self.send_header("Location", "/bench.html")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if path == "/bench.html":
                    with site.lock:
                        if site.first_request is None:
                            site.first_request = now
                if site.handle_get and (answer := site.handle_get(path, query)) is not None:
                    status, headers, body = answer
                    self.send_response(status)
                    for name, value in headers.items():
                        self.send_header(name, value)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                if path not in PAGES:
                    self.send_error(404)
                    return
                content_type, text = PAGES[path]
                body = text.encode()
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "max-age=3600")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                now = time.monotonic()
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                if site.handle_post:
                    site.handle_post(self.path, body)
                if self.path == "/loaded":
                    with site.lock:
                        if site.loaded is None:
                            site.loaded = now
                            try:
                                site.loaded_body = json.loads(body or b"{}")
                            except ValueError:
                                site.loaded_body = None
                    site.loaded_event.set()
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", self.port), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


# --- process tree and its physical pages -------------------------------------------------------

def stat_fields(pid):
    """The fields of /proc/PID/stat after the command name, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
    except OSError:
        return None
    # The command name is in parentheses and may itself hold spaces or parentheses.
    return stat[stat.rindex(b")") + 2:].split()


def parent_map():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (fields := stat_fields(entry)) is not None:
            parents[int(entry)] = int(fields[1])
    return parents


def process_tree(root):
    children = {}
    for pid, ppid in parent_map().items():
        children.setdefault(ppid, []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def tree_cpu_seconds(root):
    """Processor time spent so far by the tree, ended children included: less sensitive to a busy
    machine than the wall time."""
    ticks = 0
    for pid in process_tree(root):
        if (fields := stat_fields(pid)) is not None:
            ticks += sum(int(x) for x in fields[11:15])   # utime, stime, cutime, cstime
    return ticks / os.sysconf("SC_CLK_TCK")


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def resident_mappings(pid):
    """(start, end, label) of each mapping that has pages in memory or in swap."""
    mappings = []
    current = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                fields = line.split(None, 5)
                start, end = (int(x, 16) for x in fields[0].split("-"))
                label = fields[5].strip() if len(fields) > 5 else "[anon]"
                current = [start, end, label, 0]
                mappings.append(current)
            elif head in ("Rss:", "Swap:"):
                current[3] += int(line.split()[1])
    return [(s, e, label) for s, e, label, kb in mappings if kb > 0]


def mapped_pages(pid):
    """(label, pagemap entries) of each resident mapping of `pid`, or None once it has ended."""
    try:
        mappings = resident_mappings(pid)
        pagemap = open(f"/proc/{pid}/pagemap", "rb")
    except OSError:
        return None   # the process ended meanwhile
    pages = []
    with pagemap:
        for start, end, label in mappings:
            pagemap.seek(start // PAGE_SIZE * 8)
            entries = array.array("Q")
            try:
                entries.frombytes(pagemap.read((end - start) // PAGE_SIZE * 8))
            except OSError:
                continue
            pages.append((label, entries))
    return pages


def tree_memory(root):
    """Physical pages of the whole tree, each counted once, with a breakdown per process and per mapping."""
    owners = {}    # page frame -> set of pids that map it
    swapped = set()
    file_pages = set()
    labels = {}    # page frame -> label of the first mapping seen holding it
    processes = []
    for pid in process_tree(root):
        name = process_name(pid)
        pages = mapped_pages(pid)
        if pages is None:
            continue
        own = 0
        for label, entries in pages:
            short = os.path.basename(label) if label.startswith("/") else label
            for entry in entries:
                if entry & PRESENT:
                    pfn = entry & PFN_MASK
                    own += 1
                    owners.setdefault(pfn, set()).add(pid)
                    labels.setdefault(pfn, short)
                    if entry & FILE_OR_SHARED_ANON:
                        file_pages.add(pfn)
                elif entry & SWAPPED:
                    swapped.add(entry & PFN_MASK)
        processes.append({"pid": pid, "name": name, "pages": own})
    if owners and len(owners) == 1 and 0 in owners:
        raise RuntimeError("page frame numbers read as 0: run as root")
    unique = {}
    for pids in owners.values():
        if len(pids) == 1:
            (only,) = pids
            unique[only] = unique.get(only, 0) + 1
    for process in processes:
        process["unique"] = unique.get(process["pid"], 0)
    by_label = {}
    for label in labels.values():
        by_label[label] = by_label.get(label, 0) + 1
    return {
        "bytes": (len(owners) + len(swapped)) * PAGE_SIZE,
        "file_bytes": len(file_pages) * PAGE_SIZE,
        "swapped_bytes": len(swapped) * PAGE_SIZE,
        "processes": processes,
        "by_label": by_label,
    }


def tree_smaps(root):
    """USS and Pss of the tree, summed over its processes from /proc/PID/smaps_rollup: quick enough
    to sample a long run often. USS counts the pages only that process maps (private clean and
    dirty, plus its swapped-out pages); Pss shares each page among the processes that map it."""
    processes = []
    for pid in process_tree(root):
        fields = {}
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    name, _, rest = line.partition(":")
                    if rest.strip().endswith("kB"):
                        fields[name] = int(rest.split()[0]) * 1024
        except OSError:
            continue   # the process ended meanwhile, or maps nothing (a kernel thread)
        uss = fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0) + fields.get("Swap", 0)
        pss = fields.get("Pss", 0) + fields.get("SwapPss", 0)
        processes.append({"pid": pid, "name": process_name(pid), "uss": uss, "pss": pss})
    return {"uss": sum(p["uss"] for p in processes), "pss": sum(p["pss"] for p in processes),
            "processes": processes}


# --- one run ---------------------------------------------------------------------------------------

def stop_tree(root_process):
    pids = process_tree(root_process.pid)
    root_process.terminate()
    try:
        root_process.wait(10)
    except subprocess.TimeoutExpired:
        root_process.kill()
        root_process.wait()
    deadline = time.monotonic() + 10
    for pid in pids[1:]:
        while Path(f"/proc/{pid}").exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        if Path(f"/proc/{pid}").exists():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def make_home(parent):
    home = Path(tempfile.mkdtemp(prefix="home-", dir=parent))
    for sub in ("config", "data", "cache"):
        (home / sub).mkdir()
    return home


def run_once(command, display, site, home, runtime_dir, quiet, timeout):
    # The runtime folder is the session's, shared by all runs: the session bus and the
    # accessibility bus that the first run starts keep their sockets there.
    env = dict(display.env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
               XDG_DATA_HOME=str(home / "data"), XDG_CACHE_HOME=str(home / "cache"),
               XDG_RUNTIME_DIR=str(runtime_dir))
    site.reset()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        if not site.loaded_event.wait(timeout):
            stop_tree(process)
            errors = process.stderr.read().decode(errors="replace").strip()
            raise RuntimeError(f"{command[0]}: no load report within {timeout} s; its standard error:\n{errors}")
        cpu = tree_cpu_seconds(process.pid)
        with site.lock:
            loaded, first, body = site.loaded, site.first_request, site.loaded_body
        # Quiet: no input, no page activity, until 2 s after the load.
        time.sleep(max(0.0, loaded + quiet - time.monotonic()))
        memory = tree_memory(process.pid)
    finally:
        if process.poll() is None:
            stop_tree(process)
        errors = process.stderr.read().decode(errors="replace").strip()
        process.stderr.close()
    return {
        "startup": loaded - start,
        "cpu": cpu,
        "first_request": (first - start) if first else None,
        "page_load": body.get("pageNow") / 1000 if isinstance(body, dict) and body.get("pageNow") else None,
        "memory": memory,
        "stderr": errors,
    }


# --- report ----------------------------------------------------------------------------------------

def mib(n):
    return n / (1024 * 1024)


def print_detail(label, run):
    print(f"    {label} processes:")
    for p in sorted(run["memory"]["processes"], key=lambda p: -p["pages"]):
        print(f"      {p['name']:<24} pid {p['pid']:<8} mapped {mib(p['pages'] * PAGE_SIZE):7.1f} MiB"
              f"  only here {mib(p['unique'] * PAGE_SIZE):7.1f} MiB")
    top = sorted(run["memory"]["by_label"].items(), key=lambda kv: -kv[1])[:20]
    print(f"    {label} largest mappings (each page counted once):")
    for name, pages in top:
        print(f"      {mib(pages * PAGE_SIZE):7.1f} MiB  {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--port", type=int, default=28771)
    parser.add_argument("--profile", choices=("cold", "warm"), default="cold")
    parser.add_argument("--quiet", type=float, default=2.0, help="seconds of quiet after the load")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--detail", action="store_true", help="per-process and per-mapping memory of each run")
    parser.add_argument("--json", help="write all figures to this file")
    parser.add_argument("--wayland", action="store_true", help="a headless GNOME Shell instead of Xvfb + openbox")
    parser.add_argument("variants", nargs="+", metavar="LABEL=COMMAND")
    args = parser.parse_args()

    variants = []
    for spec in args.variants:
        label, _, command = spec.partition("=")
        if not command:
            parser.error(f"variant {spec!r} is not LABEL=COMMAND")
        url = f"http://127.0.0.1:{args.port}/bench.html"
        variants.append((label, [part.replace("{url}", url) for part in shlex.split(command)]))
    if os.geteuid() != 0:
        parser.error("reading page frame numbers from /proc/PID/pagemap needs root")

    scratch = Path(tempfile.mkdtemp(prefix="quenlo-bench-"))
    warm_homes = {label: make_home(scratch) for label, _ in variants}
    runtime_dir = os.environ.get("XDG_RUNTIME_DIR")
    if not runtime_dir:
        runtime_dir = scratch / "runtime"
        runtime_dir.mkdir(mode=0o700)
    results = {label: [] for label, _ in variants}
    try:
        with (GnomeShell() if args.wayland else Display()) as display, Site(args.port) as site:
            if args.wayland:
                runtime_dir = display.runtime  # where a client finds the shell's Wayland socket
            print(f"profile {args.profile}, {args.rounds} rounds, quiet {args.quiet} s,"
                  f" display {'wayland' if args.wayland else display.name}", flush=True)
            for round_index in range(-1, args.rounds):   # round -1 is the warm-up
                shift = max(round_index, 0) % len(variants)
                order = variants[shift:] + variants[:shift]
                for label, command in order:
                    home = warm_homes[label] if args.profile == "warm" else make_home(scratch)
                    run = run_once(command, display, site, home, runtime_dir, args.quiet, args.timeout)
                    if args.profile == "cold":
                        shutil.rmtree(home, ignore_errors=True)
                    if round_index < 0:
                        if run["stderr"]:
                            print(f"  [{label} stderr] {run['stderr'][:2000]}", flush=True)
                        continue
                    results[label].append(run)
                    first = f"{run['first_request']:.3f}" if run["first_request"] is not None else "-"
                    in_page = f"{run['page_load']:.3f}" if run["page_load"] is not None else "-"
                    print(f"  round {round_index + 1:2} {label:<12} start-up {run['startup']:.3f} s"
                          f" (first request {first} s, in page {in_page} s, cpu {run['cpu']:.2f} s)"
                          f"  memory {mib(run['memory']['bytes']):7.1f} MiB"
                          f" (file/shared {mib(run['memory']['file_bytes']):6.1f},"
                          f" swapped {mib(run['memory']['swapped_bytes']):.1f},"
                          f" {len(run['memory']['processes'])} processes)", flush=True)
                    if args.detail:
                        print_detail(label, run)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    baseline = variants[-1][0]
    print("\nmedians:")
    for label, _ in variants:
        runs = results[label]
        # A warm profile may take the page from its HTTP cache, without asking the site.
        firsts = [r["first_request"] for r in runs if r["first_request"] is not None]
        first = f"{statistics.median(firsts):.3f} s" if firsts else "- (from cache)"
        print(f"  {label:<12} start-up {statistics.median(r['startup'] for r in runs):.3f} s"
              f"  first request {first}"
              f"  cpu {statistics.median(r['cpu'] for r in runs):.2f} s"
              f"  memory {mib(statistics.median(r['memory']['bytes'] for r in runs)):.1f} MiB")
    summary = {}
    for label, _ in variants[:-1]:
        pairs = list(zip(results[label], results[baseline]))
        startup_ratio = statistics.median(a["startup"] / b["startup"] for a, b in pairs)
        memory_ratio = statistics.median(a["memory"]["bytes"] / b["memory"]["bytes"] for a, b in pairs)
        cpu_ratio = statistics.median(a["cpu"] / b["cpu"] for a, b in pairs)
        summary[label] = {"startup_ratio": startup_ratio, "memory_ratio": memory_ratio, "cpu_ratio": cpu_ratio}
        print(f"\n{label}/{baseline}, median of the {len(pairs)} per-round ratios:")
        print(f"  start-up {startup_ratio:.3f}   memory {memory_ratio:.3f}   (cpu time to load {cpu_ratio:.3f})")
    if args.json:
        Path(args.json).write_text(json.dumps({"results": results, "ratios": summary}, indent=1))


if __name__ == "__main__":
    sys.exit(main())
