"""The site's notifications on the desktop: a notification service stand-in (python-dbusmock's
notification daemon) on the test's private session bus records what the program sends, and acts as
the user who clicks or dismisses a notification."""

import shutil
import tempfile
from pathlib import Path

import dbus

from harness import IDENTIFIER, ProgramTest, state_atoms, wait_for
from session_services import NOTIFICATIONS, BusWatch, NotificationService

BUS_NAME = NOTIFICATIONS[0]


class NotificationTest(ProgramTest):
    def start_allowed(self):
        """The site's notifications were allowed in an earlier run."""
        program = self.prepare_program()
        program.seed_permissions({self.site.origin: {"notifications": True}})
        self.start_program(program, "/notify.html")
        self.program, self.window = program, program.wait_window()
        page = self.site.report("notify-ready", timeout=30)
        self.assertEqual(page["notification"], "granted")
        return page

    def wait_show(self, title):
        """Waits until the page heard that its notification `title` was shown."""
        return self.site._wait(lambda: next((r for r in self.site.reports if r.get("kind") == "notification-show"
                                             and r["title"] == title), None),
                               30, lambda: f"the page never heard that {title!r} was shown: {self.site.reports}")


class Notifications(NotificationTest):
    def setUp(self):
        super().setUp()
        self.service = NotificationService()
        self.addCleanup(self.service.stop)

    def test_a_click_on_a_notification_raises_the_window_and_runs_the_page_handler(self):
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["reply"])
        self.site.report("notification-show")
        notify = wait_for(lambda: self.service.calls("Notify"), what="a Notify call")[0]
        app_name, replaces, icon, title, body, actions, hints, _ = notify
        self.assertEqual((app_name, replaces, icon, title, body), ("Quenlo", 0, IDENTIFIER, "Ada replied", "Nice post!"))
        self.assertIn("default", actions)
        self.assertEqual(hints.get("desktop-entry"), IDENTIFIER)

        self.display.x("xdotool", "windowminimize", "--sync", self.window)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in state_atoms(self.display, self.window), what="a minimized window")
        self.service.emit("ActionInvoked", "us", dbus.UInt32(1), "default")
        click = self.site.report("notification-click")
        self.assertEqual((click["title"], click["hash"]), ("Ada replied", "#/post/7"))
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in state_atoms(self.display, self.window),
                 what="the window to come back")
        self.display.wait_active(self.window, what="the window to take the focus")

    def test_the_same_tag_replaces_and_a_dismissal_reaches_the_page(self):
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["reply"])
        self.site.report("notification-show")
        wait_for(lambda: self.service.calls("Notify"), what="the first Notify call")
        self.display.click(self.window, page["buttons"]["again"])
        self.site.report("notification-show")
        calls = wait_for(lambda: self.service.calls("Notify")[1:], what="the second Notify call")
        _, replaces, _, title, body, *_ = calls[0]
        # The service takes body markup, so the page's text arrives escaped, as text.
        self.assertEqual((replaces, title, body), (1, "Ada replied twice", "Still nice &lt;b&gt;&amp;"))
        self.assertEqual(self.service.calls("CloseNotification"), [])

        # The engine closed the replaced one on the page already; the dismissal closes the new one.
        self.service.emit("NotificationClosed", "uu", dbus.UInt32(1), dbus.UInt32(2))
        closed = self.site._wait(lambda: next((r for r in self.site.reports if r.get("kind") == "notification-close"
                                               and r["title"] == "Ada replied twice"), None),
                                 20, lambda: f"the page never heard of the dismissal: {self.site.reports}")
        self.assertTrue(closed)

    def test_a_title_and_text_of_a_megabyte_reach_the_desktop_cut_to_what_a_bubble_shows(self):
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["long"])
        notify = wait_for(lambda: self.service.calls("Notify"), timeout=30, what="a Notify call")[0]
        _, _, _, title, body, *_ = notify
        self.assertEqual(title, ("(5) " + "Überall " * 32)[:255] + "…")
        self.assertEqual(body, ("Größe " * 200)[:1023] + "…")

    def test_a_flood_from_the_page_reaches_the_desktop_twenty_in_ten_seconds_at_most(self):
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["flood"])
        self.site.report("flood-sent", timeout=60)
        # The engine hands the program the page's notifications in order: once this one is through,
        # the whole flood is.
        self.display.click(self.window, page["buttons"]["reply"])
        self.wait_show("Ada replied")

        times = self.service.call_times("Notify")
        self.assertTrue(times, "none of the flood reached the desktop")
        # Whole seconds: those at most 9 after the first arrived less than 10 seconds after it.
        first_ten_seconds = [t for t in times if t <= times[0] + 9]
        self.assertLessEqual(len(first_ten_seconds), 20)
        self.assertEqual(self.program.close(), 0)
        said = [line for line in self.program.own_messages() if self.site.origin in line]
        self.assertEqual(len(said), 1, self.program.own_messages())


