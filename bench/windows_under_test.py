"""The windows a benchmark measures side by side, and how each is built, started and weighed.

Three kinds of window open the same fixture page:
  program   the program, built for the fixture site (bench/build.sh);
  bare      a bare WebKitGTK window (bench/bare_window.c), with --bare-with NAME=OPTIONS adding
            more of them with some engine settings each ("bare+NAME");
  chromium  Debian's Chromium in app mode (chromium --app=URL), the peer on another engine, in a
            private profile with everything that would reach past loopback turned off
            (./scripts/setup-debian.sh --with-bench installs it).
A benchmark adds the shared options with add_window_options(), then calls build() and variants();
each variant is a LABEL=COMMAND string in which {url} stands for the start address and {home} for
the window's own home folder. Or it is given LABEL=COMMAND strings of its own and builds nothing.

Memory of a window is that of its whole process tree (the program or browser and every helper it
started), read two ways:
  USS   each process's private pages (Private_Clean + Private_Dirty + Swap of smaps_rollup), summed
        over the tree. A page two processes of the tree share counts in neither: Chromium's
        renderers are forked from its zygote and share with it every page the zygote wrote before
        the fork, and the engine processes share memory for tiles and pictures with each other, so
        USS leaves that out on both sides.
  own   every page the tree made for itself, counted once however many of its processes map it:
        anonymous pages (heap, stacks, copies of written library pages) and shared memory that is
        not a file on disk (memfd, /dev/shm, shared anonymous, System V), plus swapped-out pages;
        library and other file pages stay out (they are the disk's, shared with every program).
        For Chromium this counts the zygote's pages once, whether only the zygote or also its
        renderers map them, and its discardable picture memory (memfd) once; it is the fairer
        figure across engines. Reading page frame numbers from /proc/PID/pagemap needs root.
"""

import contextlib
import importlib.util
import os
import shlex
import shutil
import json
import subprocess
import sys
import threading
import time
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
E2E_DIR = SOURCE_DIR / "tests" / "e2e"

# Chromium's switches that keep it quiet and on loopback: no first-run page, no sync, no updates of
# its components, no default-browser question, no background requests, and a host resolver that
# answers nothing but loopback. As root (the bench reads pagemap) it only starts without its sandbox.
CHROMIUM_SWITCHES = [
    "--no-first-run", "--no-default-browser-check", "--disable-sync", "--disable-component-update",
    "--disable-background-networking", "--disable-default-apps", "--disable-extensions",
    "--disable-breakpad", "--disable-features=Translate,MediaRouter,OptimizationHints,DialMediaRouteProvider",
    "--metrics-recording-only", "--password-store=basic", "--use-mock-keychain", "--noerrdialogs",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--window-size=412,628",
]


def e2e_module(name):
    """The end-to-end tests' module tests/e2e/NAME.py (the harness's Xvfb + openbox display, the
    headless GNOME Shell), imported from its file: the bench and the tests drive one display."""
    if name in sys.modules:
        return sys.modules[name]
    if name != "harness":
        e2e_module("harness")   # what the tests' other modules import by that name
    spec = importlib.util.spec_from_file_location(name, E2E_DIR / f"{name}.py")
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


def Display():   # noqa: N802  (a class of the harness's)
    """An Xvfb server with openbox on it, as the end-to-end tests use."""
    return e2e_module("harness").Display()


def GnomeShell():   # noqa: N802
    """A headless GNOME Shell on Wayland, as the end-to-end tests use (needs Debian's python3-gi)."""
    return e2e_module("gnome_shell").GnomeShell()


# --- which windows -------------------------------------------------------------------------------

def add_window_options(parser, chromium=True):
    """The options every side-by-side benchmark takes. Positional LABEL=COMMAND variants replace the
    built windows altogether."""
    parser.add_argument("--port", type=int, default=28771)
    parser.add_argument("--build-dir", default=str(SOURCE_DIR / "build-bench"),
                        help="where the program and the bare window are built")
    parser.add_argument("--nice", type=int, default=None, help="run at this niceness (root may raise it)")
    parser.add_argument("--bare-with", action="append", default=[], metavar="NAME=OPTIONS",
                        help="adds a bare window with these options, labelled bare+NAME")
    parser.add_argument("--no-program", action="store_true", help="leaves the program out")
    parser.add_argument("--no-bare", action="store_true", help="leaves the plain bare window out")
    parser.add_argument("--chromium", default="chromium" if chromium else None, metavar="COMMAND",
                        help="Chromium's command (default: chromium if installed)")
    parser.add_argument("--no-chromium", dest="chromium", action="store_const", const=None,
                        help="leaves Chromium out")
    parser.add_argument("variants", nargs="*", metavar="LABEL=COMMAND",
                        help="windows of your own instead of the built ones; {url} is the start address")


def set_niceness(args):
    if args.nice is None:
        return
    try:
        os.nice(args.nice - os.nice(0))
    except OSError as error:
        print(f"niceness {args.nice} not set ({error}); running at {os.nice(0)}", file=sys.stderr)


def build(args):
    """Builds the program for the fixture site on the bench's port, and the bare window beside it."""
    env = dict(os.environ, source_dir=str(SOURCE_DIR), build_dir=args.build_dir, port=str(args.port))
    subprocess.run(["sh", "-c", '. "$source_dir/bench/build.sh"'], env=env, check=True)


