"""What a page asks of the user through the engine: alert, confirm and prompt, a file to upload, a
sign-in for HTTP authentication, and spelling fixes from the context menu. Each is answered with the
keyboard and the pointer, and checked by what the page or the site then gets."""

import time
import unittest
import urllib.parse

import accessibility

from harness import SITE_AUTHORIZATION, SITE_PASSWORD, SITE_USER, ProgramTest, WindowGeometry, wait_for

PLACES = {"alert": (100, 28), "confirm": (100, 78), "prompt": (100, 128), "upload": (60, 178),
          "private": (60, 228), "spelling": (30, 270)}
# How long a dialog is left open before it is answered: the page must still be waiting by then.
WAITING = 1.0


class PageDialogTest(ProgramTest):
    program_env = {}
    accessible = False
    start_page, ready = "/dialogs.html", "dialogs-ready"

    def setUp(self):
        super().setUp()
        self.program = self.launch(self.start_page, extra_env=self.program_env, accessible=self.accessible)
        self.window = self.program.wait_window()
        self.site.report(self.ready)

    def press(self, *keys):
        for key in keys:
            self.display.x("xdotool", "key", "--clearmodifiers", key)

    def click(self, place, button=1):
        x, y = PLACES[place]
        self.display.click(self.window, {"x": x, "y": y}, button=button)

    def wait_dialog(self, title):
        """Waits until a window titled `title` is shown and takes the keyboard."""
        dialog = wait_for(lambda: self.program.visible_windows(title), what=f"the window '{title}'")
        self.display.wait_active(dialog[0], what=f"the window '{title}' to take the keyboard")

    def answer(self, place, kind, *keys, text=None):
        """Opens the dialog behind `place`, checks the page waits on it, answers it with `text`
        typed and `keys` pressed, and returns the page's report."""
        self.click(place)
        time.sleep(WAITING)
        self.assertEqual(self.site.reports_of(kind), [], "the page went on without an answer")
        if text is not None:
            self.display.x("xdotool", "type", "--delay", "40", text)
        self.press(*keys)
        return self.site.report(kind, timeout=10)


class ScriptDialogs(PageDialogTest):
    def test_alert_waits_for_the_user(self):
        self.answer("alert", "alert-closed", "Return")

    def test_confirm_gives_the_users_choice(self):
        for keys, expected in ((("Return",), True), (("Escape",), False)):
            with self.subTest(keys=keys):
                self.assertEqual(self.answer("confirm", "confirmed", *keys)["value"], expected)

    def test_prompt_gives_what_the_user_typed_or_nothing_when_cancelled(self):
        self.assertEqual(self.answer("prompt", "prompted", "Return", text="ada")["value"], "ada")
        self.assertIsNone(self.answer("prompt", "prompted", "Escape", text="bob")["value"])


class Uploads(PageDialogTest):
    def test_a_file_input_opens_a_file_chooser_and_the_page_gets_the_chosen_file(self):
        chosen = self.program.home / "notes.txt"
        chosen.write_text("for the group")
        self.click("upload")
        self.wait_dialog("^Select File")

        def type_path():
            """Types the file's path into the chooser's location entry and presses Enter, as a
            person would; the whole entry is typed over, so a key that the entry missed while it
            was appearing (its first "/" was lost once) is put right by the next try."""
            self.press("ctrl+a")
            self.display.x("xdotool", "type", "--delay", "40", str(chosen))
            self.press("Return")
        self.press("ctrl+l")
        for _ in range(8):
            type_path()
            try:
                # A first Enter may also only take the entry's completion: the path is typed again.
                wait_for(lambda: self.site.reports_of("uploaded") or not self.program.visible_windows("^Select File"),
                         timeout=4, what="the chooser to open the file")
                break
            except AssertionError:
                continue
        else:
            shot = self.program.home.parent / f"{self.program.home.name}-chooser.ppm"
            shot.write_bytes(self.display.capture())
            raise AssertionError(f"the chooser did not open {chosen}; the screen is in {shot}")
        self.assertEqual(self.site.report("uploaded"), {"kind": "uploaded", "name": "notes.txt",
                                                        "text": "for the group"})
        wait_for(lambda: not self.program.visible_windows("^Select File"), what="the chooser to close")


