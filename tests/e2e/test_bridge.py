"""The command bridge as pages meet it: what a local page may call, how every page of the site is
refused however it dresses its calls, the file scheme, and the placeholder page the shell serves.

Local pages are reached as the program allows: a test build starts at a local page, which goes on
to the local page the test names. Test-only local pages live beside the shipped ones in the test
build and report to the fixture site. No page of the site can send the window, or a frame of its
own, to the local origin or the command scheme."""

import unittest

from harness import IDENTIFIER, ProgramTest, WindowGeometry, ppm_pixels, state_atoms, wait_for

ACL = "Command {} not allowed by ACL"
SECRET = "bridge-secret-content"
SECRET_FILE = "bridge-secret.txt"


def refused(command):
    return {"error": ACL.format(command)}


class Image:
    """The program window's client area as the X server shows it."""

    def __init__(self, display, window):
        self.width, self.height, self.pixels = ppm_pixels(display.capture(window))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def rows_where(self, test):
        return [y for y in range(self.height) if any(test(self.pixel(x, y)) for x in range(self.width))]

    def columns_where(self, test, rows):
        return [x for x in range(self.width) if any(test(self.pixel(x, y)) for y in rows)]

    def share(self, colour):
        count = sum(1 for y in range(self.height) for x in range(self.width) if self.pixel(x, y) == colour)
        return count / (self.width * self.height)


class BridgeTest(ProgramTest):
    def start(self, start_page, files=()):
        """Starts the program after writing `files` ((path in its home, text), ...) into its home;
        "{home}" in the start page's address names that home."""
        program = self.prepare_program()
        for relative, text in files:
            path = program.home / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return self.start_program(program, start_page.format(home=program.home))

    def assert_files_refused(self, answers):
        for path, answer in answers.items():
            self.assertEqual(answer["status"], 403, path)
            self.assertNotIn(SECRET, answer["body"], path)
            self.assertNotIn("root:", answer["body"], path)


