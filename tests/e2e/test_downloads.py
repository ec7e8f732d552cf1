"""Downloads as a person starts them, by clicking links: each lands complete in the Downloads folder
under a safe name that replaces no file, a download the server cuts short leaves nothing behind, the
page stays, and a shelf at the bottom shows them."""

import http.server
import json
import os
import re
import socketserver
import subprocess
import threading
import time
import unittest

import accessibility

from harness import HERE, SITE_PORT, ProgramTest, WindowGeometry, wait_for
from session_services import NotificationService

PLACES = {"zip": 25, "attr": 65, "blob": 105, "data": 145, "control": 185, "long": 225, "cut": 265,
          "hostile": 305, "slow": 345, "popup": 385, "many": 425, "missing": 465, "gone": 505,
          "gone-page": 545,
          # The second column: (x, y).
          "picture": (360, 25), "named": (360, 65), "ordinary": (360, 105)}


class DownloadServer:
    """A second fixture server, one port above the site: a response with a hostile file name, and one
    that ends long before the length it announced."""

    def __enter__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path == "/hostile":
                    body = b"hostile body"
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="../../.profile"')
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                elif self.path == "/cut":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="cut.bin"')
                    self.send_header("Content-Length", "10000000")
                    self.end_headers()
                    self.wfile.write(b"x" * 100000)
                    self.wfile.flush()
                    time.sleep(0.5)
                    self.close_connection = True
                elif self.path == "/slow":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="slow.bin"')
                    self.send_header("Content-Length", str(30 * 10000))
                    self.end_headers()
                    for _ in range(30):
                        self.wfile.write(b"s" * 10000)
                        self.wfile.flush()
                        time.sleep(0.1)
                elif self.path == "/missing":
                    body = b"<h1>Not Found</h1>"
                    self.send_response(404)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="missing.bin"')
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                elif self.path in ("/gone", "/gone-page"):
                    # Error answers that are no attachment: one of a type the view cannot show, one
                    # the site's own error page.
                    if self.path == "/gone":
                        content_type, body = "application/zip", b"PK not a zip"
                    else:
                        content_type, body = "text/html", (
                            b'<!doctype html><title>gone</title><p>This file is gone.<script>fetch("http://127.0.0.1:'
                            + str(SITE_PORT).encode() + b'/report", {method: "POST", body: JSON.stringify('
                            b'{kind: "error-page"})})</script>')
                    self.send_response(404)
                    self.send_header("Content-Type", content_type)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                else:
                    self.send_error(404)

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", SITE_PORT + 1), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class DownloadTest(ProgramTest):
    # Where the user's desktop says downloads go (user-dirs.dirs), relative to the home; None for no
    # such setting, which means "Downloads" in the home.
    configured_folder = None
    accessible = False

    def setUp(self):
        super().setUp()
        server = DownloadServer().__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        self.program = self.prepare_program(accessible=self.accessible)
        self.folder = self.program.home / (self.configured_folder or "Downloads")
        if self.configured_folder:
            user_dirs = self.program.home / "config" / "user-dirs.dirs"
            user_dirs.parent.mkdir(parents=True, exist_ok=True)
            user_dirs.write_text(f'XDG_DOWNLOAD_DIR="$HOME/{self.configured_folder}"\n')
        self.folder.mkdir()
        (self.folder / "archive.zip").write_bytes(b"the user's own file")
        self.prepare_folder()
        self.start_program(self.program, "/downloads.html")
        self.window = self.program.wait_window()
        self.ready = self.site.report("downloads-ready")

    def prepare_folder(self):
        pass

    def click(self, place):
        x, y = PLACES[place] if isinstance(PLACES[place], tuple) else (60, PLACES[place])
        self.display.click(self.window, {"x": x, "y": y})

    def files(self):
        # A .part file may be renamed between listing the folder and reading it.
        found = {}
        for path in self.folder.iterdir():
            try:
                found[path.name] = path.read_bytes()
            except FileNotFoundError:
                pass
        return found

    def wait_files(self, names):
        return wait_for(lambda: self.files() if set(self.files()) >= set(names) else None, timeout=20,
                        what=f"{names} in the Downloads folder; have {sorted(self.files())}")

    def site_file(self, name):
        return (HERE / "site" / name).read_bytes()


