"""The site's permission requests: a bar above the page, inside the window, names the site and the
permission, the answer is remembered in a file and given again after a restart, and other origins
are refused without a prompt."""

import json
import time

import pyatspi

import accessibility
from harness import SITE_PORT, ProgramTest, Site, WindowGeometry, wait_for

# How long a test watches for a prompt that must not appear.
QUIET_PERIOD = 1.5


class PermissionTest(ProgramTest):
    def prepare_program(self, home=None, **kwargs):
        # The bar is read and answered through the accessibility bus, as a screen reader would.
        return super().prepare_program(home, accessible=True, **kwargs)

    def start(self, page="/permissions.html", home=None):
        self.program = self.launch(page, home=home)
        self.window = self.program.wait_window()
        return self.site.report("permissions-ready", timeout=30)

    @property
    def answers_file(self):
        return self.program.permissions_file

    def press(self, button_point, window=None):
        """Clicks a page's button; the pointer leaves first, since a move to where it already is
        never ends."""
        self.display.x("xdotool", "mousemove", "--sync", "1", "1")
        self.display.click(window or self.window, button_point)

    def prompts(self):
        """The answer buttons of the permission bar on screen."""
        return [b for b in (accessibility.find(self.program.process.pid, "push button", name)
                            for name in ("Allow", "Don't Allow")) if b]

    def wait_prompt(self):
        return wait_for(lambda: len(self.prompts()) == 2 and self.prompts(), timeout=20,
                        what="the permission bar")

    def answer(self, prompt, button):
        """Clicks the bar's "Allow" or "Don't Allow" with the pointer."""
        [node] = [b for b in prompt if b.name == button]
        accessibility.click(self.display, node)
        wait_for(lambda: not self.prompts(), what="the bar to close")

    def assert_no_prompt(self):
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.prompts(), [])


class Prompts(PermissionTest):
    def test_answers_reach_the_page_and_are_remembered_across_a_restart(self):
        page = self.start()
        self.assertEqual(page["notification"], "default")
        self.press(page["buttons"]["notifications"])
        prompt = self.wait_prompt()
        host = self.site.origin.split("://")[1]
        accessibility.wait_text(self.program.process.pid, f"Allow “{host}” to show notifications?")
        # Drawn by the program above the page, inside the window, where no page can draw.
        window = WindowGeometry(self.display, self.window)
        for button in prompt:
            box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.assertGreaterEqual(box.x, window.client_x)
            self.assertLessEqual(box.x + box.width, window.client_x + window.width)
            self.assertGreaterEqual(box.y, window.client_y)
        self.assertEqual(self.program.visible_windows(), [self.window], "a window of its own")
        self.answer(prompt, "Allow")
        self.assertEqual(self.site.report("answer")["answer"], "granted")

        self.press(page["buttons"]["location"])
        self.answer(self.wait_prompt(), "Don't Allow")
        self.assertEqual(self.site.report("answer"), {"kind": "answer", "permission": "location",
                                                      "answer": "denied", "origin": self.site.origin})
        self.assertEqual(json.loads(self.answers_file.read_text()),
                         {self.site.origin: {"location": False, "notifications": True}})
        self.assertEqual(self.program.close(), 0)

        page = self.start(home=self.program.home)
        self.assertEqual(page["notification"], "granted")
        for permission, expected in (("notifications", "granted"), ("location", "denied")):
            self.press(page["buttons"][permission])
            self.assertEqual(self.site.report("answer")["answer"], expected, permission)
        self.assert_no_prompt()

    def test_a_prompt_closed_unanswered_refuses_and_remembers_nothing(self):
        page = self.start()
        self.press(page["buttons"]["notifications"])
        prompt = self.wait_prompt()
        # The keyboard stays with the page until F6 takes it to the bar.
        self.assertFalse(any(b.getState().contains(pyatspi.STATE_FOCUSED) for b in prompt))
        self.display.x("xdotool", "key", "F6")
        wait_for(lambda: any(b.getState().contains(pyatspi.STATE_FOCUSED) for b in self.prompts()),
                 what="a button of the bar to take the keyboard")
        self.display.x("xdotool", "key", "Escape")
        self.assertEqual(self.site.report("answer")["answer"], "denied")
        wait_for(lambda: not self.prompts(), what="the bar to close")
        self.assertFalse(self.answers_file.exists())
        # Asked again, since nothing was remembered.
        self.press(page["buttons"]["notifications"])
        self.answer(self.wait_prompt(), "Don't Allow")
        self.assertEqual(self.site.report("answer")["answer"], "denied")
        self.assertEqual(json.loads(self.answers_file.read_text()), {self.site.origin: {"notifications": False}})

    def test_a_download_started_while_the_question_is_up_leaves_it_to_the_user(self):
        page = self.start()
        self.press(page["buttons"]["notifications"])
        prompt = self.wait_prompt()
        # The page has the keyboard while the bar is up.
        self.display.x("xdotool", "key", "d")
        downloaded = self.program.home / "Downloads" / "archive.zip"
        wait_for(downloaded.exists, what="the download")
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.site.reports_of("answer"), [], "answered behind the user's back")
        self.assertEqual(len(self.prompts()), 2, "the question went")
        self.answer(prompt, "Allow")
        self.assertEqual(self.site.report("answer")["answer"], "granted")

    def test_an_answer_that_cannot_be_saved_still_holds_and_the_window_says_so(self):
        program = self.prepare_program()
        answers = program.permissions_file
        # A folder where the file goes: no write replaces it, as on a full disk, even for root.
        (answers / "in the way").mkdir(parents=True)
        self.program = self.start_program(program, "/permissions.html")
        self.window = self.program.wait_window()
        page = self.site.report("permissions-ready", timeout=30)
        self.press(page["buttons"]["notifications"])
        self.answer(self.wait_prompt(), "Allow")
        self.assertEqual(self.site.report("answer")["answer"], "granted")
        accessibility.wait_text(self.program.process.pid, "Your answer could not be saved. It holds until you close Quenlo.")
        self.display.x("xdotool", "key", "F6")
        self.display.x("xdotool", "key", "Escape")
        wait_for(lambda: not any("could not be saved" in text for text in accessibility.shown_text(self.program.process.pid)),
                 what="the bar to close")
        # The next question is asked as usual, and the unsaved answer is not asked again this run.
        self.press(page["buttons"]["notifications"])
        self.assertEqual(self.site.report("answer")["answer"], "granted")
        self.press(page["buttons"]["location"])
        self.wait_prompt()
        self.assertTrue(answers.is_dir())

    def test_a_file_that_does_not_load_counts_as_none_and_is_kept_beside_the_new_one(self):
        allowed = {self.site.origin: {"notifications": True}}
        # Sound, and allowing the site, but far larger than any file of answers.
        padding = {f"http://{n}.example": {"camera": False} for n in range(40000)}
        for name, damaged in (("corrupt", b'{"http://127.0.0.1": {"notifications": tru'),
                              ("too large", json.dumps({**allowed, **padding}).encode())):
            with self.subTest(name):
                program = self.prepare_program()
                path = program.seed_permissions(damaged)
                kept = path.with_name("site_permissions.json.unreadable")
                kept.write_bytes(b"an older unreadable file")
                self.start_program(program, "/permissions.html")
                self.program, self.window = program, program.wait_window()
                page = self.site.report("permissions-ready", timeout=30)
                self.assertEqual(page["notification"], "default")
                self.press(page["buttons"]["notifications"])
                self.answer(self.wait_prompt(), "Allow")
                self.assertEqual(self.site.report("answer")["answer"], "granted")
                self.assertEqual(json.loads(path.read_text()), allowed)
                self.assertEqual(kept.read_bytes(), damaged)
                self.assertEqual(program.close(), 0)
                lines = program.own_messages()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(f'"{kept}"', lines[0])
                self.site.forget()


