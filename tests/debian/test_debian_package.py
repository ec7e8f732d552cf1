"""The Debian package as a user meets it: installed with apt from the file, found through its desktop
entry, started from that entry's command against the fixture site, and purged without a trace.

The package is built with the fixture site's start address. Installing changes the machine, so every
step after the install is followed by a purge, also when it fails."""

import configparser
import glob
import io
import os
import shlex
import shutil
import struct
import subprocess
import tarfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

from harness import IDENTIFIER, SITE_PORT, Display, Program, Site, run

SOURCE_DIR = Path(os.environ.get("QUENLO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("QUENLO_DEB_BUILD_DIR", SOURCE_DIR / "build-deb-test"))
# A build already made as the package is built, for the fixture site: packed as it is.
PACK_DIR = os.environ.get("QUENLO_DEB_PACK_DIR", "")
PACKAGE = "quenlo"
START_URL = f"http://127.0.0.1:{SITE_PORT}/#/"
# What a login shell's PATH holds, so the entry's command resolves as the desktop would resolve it.
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
ICON_EXTENSIONS = ("png", "svg", "xpm")
# The icon sizes desktops ask for (menus, panels, switchers, docks, software centres).
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Without these the program runs, but videos most sites serve (H.264/AAC) do not play and emoji and
# Chinese, Japanese and Korean text show as boxes.
RECOMMENDED = {"gstreamer1.0-plugins-good", "gstreamer1.0-libav", "gstreamer1.0-plugins-bad",
               "fonts-noto-color-emoji", "fonts-noto-cjk"}


def as_root(*args, timeout=300):
    """Runs a command that changes the system; through sudo, never asking for a password, unless root."""
    prefix = [] if os.geteuid() == 0 else ["sudo", "-n"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    result = subprocess.run(prefix + list(args), capture_output=True, text=True, env=env, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"{args} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result.stdout


def apt_get(*args):
    # Another apt on the machine holds the lock for a while at most: wait for it rather than fail.
    return as_root("apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", *args, timeout=900)


def install_status():
    """dpkg's state of the package: "installed", "config-files", ... or "not-installed"."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE],
                            capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "not-installed"


def package_files(deb):
    """What the package would install: {absolute path: contents, or None for a folder}."""
    tar_bytes = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], capture_output=True,
                               check=True).stdout
    files = {}
    with tarfile.open(fileobj=io.BytesIO(tar_bytes)) as archive:
        for member in archive.getmembers():
            name = member.name.removeprefix("./").strip("/")
            if name:
                files["/" + name] = archive.extractfile(member).read() if member.isfile() else None
    return files


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def entry_command(entry):
    """The entry's command line without the field codes (%f, %U, ...) that a launcher fills in."""
    return [word for word in shlex.split(entry["Exec"]) if not (len(word) == 2 and word[0] == "%")]


def icon_files(name):
    """Where the desktop finds an icon of that name: a path as it is, or a name in the hicolor theme and
    the pixmaps folder."""
    if name.startswith("/"):
        return [name] if os.path.exists(name) else []
    found = []
    for extension in ICON_EXTENSIONS:
        found += glob.glob(f"/usr/share/icons/hicolor/*/apps/{name}.{extension}")
        found += glob.glob(f"/usr/share/pixmaps/{name}.{extension}")
    return found


def needed_libraries(program):
    """The files of the shared libraries the program links directly, as the loader resolves them."""
    dynamic = run("readelf", "--dynamic", "--wide", program)
    needed = {line.split("[", 1)[1].split("]", 1)[0] for line in dynamic.splitlines() if "(NEEDED)" in line}
    resolved = {}
    for line in run("ldd", program).splitlines():
        name, arrow, rest = line.strip().partition(" => ")
        if arrow and name in needed:
            resolved[name] = rest.split(" (", 1)[0]
    missing = needed - resolved.keys()
    if missing:
        raise AssertionError(f"the loader finds no file for {sorted(missing)}")
    return resolved


def dependency_names(depends):
    """Package names in a Depends field, alternatives included, versions and architectures dropped."""
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            names.add(alternative.split("(")[0].split(":")[0].strip())
    return names


def owner_package(path):
    """The package that installed a file; dpkg records some under /lib and some under /usr/lib, which are
    one folder on a merged /usr."""
    alias = path.removeprefix("/usr") if path.startswith("/usr/") else "/usr" + path
    for candidate in (path, alias):
        result = subprocess.run(["dpkg-query", "--search", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":", 1)[0].split(",")[0]
    raise AssertionError(f"no package owns {path}")


def purge_if_installed():
    if install_status() != "not-installed":
        apt_get("purge", PACKAGE)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build_dir = Path(PACK_DIR) if PACK_DIR else BUILD_DIR
        cls.deb = cls.pack(cls.build_dir) if PACK_DIR else cls.build()
        cls.files = package_files(cls.deb)
        cls.paths = set(cls.files)

    @staticmethod
    def build():
        command = [str(SOURCE_DIR / "scripts" / "build-deb.sh"), "-B", str(BUILD_DIR),
                   f"-DQUENLO_START_URL={START_URL}"]
        build = subprocess.run(command, capture_output=True, text=True, timeout=1500)
        if build.returncode != 0:
            output = build.stdout[-4000:] + build.stderr[-4000:]
            raise AssertionError(f"building the package failed:\n{output}")
        return Path(build.stdout.strip().splitlines()[-1])

    @staticmethod
    def pack(build_dir):
        for old in build_dir.glob("quenlo_*.deb"):
            old.unlink()
        result = subprocess.run(["cpack", "-G", "DEB"], cwd=build_dir, capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise AssertionError(f"packing failed:\n{result.stdout[-4000:]}{result.stderr[-4000:]}")
        [deb] = build_dir.glob("quenlo_*.deb")
        return deb

    def field(self, name):
        return run("dpkg-deb", "--field", str(self.deb), name).strip()

    def test_lintian_finds_no_error_or_warning(self):
        command = ["lintian", "--fail-on", "error,warning", "--display-info", str(self.deb)]
        result = subprocess.run(command, capture_output=True, text=True, timeout=600)
        print(result.stdout + result.stderr, end="")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_depends_on_every_linked_library_and_the_sandbox_programs(self):
        depends = dependency_names(self.field("Depends"))
        program = self.build_dir / "app" / "quenlo"
        for library, path in needed_libraries(str(program)).items():
            self.assertIn(owner_package(path), depends, f"{library} ({path})")
        sandbox = run(str(SOURCE_DIR / "scripts" / "setup-debian.sh"), "--runtime-depends")
        self.assertLessEqual(dependency_names(sandbox), depends)
        self.assertEqual(self.field("Architecture"), run("dpkg", "--print-architecture").strip())

    def test_recommends_the_media_decoders_and_fonts_sites_need(self):
        recommends = dependency_names(self.field("Recommends"))
        self.assertLessEqual(RECOMMENDED, recommends)
        # Recommended only: a minimal install must still be able to leave them out.
        self.assertEqual(recommends & dependency_names(self.field("Depends")), set())
        for package in recommends:
            known = subprocess.run(["apt-cache", "show", "--no-all-versions", package], capture_output=True)
            self.assertEqual(known.returncode, 0, f"Debian has no package {package}")

    def test_carries_the_icon_at_every_size_desktops_ask_for(self):
        for size in ICON_SIZES:
            path = f"/usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png"
            self.assertIn(path, self.files)
            width, height = struct.unpack_from(">II", self.files[path], 16)
            self.assertEqual((width, height), (size, size), path)
        self.assertIn(f"/usr/share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg", self.files)

    def test_version_is_the_newest_release_of_the_metainfo(self):
        [metainfo] = [path for path in self.files if path.startswith("/usr/share/metainfo/")]
        releases = ElementTree.fromstring(self.files[metainfo]).findall("releases/release")
        self.assertEqual(self.field("Version"), releases[0].get("version"))

    def test_carries_a_compiled_catalogue_for_every_language_of_the_sources(self):
        languages = [line.strip() for line in (SOURCE_DIR / "po" / "LINGUAS").read_text().splitlines()
                     if line.strip() and not line.startswith("#")]
        self.assertTrue(languages)
        for language in languages:
            catalogue = self.files.get(f"/usr/share/locale/{language}/LC_MESSAGES/quenlo.mo")
            self.assertIsNotNone(catalogue, language)
            self.assertEqual(catalogue[:4], b"\xde\x12\x04\x95", f"{language}: not a compiled catalogue")

    def test_installs_starts_from_its_desktop_entry_and_purges_without_a_trace(self):
        self.remove_left_over_test_package()
        existed_before = {path for path in self.paths if os.path.lexists(path)}
        self.addCleanup(purge_if_installed)
        apt_get("install", "--no-install-recommends", str(self.deb))
        self.assertEqual(install_status(), "installed")
        installed = set(run("dpkg-query", "--listfiles", PACKAGE).splitlines())
        self.assertEqual({path for path in self.paths if not os.path.lexists(path)}, set(),
                         "package files missing after the install")

        entry_path, program = self.check_desktop_entry(installed)
        self.start_from_entry(program, read_desktop_entry(entry_path))

        apt_get("purge", PACKAGE)
        self.assertEqual(install_status(), "not-installed")
        left = {path for path in self.paths if os.path.lexists(path)} - existed_before
        self.assertEqual(left, set(), "left behind by the purge")

    def check_desktop_entry(self, installed):
        """Validates the installed desktop entry; returns it and the program its command starts."""
        entries = [path for path in installed if path.startswith("/usr/share/applications/")
                   and path.endswith(".desktop")]
        self.assertEqual(len(entries), 1, entries)
        entry_path = entries[0]
        validation = subprocess.run(["desktop-file-validate", "--no-hints", entry_path],
                                    capture_output=True, text=True)
        self.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))

        entry = read_desktop_entry(entry_path)
        command = entry_command(entry)
        # The program reads no command line, so the entry's command is the program alone.
        self.assertEqual(len(command), 1, entry["Exec"])
        program = shutil.which(command[0], path=SYSTEM_PATH)
        self.assertIsNotNone(program, f"Exec={entry['Exec']} finds no program")
        self.assertIn(os.path.realpath(program), installed)
        icons = icon_files(entry["Icon"])
        self.assertTrue(icons, f"Icon={entry['Icon']} names no icon file")
        for icon in icons:
            self.assertIn(icon, installed)
        return entry_path, program

    def start_from_entry(self, program, entry):
        """Starts the installed program as the menu would, and sees its window show the start page."""
        with Display() as display, Site() as site:
            launched = Program(display, binary=program)
            try:
                launched.start()
                window = launched.wait_window(timeout=60)
                self.assertTrue(site.report("loaded", timeout=60)["href"].startswith(site.origin))
                # Docks and task bars match the window to the menu entry by its class, whose
                # instance part they compare with StartupWMClass first.
                wm_class = display.x("xprop", "-id", window, "WM_CLASS")
                self.assertIn(f'"{entry["StartupWMClass"]}"', wm_class.split("=", 1)[1].split(",")[0])
                self.assertEqual(launched.close(), 0)
            finally:
                launched.cleanup()

    def remove_left_over_test_package(self):
        """Purges the package when an earlier run of this test was cut off before its own purge; refuses to
        touch a package that a person installed (its program would not open the fixture site)."""
        status = install_status()
        if status == "not-installed":
            return
        program = Path("/usr/bin") / PACKAGE
        if program.exists() and START_URL.encode() not in program.read_bytes():
            self.fail(f"{PACKAGE} is installed and was not built by this test; remove it first")
        apt_get("purge", PACKAGE)


if __name__ == "__main__":
    unittest.main()