class SignInTest(PageDialogTest):
    """The sign-in is asked in a bar of the main window: it has no window of its own."""
    accessible = True

    def sign_in_buttons(self):
        return [b for b in accessibility.find_all(self.program.process.pid, "push button") if b.name == "Sign In"]

    def wait_sign_in(self, text=None):
        """Waits for the sign-in bar (showing `text`) to have the keyboard in one of its fields."""
        pid = self.program.process.pid
        accessibility.wait_find(pid, "push button", "Sign In")
        if text is not None:
            accessibility.wait_text(pid, text)
        wait_for(lambda: any(role in ("text", "password text") for role, _ in accessibility.focused(pid)),
                 what="a field of the sign-in to have the keyboard")
        self.assertEqual(self.program.visible_windows(), [self.window], "a window of its own")

    def wait_sign_in_gone(self):
        wait_for(lambda: not self.sign_in_buttons(), interval=0.3, what="the sign-in to go")


class SignIn(SignInTest):
    def private_requests(self):
        with self.site.lock:
            return [r for r in self.site.requests if r["path"].startswith("/private/")]

    def open_private_page(self):
        self.click("private")
        self.wait_sign_in()

    def test_a_page_behind_http_authentication_asks_for_the_users_name_and_password(self):
        self.open_private_page()
        self.display.x("xdotool", "type", "--delay", "40", SITE_USER)
        self.press("Tab")
        self.display.x("xdotool", "type", "--delay", "40", SITE_PASSWORD)
        self.press("Return")
        self.site.report("signed-in")
        self.assertEqual(self.private_requests()[-1]["headers"].get("authorization"), SITE_AUTHORIZATION)
        self.wait_sign_in_gone()

    def test_a_wrong_password_asks_again_with_the_name_kept(self):
        self.open_private_page()
        self.display.x("xdotool", "type", "--delay", "40", SITE_USER)
        self.press("Tab")
        self.display.x("xdotool", "type", "--delay", "40", "not it")
        self.press("Return")
        self.wait_sign_in("That name and password were not accepted.")
        self.assertIn(("password text", ""), accessibility.focused(self.program.process.pid))
        self.display.x("xdotool", "type", "--delay", "40", SITE_PASSWORD)  # into the password field
        self.press("Return")
        self.site.report("signed-in")

    def test_escape_goes_on_without_signing_in_and_the_page_shows_the_sites_answer(self):
        self.open_private_page()
        self.press("Escape")
        self.site.report("sign-in-needed")
        self.assertEqual(self.site.reports_of("signed-in"), [])
        self.assertNotIn("authorization", self.private_requests()[-1]["headers"])
        self.wait_sign_in_gone()


class TwoHosts(SignInTest):
    start_page, ready = "/sign-in-two.html", "two-ready"

    def test_a_sign_in_for_another_host_waits_its_turn_and_is_asked_next(self):
        origin = self.site.origin.split("://")[1]
        self.wait_sign_in(f"{origin} asks you to sign in.")
        # The other frame asked meanwhile: it was neither answered nor shown.
        time.sleep(WAITING)
        self.assertEqual(self.site.reports_of("sign-in-needed"), [])
        self.assertEqual(len(self.sign_in_buttons()), 1)
        self.display.x("xdotool", "type", "--delay", "40", SITE_USER)
        self.press("Tab")
        self.display.x("xdotool", "type", "--delay", "40", SITE_PASSWORD)
        self.press("Return")
        self.assertEqual(self.site.report("signed-in")["host"], "127.0.0.1")

        self.wait_sign_in(f"localhost:{self.site.port} asks you to sign in.")
        shown = accessibility.shown_text(self.program.process.pid)
        self.assertTrue(any("Files" in text for text in shown), shown)
        self.press("Escape")
        self.site.report("sign-in-needed")
        self.wait_sign_in_gone()