class ChangingAnswers(PermissionTest):
    def test_site_permissions_in_the_context_menu_switch_and_forget_an_answer(self):
        program = self.prepare_program()
        path = program.seed_permissions({self.site.origin: {"notifications": True}})
        self.start_program(program, "/permissions.html")
        self.program, self.window = program, program.wait_window()
        page = self.site.report("permissions-ready", timeout=30)
        self.assertEqual(page["notification"], "granted")

        # The last entry of the page's context menu.
        geometry = WindowGeometry(self.display, self.window)
        self.display.x("xdotool", "mousemove", "--sync", str(geometry.client_x + 200),
                       str(geometry.client_y + 400), "click", "3")
        time.sleep(1)
        self.display.x("xdotool", "key", "Up", "Return")
        dialog = wait_for(lambda: program.visible_windows("^Site Permissions$"),
                          what="the Site Permissions dialog")[0]
        # One row: the origin above a switch, the permission and a Forget button.
        self.display.click(dialog, {"x": 39, "y": 56})
        wait_for(lambda: json.loads(path.read_text()) == {self.site.origin: {"notifications": False}},
                 what="the switched answer in the file")
        dialog_width = WindowGeometry(self.display, dialog).width
        self.display.click(dialog, {"x": dialog_width - 53, "y": 56})
        wait_for(lambda: json.loads(path.read_text()) == {}, what="the answer to be forgotten")
        self.display.x("xdotool", "key", "Escape")
        wait_for(lambda: not program.visible_windows("^Site Permissions$"), what="the dialog to close")

        # Forgotten: the site is asked again.
        self.press(page["buttons"]["notifications"])
        self.answer(self.wait_prompt(), "Allow")
        self.assertEqual(self.site.report("answer")["answer"], "granted")


class OtherOrigins(PermissionTest):
    def setUp(self):
        super().setUp()
        self.other = Site(port=SITE_PORT + 1).__enter__()
        self.addCleanup(self.other.__exit__, None, None, None)

    def test_a_frame_of_another_origin_is_refused_without_a_prompt(self):
        # The site's page delegates nothing to the frame (no "allow" attribute).
        self.program = self.launch(f"/permissions-framed.html?other={self.other.origin}")
        self.window = self.program.wait_window()
        frame = self.site.report("frame-ready", timeout=30)
        inside = self.other.report("permissions-ready", timeout=30)
        for permission in ("notifications", "location"):
            point = inside["buttons"][permission]
            self.press({"x": frame["left"] + point["x"], "y": frame["top"] + point["y"]})
            self.assertEqual(self.other.report("answer")["answer"], "denied", permission)
        self.assert_no_prompt()
        self.assertFalse(self.answers_file.exists())

    def test_a_page_of_another_origin_in_the_window_is_refused_without_a_prompt(self):
        self.program = self.launch(f"/go.html?to={self.other.origin}/permissions.html")
        self.window = self.program.wait_window()
        page = self.other.report("permissions-ready", timeout=30)
        for permission in ("notifications", "location"):
            self.press(page["buttons"][permission])
            self.assertEqual(self.other.report("answer")["answer"], "denied", permission)
        self.assert_no_prompt()
        self.assertFalse(self.answers_file.exists())
