"""What the site's pages get of a phone app's sharing and launcher badge: navigator.share shows the
program's share sheet in the window's frame after a click and hands the address on as the user
picks; navigator.setAppBadge sets the launcher's count on the session bus, from the main window
and the site's popups, over the title's count. Pages of other origins get neither."""

import shlex
import time

import accessibility as a11y
from harness import ProgramTest, wait_for
from test_unread_count import APP_URI, LauncherWatch

# What the recorder stands in for as the desktop's default handler.
HANDLED_TYPES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto")
# How long a test watches for something that must not happen.
QUIET_PERIOD = 1.0


class ShareTest(ProgramTest):
    def start(self, page="/share.html"):
        self.program = self.prepare_program(accessible=True)
        self.opened_log = self.program.home / "opened.txt"
        self.register_recorder(self.program.home)
        self.start_program(self.program, page)
        self.pid = self.program.process.pid
        self.window = self.program.wait_window()
        self.page = self.site.report("share-ready", timeout=30)
        return self.page

    def register_recorder(self, home):
        recorder = home / "record-open"
        # One line per start: the number of arguments, then the first one, exactly as received.
        recorder.write_text("#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> "
                            f"{shlex.quote(str(self.opened_log))}\n")
        recorder.chmod(0o755)
        applications = home / "data" / "applications"
        applications.mkdir(parents=True)
        (applications / "share-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Share recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType={';'.join(HANDLED_TYPES)};\n")
        config = home / "config"
        config.mkdir(parents=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n" + "".join(f"{t}=share-recorder.desktop\n" for t in HANDLED_TYPES))

    def opened(self):
        return self.opened_log.read_text().splitlines() if self.opened_log.exists() else []

    def click(self, button):
        self.display.click(self.window, self.page["buttons"][button])

    def key(self, name):
        self.display.x("xdotool", "key", "--clearmodifiers", name)

    def sheet_button(self, name):
        return a11y.find(self.pid, "push button", name)

    def open_sheet(self, button="share"):
        self.click(button)
        return a11y.wait_find(self.pid, "push button", "Copy Link" if button == "share" else "Copy Text")

    def clipboard(self):
        return self.display.x("xclip", "-o", "-selection", "clipboard")

    def watch(self):
        watch = LauncherWatch()
        self.addCleanup(watch.stop)
        return watch


class Sharing(ShareTest):
    def test_only_the_sites_own_frames_have_the_abilities_and_a_call_without_a_click_shows_nothing(self):
        page = self.start()
        self.assertEqual(page["has"], dict.fromkeys(("share", "canShare", "setAppBadge", "clearAppBadge"), "function"))
        frames = {}
        for _ in range(2):
            frame = self.site.report("share-frame")
            frames[frame["origin"]] = {k: frame[k] for k in ("share", "canShare", "setAppBadge")}
        other = f"http://localhost:{self.site.port}"
        self.assertEqual(frames, {self.site.origin: dict.fromkeys(("share", "canShare", "setAppBadge"), "function"),
                                  other: dict.fromkeys(("share", "canShare", "setAppBadge"), "undefined")})
        # The share the page asked for as it showed, with no click: refused, and no sheet.
        self.assertEqual(page["unasked"], {"rejected": "NotAllowedError"})
        time.sleep(QUIET_PERIOD)
        self.assertIsNone(self.sheet_button("Copy Link"))
        self.assertIsNone(self.sheet_button("Send by Email"))

    def test_the_argument_rules_of_share_can_share_and_set_app_badge(self):
        self.start()
        self.click("rules")
        rules = self.site.report("rules")
        type_error = {"rejected": "TypeError"}
        not_allowed = {"rejected": "NotAllowedError"}
        self.assertEqual(rules["share"], {
            "nothing": type_error, "empty": type_error, "unknown": type_error, "bad url": type_error,
            "file url": type_error, "data url": type_error, "javascript url": type_error, "wss url": type_error,
            "files": not_allowed, "files alone": not_allowed, "no files alone": type_error,
            "files not a list": type_error, "not a file": type_error, "not an object": type_error,
        })
        self.assertEqual(rules["can"], {
            "nothing": False, "empty": False, "unknown": False, "bad url": False, "file url": False,
            "data url": False, "javascript url": False, "wss url": False, "files": False, "files alone": False,
            "no files alone": False,
            # Arguments the web's conversion refuses throw, as they do from share().
            "files not a list": "TypeError", "not a file": "TypeError", "not an object": "TypeError",
            "url": True, "url and empty files": True, "text": True, "empty title": True, "lone surrogate": True,
            "https url": True,
        })
        self.assertEqual(rules["badge"], dict.fromkeys(("negative", "too large", "not a number", "infinite", "bigint"),
                                                       type_error))
        # None of them showed the sheet.
        self.assertIsNone(self.sheet_button("Copy Link"))

    def test_after_a_click_the_sheet_shows_the_post_and_copy_link_puts_exactly_its_address_on_the_clipboard(self):
        self.start()
        self.open_sheet()
        address = f"{self.site.origin}/t/1?a=1&b=2#c"
        shown = a11y.shown_text(self.pid)
        self.assertIn("A post & more", shown)
        self.assertIn(address, shown)
        for name in ("Send by Email", "Open in Browser", "Cancel"):
            self.assertIsNotNone(self.sheet_button(name), name)
        # The keyboard is in the sheet, on its first answer.
        self.assertIn(("push button", "Copy Link"), a11y.focused(self.pid))
        self.key("Return")
        shared = self.site.report("shared")
        self.assertEqual(shared["first"], {"resolved": "undefined"})
        # A second share while the sheet was up was refused at once.
        self.assertEqual(shared["second"], {"rejected": "InvalidStateError"})
        self.assertEqual(self.clipboard(), address)
        wait_for(lambda: self.sheet_button("Copy Link") is None, what="the sheet to close")
        self.assertEqual(self.opened(), [])

    def test_escape_and_cancel_close_the_sheet_and_the_page_hears_abort(self):
        self.start()
        for close in ("Cancel", "Escape"):
            with self.subTest(close=close):
                self.open_sheet()
                if close == "Escape":
                    self.key("Escape")
                else:
                    a11y.click(self.display, self.sheet_button("Cancel"))
                self.assertEqual(self.site.report("shared")["first"], {"rejected": "AbortError"})
                wait_for(lambda: self.sheet_button("Copy Link") is None, what="the sheet to close")
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.opened(), [])

    def test_the_sheet_closes_when_the_page_goes(self):
        self.start()
        self.click("share-leave")
        a11y.wait_find(self.pid, "push button", "Copy Link")
        self.site.wait_request("/blank.html", timeout=20)
        wait_for(lambda: self.sheet_button("Copy Link") is None, what="the sheet to close with its page")
        # The window goes on: a page of the site that shares again gets the sheet again.
        self.display.x("xdotool", "key", "--clearmodifiers", "alt+Left")
        self.page = self.site.report("share-ready", timeout=30)
        self.open_sheet()
        self.key("Escape")
        self.assertEqual(self.site.report("shared")["first"], {"rejected": "AbortError"})
        self.assertEqual(self.opened(), [])

    def test_send_by_email_gives_the_mail_program_the_title_as_subject_and_the_address_as_body(self):
        self.start()
        a11y.click(self.display, self.open_sheet() and self.sheet_button("Send by Email"))
        self.assertEqual(self.site.report("shared")["first"], {"resolved": "undefined"})
        opened = wait_for(lambda: self.opened() or None, timeout=20, what="the mail program's start")
        port = self.site.port
        self.assertEqual(opened, [f"1:mailto:?subject=A%20post%20%26%20more"
                                  f"&body=http%3A%2F%2F127.0.0.1%3A{port}%2Ft%2F1%3Fa%3D1%26b%3D2%23c"])

    def test_open_in_browser_gives_the_default_browser_the_address(self):
        self.start()
        a11y.click(self.display, self.open_sheet() and self.sheet_button("Open in Browser"))
        self.assertEqual(self.site.report("shared")["first"], {"resolved": "undefined"})
        opened = wait_for(lambda: self.opened() or None, timeout=20, what="the browser's start")
        self.assertEqual(opened, [f"1:{self.site.origin}/t/1?a=1&b=2#c"])
        # The window itself stayed on the post.
        self.assertEqual(self.program.visible_windows(), [self.window])

    def test_text_without_an_address_is_copied_as_text_and_goes_to_no_browser(self):
        self.start()
        self.open_sheet("share-text")
        self.assertIsNone(self.sheet_button("Copy Link"))
        self.assertIsNone(self.sheet_button("Open in Browser"))
        self.key("Return")
        self.assertEqual(self.site.report("shared")["first"], {"resolved": "undefined"})
        self.assertEqual(self.clipboard(), "Just words")