class Downloads(DownloadTest):
    def test_each_kind_arrives_complete_under_a_safe_unique_name_and_the_page_stays(self):
        long_name = "a" * 196 + ".txt"
        expected = {
            "archive (1).zip": (self.site_file("files/archive.zip")),
            "renamed notes.txt": self.site_file("files/notes.txt"),
            "x": b"blob body",
            "bashrc": b"dotfile",
            long_name: b"long body",
            "profile": b"hostile body",
        }
        for place in ("zip", "attr", "blob", "data", "control", "long", "hostile"):
            self.click(place)
            time.sleep(0.3)
        self.wait_files(list(expected) + ["archive.zip"])
        wait_for(lambda: len(self.files()) == len(expected) + 2 and
                 not any(name.endswith(".part") for name in self.files()), what="every download to finish")
        files = self.files()
        self.assertEqual(files.pop("archive.zip"), b"the user's own file")
        # The engine may change a name with control characters before it suggests it; what arrives
        # holds none and is no hidden file.
        [control_name] = [name for name, body in files.items() if body == b"control body"]
        files.pop(control_name)
        self.assertTrue(control_name.isprintable() and not control_name.startswith("."), repr(control_name))
        self.assertEqual(files, expected)
        self.assertEqual(list((self.program.home).glob("x")), [], "a name left the folder")

        # The page is still the one that started them, now above the shelf.
        self.assertEqual([r for r in self.site.requests if r["path"] == "/downloads.html"][1:], [])
        self.assertLess(self.site.report("viewport")["height"], self.ready["height"])

    def test_a_link_that_asks_to_be_saved_in_a_new_tab_is_saved_and_the_page_stays(self):
        # A picture the site could show, served without a file name: the link's download attribute
        # is what asks for it to be saved.
        self.click("picture")
        self.click("named")
        files = self.wait_files(["pixel.svg", "minutes.txt"])
        self.assertEqual(files["pixel.svg"], self.site_file("pixel.svg"))
        self.assertEqual(files["minutes.txt"], self.site_file("files/notes.txt"))
        # Still the page that offered them, now above the shelf.
        self.assertLess(self.site.report("viewport")["height"], self.ready["height"])
        self.assertEqual([r for r in self.site.requests if r["path"] == "/downloads.html"][1:], [])

    def test_a_download_the_server_cuts_short_leaves_nothing_behind(self):
        self.click("cut")
        viewport = self.site.report("viewport")
        self.assertLess(viewport["height"], self.ready["height"], "no shelf appeared")
        time.sleep(3)
        self.assertEqual(self.files(), {"archive.zip": b"the user's own file"})

    def test_what_a_killed_run_left_half_downloaded_is_gone_after_the_next_start(self):
        self.click("slow")
        partial = wait_for(lambda: next((n for n in self.files() if re.fullmatch(r"slow\.bin\.[0-9a-f]{8}\.part", n)), None),
                           what="the partial file")
        # Another program's partial file of the same name: never the program's to remove.
        (self.folder / "slow.bin.part").write_bytes(b"another program's download")
        (self.folder / "film.mkv.part").write_bytes(b"another program's download")
        self.program.kill()
        long_ago = time.time() - 120
        for path in self.folder.iterdir():
            os.utime(path, (long_ago, long_ago))
        self.assertIn(partial, self.files())

        self.launch("/blank.html", home=self.program.home).wait_window()
        wait_for(lambda: partial not in self.files(), what="the partial file to go")
        # A kill in the middle of the engine's write of its partial file can leave that write's hidden
        # temporary file (.goutputstream-*), which names nothing it could be traced back to.
        visible = [name for name in self.files() if not name.startswith(".goutputstream-")]
        self.assertEqual(sorted(visible), ["archive.zip", "film.mkv.part", "slow.bin.part"])

    def test_a_download_that_ends_while_the_window_is_unfocused_is_announced(self):
        service = NotificationService()
        self.addCleanup(service.stop)

        self.click("zip")
        self.wait_files(["archive (1).zip"])
        self.click("slow")
        self.display.x("xdotool", "windowminimize", "--sync", self.window)
        self.wait_files(["slow.bin"])
        calls = str(wait_for(lambda: service.calls("Notify"), what="a notification"))
        self.assertIn("slow.bin", calls)
        self.assertNotIn("archive", calls, "a download that ended in the focused window was announced")

    def test_a_hundred_downloads_change_neither_the_window_nor_its_recorded_size(self):
        before = WindowGeometry(self.display, self.window)
        time.sleep(0.5)  # the start's size is recorded
        recorded = json.loads(self.program.state_file.read_text())["window_size"]
        self.click("many")
        def settled():
            """The saved downloads once no more arrive. The engine lets some of such a burst go
            (more of them the slower the machine); forty rows are already far taller than a screen."""
            before = sorted(self.files())
            time.sleep(2)
            now = sorted(self.files())
            done = now == before and not any(n.endswith(".part") for n in now)
            saved = [n for n in now if n.startswith("many-")]
            return saved if done and len(saved) >= 40 else None
        wait_for(settled, timeout=90, what="at least forty of the downloads to arrive")
        time.sleep(1)
        after = WindowGeometry(self.display, self.window)
        self.assertEqual((after.width, after.height), (before.width, before.height))
        self.assertEqual(json.loads(self.program.state_file.read_text())["window_size"], recorded)
        # The shelf took some of the page's height, not all of it.
        self.assertGreater(self.site.report("viewport")["height"], self.ready["height"] // 2)


class ShelfByKeyboard(DownloadTest):
    accessible = True

    def test_f6_reaches_the_shelf_and_escape_puts_it_away_until_the_next_download(self):
        pid = self.program.process.pid
        self.click("zip")
        accessibility.wait_find(pid, "push button", "Show in Folder")
        self.display.x("xdotool", "key", "F6")
        wait_for(lambda: ("push button", "Open") in accessibility.focused(pid), what="the keyboard on the shelf")
        self.display.x("xdotool", "key", "Tab")
        wait_for(lambda: ("push button", "Show in Folder") in accessibility.focused(pid),
                 what="the keyboard on the next button")
        self.display.x("xdotool", "key", "Escape")
        wait_for(lambda: accessibility.find(pid, "push button", "Show in Folder") is None,
                 what="the shelf to go")
        # The page has the keyboard again: F6 from it comes back to the page, there being no bar.
        self.assertNotIn(("push button", "Open"), accessibility.focused(pid))
        # A new download brings the shelf back, with the earlier one still on it.
        self.click("attr")
        accessibility.wait_find(pid, "label", "renamed notes.txt")
        self.assertIsNotNone(accessibility.find(pid, "label", "archive (1).zip"))


class PopupDownloads(DownloadTest):
    """A page opened by the site in a popup downloads a file: it is the program's download like any
    other, whether or not the desktop names a Downloads folder. The popup, left with no page, closes."""
    accessible = True

    def test_a_popups_download_replaces_no_file_shows_on_the_main_shelf_and_closes_the_popup(self):
        self.click("popup")
        saved = self.wait_files(["archive (1).zip"])
        wait_for(lambda: not any(name.endswith(".part") for name in self.files()), what="the download to end")
        self.assertEqual(saved["archive.zip"], b"the user's own file")
        self.assertEqual(self.files()["archive (1).zip"], self.site_file("files/archive.zip"))
        self.assertIsNotNone(accessibility.wait_find(self.program.process.pid, "label", "archive (1).zip"))
        self.assertEqual(sorted(p.name for p in self.program.home.glob("archive*")), [], "saved into the home")
        wait_for(lambda: self.program.visible_windows() == [self.window], what="the empty popup to close")

    def test_popups_that_were_downloads_leave_their_places_to_the_next_popup(self):
        # As many as may be open at once: each one's place is free again once its download began.
        for number in range(1, 6):
            self.click("popup")
            self.wait_files([f"archive ({number}).zip"])
            # Off the button, so that the next click moves the pointer again.
            self.display.x("xdotool", "mousemove", "0", "0")
        wait_for(lambda: not any(name.endswith(".part") for name in self.files()), what="the downloads to end")
        for number in range(1, 6):
            self.assertEqual(self.files()[f"archive ({number}).zip"], self.site_file("files/archive.zip"))
        wait_for(lambda: self.program.visible_windows() == [self.window], what="no popup left")
        # The main window's shelf shows them.
        self.assertIsNotNone(accessibility.wait_find(self.program.process.pid, "label", "archive (5).zip"))

        self.click("ordinary")
        self.site.wait_request("/blank.html")
        popup = wait_for(lambda: ([w for w in self.program.visible_windows() if w != self.window] or [None])[0],
                         what="the ordinary popup")
        # Its title follows its page, named once the page is known.
        wait_for(lambda: "127.0.0.1" in self.display.x("xprop", "-id", popup, "_NET_WM_NAME"),
                 what="the popup's title to name its site")


class ConfiguredFolderPopupDownloads(PopupDownloads):
    configured_folder = "Saved files"


class ErrorAnswers(DownloadTest):
    accessible = True

    def test_an_error_answer_is_not_saved_and_the_shelf_says_why(self):
        self.click("missing")
        accessibility.wait_text(self.program.process.pid, "missing.bin — failed: Not Found")
        self.assertEqual(self.files(), {"archive.zip": b"the user's own file"})

    def test_an_error_the_view_cannot_show_fails_on_the_shelf_and_an_error_page_is_shown(self):
        self.click("gone")
        accessibility.wait_text(self.program.process.pid, "gone.zip — failed: Not Found")
        self.click("gone-page")
        self.site.report("error-page")
        self.assertEqual(self.files(), {"archive.zip": b"the user's own file"})


class ReadOnlyFolder(DownloadTest):
    accessible = True

    def prepare_folder(self):
        if os.geteuid() != 0:
            self.folder.chmod(0o555)
            self.addCleanup(self.folder.chmod, 0o755)
            return
        # Permissions do not stop the superuser: the folder is made read-only as a mount.
        if subprocess.run(["mount", "--bind", str(self.folder), str(self.folder)]).returncode != 0:
            self.skipTest("cannot make a read-only folder here")
        self.addCleanup(subprocess.run, ["umount", "-l", str(self.folder)])
        subprocess.run(["mount", "-o", "remount,ro,bind", str(self.folder)], check=True)

    def test_a_folder_that_cannot_be_written_says_so_on_the_shelf(self):
        self.click("attr")
        accessibility.wait_text(self.program.process.pid,
                                "Could not save renamed notes.txt: the Downloads folder is read-only")
        self.assertEqual(self.files(), {"archive.zip": b"the user's own file"})


if __name__ == "__main__":
    unittest.main()