class SlowService(NotificationTest):
    """A service that answers what it can do only after the user has used the window meanwhile."""

    def setUp(self):
        super().setUp()
        self.service = NotificationService()
        self.addCleanup(self.service.stop)
        folder = Path(tempfile.mkdtemp(prefix="quenlo-slow-service-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.asked, self.release = folder / "asked", folder / "release"
        # The stand-in's loop stops inside the call until released, as a stuck service's does; past
        # eight seconds it answers anyway.
        self.service.mock.AddMethod(BUS_NAME, "GetCapabilities", "", "as", f"""
import pathlib
pathlib.Path({str(self.asked)!r}).touch()
until = time.time() + 8
while not pathlib.Path({str(self.release)!r}).exists() and time.time() < until:
    time.sleep(0.05)
ret = ["body", "body-markup"]
""")

    def test_the_window_takes_keys_while_the_service_is_asked_and_the_notifications_follow(self):
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["reply"])
        wait_for(self.asked.exists, what="the program to ask the service what it can do")
        self.display.x("xdotool", "key", "k")
        self.assertEqual(self.site.report("key")["key"], "k")
        # A second one with the same tag while the first still waits: it takes the first one's place.
        self.display.click(self.window, page["buttons"]["again"])
        self.wait_show("Ada replied twice")
        self.release.touch()

        def on_the_desktop():
            """The titles the stand-in shows; it numbers new notifications 1, 2, ... as they arrive."""
            new = [call[3] for call in self.service.calls("Notify") if call[1] == 0]
            closed = {args[0] for args in self.service.calls("CloseNotification")}
            return [title for number, title in enumerate(new, 1) if number not in closed]
        wait_for(lambda: on_the_desktop() == ["Ada replied twice"], what="only the second notification shown")
        shown = [call for call in self.service.calls("Notify") if call[3] == "Ada replied twice"]
        app_name, replaces, icon, title, body, actions, hints, _ = shown[0]
        # Sent as the answer said: the service takes markup, so the text arrives escaped.
        self.assertEqual((app_name, replaces, icon, title, body),
                         ("Quenlo", 0, IDENTIFIER, "Ada replied twice", "Still nice &lt;b&gt;&amp;"))
        self.assertIn("default", actions)
        self.assertEqual(hints.get("desktop-entry"), IDENTIFIER)


class ServiceStartedLater(NotificationTest):
    def test_a_service_that_starts_after_the_first_notification_gets_the_next(self):
        # The members of every method call to the notification service, whether or not a service is
        # there to answer.
        calls = BusWatch(f"type='method_call',interface='{BUS_NAME}'")
        self.addCleanup(calls.stop)
        page = self.start_allowed()
        self.display.click(self.window, page["buttons"]["reply"])
        # The program asked for the service, and found none.
        wait_for(lambda: [m for m in calls.messages("method call") if f"interface={BUS_NAME};" in m],
                 what="a call to the notification service")

        service = NotificationService()
        self.addCleanup(service.stop)
        self.display.click(self.window, page["buttons"]["again"])
        notify = wait_for(lambda: service.calls("Notify"), what="a Notify call")
        self.assertEqual(len(notify), 1, notify)
        app_name, _, icon, title, body, *_ = notify[0]
        self.assertEqual((app_name, icon, title, body), ("Quenlo", IDENTIFIER, "Ada replied twice",
                                                         "Still nice &lt;b&gt;&amp;"))