def variants(parser, args, bare_options=""):
    """[(label, command with {url} and {home})]: the windows the options ask for, built first; or
    the LABEL=COMMAND variants given. The plain bare window comes last (the baseline of ratios)."""
    if args.variants:
        chosen = []
        for spec in args.variants:
            label, _, command = spec.partition("=")
            if not command:
                parser.error(f"variant {spec!r} is not LABEL=COMMAND")
            chosen.append((label, command))
        return chosen
    for spec in args.bare_with:
        if "=" not in spec:
            parser.error(f"--bare-with {spec!r} is not NAME=OPTIONS")
    build(args)
    bare = f"{shlex.quote(args.build_dir + '/bench/bare_window')} {bare_options}".strip()
    chosen = []
    if not args.no_program:
        chosen.append(("program", shlex.quote(args.build_dir + "/app/quenlo")))
    if args.chromium:
        if shutil.which(shlex.split(args.chromium)[0]):
            chosen.append(("chromium", chromium_command(args.chromium)))
        else:
            print(f"{args.chromium}: not found, Chromium left out"
                  " (./scripts/setup-debian.sh --with-bench installs it)", file=sys.stderr)
    for spec in args.bare_with:
        name, _, options = spec.partition("=")
        chosen.append((f"bare+{name}", f"{bare} {options} {{url}}"))
    if not args.no_bare:
        chosen.append(("bare", f"{bare} {{url}}"))
    if not chosen:
        parser.error("no window left to measure")
    return chosen


def chromium_command(chromium="chromium"):
    switches = list(CHROMIUM_SWITCHES)
    if os.geteuid() == 0:
        switches.append("--no-sandbox")
    return " ".join([chromium, "--user-data-dir={home}/chromium-profile", "--app={url}"]
                    + [shlex.quote(s) for s in switches])


def command_line(command, url):
    """A variant's command as a list, {url} replaced ({home} is, when the window is started)."""
    return [part.replace("{url}", url) for part in shlex.split(command)]


# --- starting them apart -------------------------------------------------------------------------

@contextlib.contextmanager
def session_bus():
    """A D-Bus session bus of its own, so that the program's single-instance check sees no other run."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              start_new_session=True)
    try:
        yield daemon.stdout.readline().strip()
    finally:
        daemon.terminate()
        daemon.wait()


def start_apart(stack, run, scratch, log):
    """Starts `run["command"]` (a command with {url} already replaced; {home} is replaced here) on an
    Xvfb + openbox display, a session bus and a home of its own, all ended with `stack`; sets
    `run["log"]` (its output), `run["process"]` and `run["display"]`."""
    from measure import make_home, stop_tree
    display = stack.enter_context(Display())
    bus = stack.enter_context(session_bus())
    home = make_home(scratch)
    env = dict(display.env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
               XDG_DATA_HOME=str(home / "data"), XDG_CACHE_HOME=str(home / "cache"),
               DBUS_SESSION_BUS_ADDRESS=bus)
    run["log"] = log
    run["display"] = display
    command = [part.replace("{home}", str(home)) for part in run["command"]]
    with open(log, "wb") as out:
        run["process"] = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=out, start_new_session=True)
    stack.callback(stop_tree, run["process"])


def wait_while_running(runs, finished, deadline, what):
    """Waits until `finished()` holds, looking every second: fails with `what` once
    time.monotonic() passes `deadline`, and at once when a window of `runs` has ended."""
    while not finished():
        if time.monotonic() > deadline:
            raise RuntimeError(what)
        for run in runs:
            if run["process"].poll() is not None:
                raise RuntimeError(f"{run['label']} ended early; see {run['log']}")
        time.sleep(1)


def show_log_ends(runs, failed):
    """Writes the end of the log of each window of `runs` for which `failed(run)` holds to standard
    error, where the reason it failed most likely is."""
    for run in runs:
        if run.get("log") and Path(run["log"]).exists() and failed(run):
            sys.stderr.write(Path(run["log"]).read_text(errors="replace")[-3000:])


# --- what the site knows of them ------------------------------------------------------------------

class SiteRuns:
    """The site's record of the windows under test: each run by its label, and the run of the window
    being started, whose label the start page passes on. Started one at a time (start_apart)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.pending = None
        self.runs = {}

    def expect(self, run):
        with self.lock:
            self.pending = run
            self.runs[run["label"]] = run

    def starting(self):
        """The run of the window being started."""
        with self.lock:
            return self.pending

    def reported(self, body):
        """(report, its run) for the JSON a page posted; the run is None for a label of no window."""
        report = json.loads(body or b"{}")
        with self.lock:
            return report, self.runs.get(report.get("label"))


# --- weighing them -------------------------------------------------------------------------------

def _not_on_disk(label):
    """Whether a mapping's pages are memory of the process's own rather than a file's."""
    return (not label.startswith("/") or "(deleted)" in label or label.startswith("/memfd:")
            or label.startswith("/dev/shm/") or label.startswith("/SYSV"))


def tree_own(root):
    """Bytes of the pages the tree made for itself, each counted once (see the module's notes)."""
    from measure import PAGE_SIZE, PFN_MASK, PRESENT, SWAPPED, FILE_OR_SHARED_ANON, mapped_pages, process_tree
    own, swapped = set(), set()
    for pid in process_tree(root):
        for label, entries in mapped_pages(pid) or ():
            ours = _not_on_disk(label)
            for entry in entries:
                if entry & PRESENT:
                    if ours or not entry & FILE_OR_SHARED_ANON:
                        own.add(entry & PFN_MASK)
                elif entry & SWAPPED:
                    swapped.add(entry & PFN_MASK)
    if own == {0}:
        raise RuntimeError("page frame numbers read as 0: run as root")
    return (len(own) + len(swapped)) * PAGE_SIZE


def weigh(root):
    """{"uss", "pss", "own", "processes"} of the tree, bytes."""
    from measure import tree_smaps
    memory = tree_smaps(root)
    memory["own"] = tree_own(root)
    return memory


def mib(n):
    return n / (1024 * 1024)