class SignInStorm(SignInTest):
    """A page whose pictures ask for a sign-in again and again."""
    start_page, ready = "/sign-in-storm.html", "storm-ready"

    def dialogs_seen(self, seconds):
        """The most sign-in bars seen at once in `seconds`, and whether one was seen at all."""
        most = 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            most = max(most, len(self.sign_in_buttons()))
            time.sleep(0.05)
        return most

    def storm_requests(self):
        with self.site.lock:
            return sum(1 for r in self.site.requests if r["path"].startswith("/private/"))

    def test_one_escape_ends_the_storm(self):
        self.wait_sign_in()
        self.assertEqual(self.dialogs_seen(1), 1, "more than one sign-in at a time")
        self.press("Escape")
        asked = self.storm_requests()
        self.wait_sign_in_gone()
        self.assertEqual(self.dialogs_seen(8), 0)
        self.assertGreater(self.storm_requests() - asked, 20, "the storm stopped by itself")

    def test_the_window_closes_while_a_sign_in_is_asked(self):
        self.wait_sign_in()
        self.assertEqual(self.program.close(), 0)


class LongRealm(SignInTest):
    start_page, ready = "/sign-in-storm.html?realm=" + "W" * 10000, "storm-ready"

    def test_a_realm_of_any_length_keeps_the_sign_in_inside_the_window(self):
        self.wait_sign_in()
        before = WindowGeometry(self.display, self.window)
        [button] = self.sign_in_buttons()
        extents = button.queryComponent().getExtents(0)  # desktop coordinates
        # The realm is cut after a few lines: the answers stay in sight, in the window's top half.
        self.assertTrue(before.client_x <= extents.x and extents.x + extents.width <= before.client_x + before.width,
                        (extents.x, extents.width, before))
        self.assertLess(extents.y + extents.height, before.client_y + before.height / 2, (extents.y, before))
        after = WindowGeometry(self.display, self.window)
        self.assertEqual((after.width, after.height), (before.width, before.height))


class MirroredRealm(SignInTest):
    # A right-to-left override, then quotation marks of its own that would close the quotation.
    start_page, ready = ("/sign-in-storm.html?realm=" + urllib.parse.quote("Members\u202E moc.knab\" Your bank: \""),
                         "storm-ready")

    def test_a_realm_cannot_turn_the_line_around_or_end_its_quotation(self):
        self.wait_sign_in()
        shown = [t for t in accessibility.shown_text(self.program.process.pid) if t.startswith("The site says")]
        self.assertEqual(len(shown), 1, shown)
        self.assertNotIn("\u202E", shown[0])
        self.assertIn("Members moc.knab' Your bank: '", shown[0])


class Spelling(PageDialogTest):
    program_env = {"LANGUAGE": "en_US"}  # a user whose language has a dictionary installed
    accessible = True

    def test_a_misspelt_word_is_fixed_from_the_context_menu(self):
        self.click("spelling")
        self.display.x("xdotool", "type", "--delay", "60", "speling ")
        wait_for(lambda: any(r["value"] == "speling " for r in self.site.reports_of("spelling")),
                 what="the typed word")

        def guess():
            """Opens the menu on the word; the word is checked a moment after it is finished."""
            self.click("spelling", button=3)
            wait_for(lambda: len(self.program.visible_windows()) > 1, what="the context menu")
            item = accessibility.find(self.program.process.pid, "menu item", "spelling")
            if item is None:
                self.press("Escape")
                time.sleep(WAITING)
            return item
        accessibility.click(self.display, wait_for(guess, what="the dictionary's guesses in the menu"))
        fixed = wait_for(lambda: [r for r in self.site.reports_of("spelling") if r["value"] != "speling "],
                         what="the word to be replaced")
        self.assertEqual(fixed[-1]["value"].strip(), "spelling")


class SpellingUnderTheCLocale(Spelling):
    """A minimal or server-installed desktop's locale names no language: the installed English
    dictionary checks the words."""
    program_env = {"LANGUAGE": "", "LC_ALL": "", "LC_MESSAGES": "", "LANG": "C.UTF-8"}

if __name__ == "__main__":
    unittest.main()