class Badge(ShareTest):
    def test_the_badge_reaches_the_launcher_and_wins_over_the_titles_count_until_cleared(self):
        watch = self.watch()
        self.start()
        steps = [
            ("badge-five", (5, True)),
            ("badge-clear", (0, False)),
            ("title-three", (3, True)),
            ("badge-five", (5, True)),
            ("badge-flag", (0, True)),
            ("badge-clear", (3, True)),
        ]
        for number, (button, shows) in enumerate(steps, start=1):
            with self.subTest(button=button):
                self.click(button)
                if button.startswith("badge"):
                    self.assertEqual(self.site.report("badged"), {"kind": "badged", "resolved": "undefined"})
                wait_for(lambda: len(watch.updates()) >= number, what=f"launcher update {number}")
                self.assertEqual(watch.updates()[number - 1], (APP_URI,) + shows)
        # While the badge is set, the title's count does not reach the launcher.
        self.click("badge-five")
        wait_for(lambda: len(watch.updates()) == len(steps) + 1, what="the badge again")
        self.display.x("xdotool", "key", "--clearmodifiers", "F5")
        self.site.report("share-ready", timeout=30)
        time.sleep(QUIET_PERIOD)
        self.assertEqual(watch.updates()[len(steps):], [(APP_URI, 5, True)])

    def test_a_popup_of_the_site_sets_the_apps_badge(self):
        watch = self.watch()
        self.start()
        self.click("popup")
        self.assertEqual(self.site.report("popup-badged", timeout=30), {"kind": "popup-badged", "resolved": True})
        wait_for(lambda: watch.updates(), what="the popup's badge")
        self.assertEqual(watch.updates(), [(APP_URI, 7, True)])

    def test_a_page_of_another_site_has_no_badge_and_its_title_count_changes_nothing(self):
        watch = self.watch()
        page = self.start()
        self.display.click(self.window, page["elsewhere"])
        away = self.site.report("away", timeout=30)
        self.assertEqual(away["origin"], f"http://localhost:{self.site.port}")
        self.assertEqual(away["has"], dict.fromkeys(("share", "canShare", "setAppBadge", "clearAppBadge"), "undefined"))
        time.sleep(QUIET_PERIOD)
        self.assertEqual(watch.updates(), [])