class LocalPages(BridgeTest):
    def test_a_listening_local_page_hears_of_every_change_to_the_window_state(self):
        program = self.start("/go-local.html?page=test-bridge-store-events.html")
        window = program.wait_window()
        self.assertNotIn("error", self.site.report("store-listening"))
        self.display.x("xdotool", "windowsize", window, "500", "640")

        def size_and_next():
            """The change to 500×640 and the one the page heard right after it, once both arrived."""
            changes = sorted(self.site.reports_of("store-change"), key=lambda change: change["heard"])
            for i, change in enumerate(changes[:-1]):
                if change["key"] == "window_size" and change["value"] == {"height": 640, "width": 500}:
                    if changes[i + 1]["heard"] == change["heard"] + 1:
                        return change, changes[i + 1]
            return None
        change, fullscreen = wait_for(size_and_next, timeout=20, what="the new size and the change after it")
        self.assertEqual(change["path"], str(program.state_file))
        self.assertIs(change["exists"], True)
        self.assertIsInstance(change["resourceId"], int)
        self.assertEqual((fullscreen["key"], fullscreen["value"]), ("window_fullscreen", {"fullscreen": False}))

    def test_a_local_page_reaches_the_granted_commands_and_no_others(self):
        program = self.start("/go-local.html?page=test-bridge-calls.html", [(SECRET_FILE, SECRET)])
        secret = program.home / SECRET_FILE
        window = program.wait_window()
        report = self.site.report("calls")
        results = report["results"]
        geometry = WindowGeometry(self.display, window)
        self.assertTrue(report["page"].startswith("quenlo://localhost/test-bridge-calls.html"))

        granted = {
            "app.version": "1.0.1",
            "app.name": "Quenlo",
            "app.identifier": IDENTIFIER,
            "app.pelto_version": "0.9.0",
            "window.inner_size": {"width": geometry.width, "height": geometry.height},
            "window.title": "Quenlo",
            "window.theme": "light",
            "window.is_fullscreen": False,
            "window.is_visible": True,
            "window.is_decorated": True,
            "window.is_resizable": True,
            "window.scale_factor": 1,
            "window.get_all_windows": ["main"],
            "webview.get_all_webviews": [{"label": "main", "windowLabel": "main"}],
            "webview.webview_size": {"width": geometry.width, "height": geometry.height},
            "webview.webview_position": {"x": 0, "y": 0},
            "webview.internal_toggle_devtools": None,
            "path.join": "b/c/",
            "path.basename": "y",
            "path.extname": ".gz",
            "path.resolve_directory AppConfig": str(program.home / "config" / IDENTIFIER),
            "path.resolve_directory Home": str(program.home / "a" / "b"),
            "event.emit": None,
            "event.emit_to main": None,
            "event.emit_to nobody": None,
            "image.size": {"width": 2, "height": 1},
            "image.rgba": [255, 0, 0, 255, 0, 255, 0, 128],
            "resources.close": None,
            "image.size of png": {"width": 3, "height": 2},
            "image.rgba of png": [10, 200, 30, 255],
            "menu.append": None,
            "menu.set_checked": None,
        }
        for name, value in granted.items():
            self.assertEqual(results[name], {"value": value}, name)
        self.assertEqual((geometry.width, geometry.height), (412, 628))
        frame_width, frame_height = geometry.frame_size
        self.assertEqual(results["window.outer_size"]["value"], {"width": frame_width, "height": frame_height})
        monitor = results["window.monitor_from_point"]["value"]
        self.assertEqual((monitor["position"], monitor["size"]),
                         ({"x": 0, "y": 0}, {"width": 1920, "height": 1080}))
        self.assertEqual(results["heard"], [{"n": 1}, {"n": 2}, {"n": 4}])

        # Changing the window is not granted, even to a local page; the window stays as it was.
        for command in ("window.set_size", "window.set_fullscreen", "window.close", "store.get", "store.set",
                        "app.hide", "no.such_command"):
            self.assertEqual(results[command], refused(command), command)
        self.assertEqual(results["window.set_size 900x700"], refused("window.set_size"))
        # Granted, but no tray family is registered.
        self.assertEqual(results["tray.new"], {"error": "Command tray.new is not available in this application"})

        # Granted commands refuse what makes no sense to them, saying which command and why.
        errors = {
            "window.inner_size of another window": 'window.inner_size: there is no window labelled "other"',
            "path.dirname without a path": 'path.dirname: "path" must be a string',
            "path.resolve_directory leaving":
                'path.resolve_directory: the path "../../x" leaves the AppConfig directory',
            "event.emit bad name": "event.emit: an event name holds only letters",
            "image.size after close": "image.size: there is no image with id",
            "image.new short": 'image.new: "rgba" must hold 4 bytes',
            "image.from_path": "image.from_path: not available",
            "menu.popup": "menu.popup: not available: this application shows no menus",
        }
        for name, start in errors.items():
            self.assertTrue(results[name].get("error", "").startswith(start), f"{name}: {results[name]}")

        menu_item = results["menu.new check"]["value"]
        self.assertEqual(results["menu.items"]["value"],
                         [{"rid": menu_item["rid"], "id": "sound", "kind": "Check", "text": "Sound",
                           "enabled": True, "checked": False}])

        self.assert_files_refused(results["files"])
        self.assertIn(str(secret), results["files"])

        geometry = WindowGeometry(self.display, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628))

    def test_the_granted_maximize_toggle_maximizes_the_window(self):
        program = self.launch("/go-local.html?page=test-bridge-maximize.html")
        window = program.wait_window()
        report = self.site.report("maximize")
        self.assertEqual({k: report.get(k) for k in ("before", "toggled", "maximized")},
                         {"before": False, "toggled": None, "maximized": True}, report)
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state_atoms(self.display, window))
        geometry = WindowGeometry(self.display, window)
        self.assertEqual(report["size"], {"width": geometry.width, "height": geometry.height})
        self.assertGreater(geometry.width, 1800)

    def test_the_placeholder_page_renders_in_the_desktops_colour_scheme(self):
        schemes = (
            # name, GTK settings, page background, heading text, the form's input and button
            ("light", "", (246, 246, 246), lambda rgb: max(rgb) < 90, lambda rgb: rgb == (255, 255, 255)),
            ("dark", "[Settings]\ngtk-application-prefer-dark-theme=1\n", (47, 47, 47),
             lambda rgb: min(rgb) > 200, lambda rgb: max(rgb) < 36),
        )
        for name, settings, background, text, field in schemes:
            with self.subTest(name):
                program = self.start("/go-local.html?page=test-bridge-theme.html",
                                     [("config/gtk-3.0/settings.ini", settings)])
                program.wait_window()
                self.assertEqual(self.site.report("theme"),
                                 {"kind": "theme", "theme": name, "prefersDark": name == "dark"})
                image = wait_for(lambda: (lambda i: i if i.share(background) > 0.8 else None)(
                    Image(self.display, program.window)), timeout=30, what="the placeholder page's background")

                # The heading: text centred near the top; right below it the form's input and button.
                text_rows = image.rows_where(text)
                self.assertTrue(text_rows, "no text on the page")
                heading = [y for y in text_rows if y <= text_rows[0] + 40]
                columns = image.columns_where(text, heading)
                self.assertLess(abs((columns[0] + columns[-1]) / 2 - image.width / 2), 12, "heading not centred")
                self.assertGreater(columns[-1] - columns[0], 150, "heading too narrow for its text")
                self.assertTrue(50 <= heading[0] <= 150, f"heading at row {heading[0]}")
                form_rows = [y for y in image.rows_where(field) if y > heading[-1]]
                self.assertTrue(form_rows, "no form below the heading")
                self.assertLess(form_rows[0] - heading[-1], 80)
                program.kill()

    def test_the_greet_form_greets_by_click_and_by_enter_without_leaving_the_page(self):
        program = self.launch("/go-local.html?page=test-bridge-greet.html")
        program.wait_window()
        ready = self.site.report("greet-ready")
        self.assertEqual((ready["heading"], ready["title"]), ("Welcome to Wrenfold", "Wrenfold App"))

        self.display.click(program.window, ready["button"])
        first = self.site.report("greet")
        self.display.click(program.window, ready["input"])
        self.display.x("xdotool", "type", "--delay", "50", "Ada")
        self.display.x("xdotool", "key", "Return")
        second = self.site.report("greet")

        for greet, count, typed in ((first, 1, ""), (second, 2, "Ada")):
            self.assertEqual(greet["args"], ["greet"])
            self.assertEqual((greet["greets"], greet["loads"], greet["sameDocument"]), (count, 1, True))
            self.assertEqual(greet["href"], "quenlo://localhost/index.html")
            self.assertEqual((greet["message"], greet["input"]), ("", typed))
        self.assertFalse(self.site.reports_of("greet-reload"))


class RemotePages(BridgeTest):
    def test_a_page_of_the_site_is_refused_whatever_it_calls_and_however(self):
        program = self.start(f"/bridge-remote.html?secret={{home}}/{SECRET_FILE}", [(SECRET_FILE, SECRET)])
        secret = program.home / SECRET_FILE
        program.wait_window()
        report = self.site.report("remote")
        self.assertEqual(len(report["calls"]), 11)
        for command, result in report["calls"].items():
            expected = ACL.format(command.split(" ")[0])
            self.assertEqual(result, {"error": expected}, command)

        # A forged Origin header is dropped by the engine; the real one is judged.
        for way, answer in report["crafted"].items():
            self.assertEqual(answer, {"status": 400, "body": ACL.format("app.version")}, way)

        # The file scheme refuses every path, the program's own home included.
        self.assert_files_refused(report["files"])
        self.assertIn(str(secret), report["files"])
        self.assertEqual(len(report["files"]), 7)

        # No page of the site can put a local page inside itself, in a sandbox or not: the frames
        # stay empty (the sandboxed one on an origin of its own, out of this page's reach).
        self.assertEqual(report["frames"], ["about:blank", "SecurityError"])
        self.assertEqual(self.site.reports_of("framed") + self.site.reports_of("framed-sandboxed"), [])

    def test_requests_without_a_trustworthy_origin_run_nothing(self):
        program = self.launch("/go-local.html?page=test-bridge-guard.html")
        window = program.wait_window()
        attacker = self.site.report("attacker")
        guard = self.site.report("guard")
        sandboxed = self.site.report("sandboxed")
        # The local page heard its own event and none of the attempts made before it.
        self.assertEqual(guard["received"], ["control"])
        self.assertEqual(attacker["noCorsEmit"], "opaque")
        self.assertEqual(attacker["noCorsResize"], "opaque")
        self.assertEqual(attacker["claimed"], ACL.format("event.emit"))
        # A form may not send a frame to the command scheme: no answer ever loads there.
        self.assertEqual(attacker["form"], "timed out")
        self.assertEqual(attacker["sandboxed"], "sandboxed-done")
        self.assertEqual(sandboxed["origin"], "null")
        self.assertEqual(sandboxed["version"], {"error": ACL.format("app.version")})
        self.assertEqual(sandboxed["emit"], {"error": ACL.format("event.emit")})
        geometry = WindowGeometry(self.display, window)
        self.assertEqual((geometry.width, geometry.height), (412, 628))



class NavigationTest(ProgramTest):
    def test_no_page_of_the_site_can_send_the_window_or_a_frame_to_the_programs_schemes(self):
        program = self.launch("/navigate-local.html")
        program.wait_window()
        self.assertEqual(self.site.report("frames"),
                         {"kind": "frames", "local": "about:blank", "bridge": "about:blank"})
        # Each refused navigation leaves the page where it was, to go on to the next attempt.
        for step in ("after-local", "after-bridge", "after-redirect"):
            self.site.report(step)
        self.assertEqual(self.site.reports_of("local-version"), [])
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.own_messages(), [])

def ui_memory_kib(program):
    """The program's own process: resident memory now and its peak, in KiB."""
    status = dict(line.split(":", 1) for line in open(f"/proc/{program.process.pid}/status").read().splitlines())
    return int(status["VmRSS"].split()[0]), int(status["VmHWM"].split()[0])


class LargeCallTest(ProgramTest):
    def test_arguments_over_a_mebibyte_are_refused_unread(self):
        program = self.launch("/go-local.html?page=test-bridge-large.html")
        program.wait_window()
        self.site.report("large-ready")
        idle, _ = ui_memory_kib(program)
        answers = self.site.report("large-answers", timeout=60)["answers"]
        for size in (str(2 * 1024 * 1024), str(64 * 1024 * 1024)):
            self.assertEqual(answers[size]["status"], 413, answers[size])
        self.assertEqual(answers["small"]["status"], 200, answers["small"])
        _, peak = ui_memory_kib(program)
        # The engine hands a request to the program with its whole body already in the window's
        # process (about twice the 64 MiB); the program adds at most the 1 MiB it reads. Reading
        # and parsing the whole body, as it once did, took about three times as much again.
        self.assertLess(peak - idle, 3 * 64 * 1024, f"idle {idle} KiB, peak {peak} KiB")

if __name__ == "__main__":
    unittest.main()
