"""The window is never a dead end: a site that cannot be reached, a lost network, sleep, a crashed or
hung page process. What the user sees is read through the accessibility bus, as a screen reader would."""

import os
import signal
import time
import unittest

import accessibility as a11y
from harness import ClosingListener, ProgramTest, wait_for
from system_services import SystemServices


def page_requests(site, path):
    with site.lock:
        return sum(1 for r in site.requests if r["path"].split("?")[0] == path)


class ScreenTest(ProgramTest):
    """Programs that a test reads through the accessibility bus."""

    def launch(self, start_page="/blank.html", home=None, **kwargs):
        return super().launch(start_page, home, accessible=True, **kwargs)


class ProblemPageTest(ScreenTest):

    def test_a_start_with_the_site_down_shows_the_problem_page_then_the_site_by_itself(self):
        self.site.down()
        program = self.launch("/recovery-form.html")
        program.wait_window()
        shown = a11y.wait_text(program.process.pid, "Quenlo can't be reached")
        self.assertTrue(any("refused the connection" in text for text in shown), shown)
        a11y.wait_find(program.process.pid, "push button", "Try again")

        self.site.up()
        # Retries come 2, 4, 8 … seconds apart: the site is back within the back-off, untouched.
        self.site.report("form-loaded", timeout=30)
        a11y.wait_find(program.process.pid, "entry", "Draft")
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.own_messages(), [])

    def test_a_link_followed_while_the_site_is_gone_comes_back_with_try_again(self):
        program = self.launch("/recovery-form.html")
        program.wait_window()
        self.site.report("form-loaded")
        link = a11y.wait_find(program.process.pid, "link", "Next page")

        self.site.down()
        broken = ClosingListener().__enter__()
        self.addCleanup(broken.__exit__, None, None, None)
        a11y.click(self.display, link)
        a11y.wait_text(program.process.pid, "The connection was interrupted")
        # Two retries later the next one is 8 seconds away: the click below comes first.
        wait_for(lambda: broken.count() >= 3, timeout=20, what="two retries")

        broken.__exit__()
        self.site.up()
        a11y.click(self.display, a11y.wait_find(program.process.pid, "push button", "Try again"))
        self.site.report("target-loaded", timeout=5)
        a11y.wait_text(program.process.pid, "The next page")


class SystemEventsTest(ScreenTest):
    """The network's return and a wake from sleep each retry a failed load once, and never touch a
    page that works."""

    def setUp(self):
        super().setUp()
        self.services = SystemServices().__enter__()
        self.addCleanup(self.services.__exit__, None, None, None)

    def launch_with_services(self, start_page):
        return self.launch(start_page, extra_env=self.services.env)

    def broken_site(self):
        self.site.down()
        listener = ClosingListener().__enter__()
        self.addCleanup(listener.__exit__, None, None, None)
        return listener

    def assert_one_retry(self, listener, before):
        wait_for(lambda: listener.count() > before, timeout=15, what="a retry")
        time.sleep(1.0)
        self.assertEqual(listener.count(), before + 1)

    def start_offline(self):
        """Starts the program offline against a broken site; returns the site and the attempts so far."""
        self.services.set_online(False)
        listener = self.broken_site()
        program = self.launch_with_services("/recovery-form.html")
        program.wait_window()
        a11y.wait_text(program.process.pid, "You're offline")
        attempts = listener.count()
        self.assertGreaterEqual(attempts, 1)
        return listener, attempts

    def test_offline_the_page_waits_for_the_network_and_retries_once_when_it_returns(self):
        listener, attempts = self.start_offline()
        time.sleep(5)  # no back-off runs while the system has no network
        self.assertEqual(listener.count(), attempts)

        self.services.set_online(True)
        self.assert_one_retry(listener, attempts)

    def test_a_wake_from_sleep_retries_once(self):
        listener, attempts = self.start_offline()

        self.services.sleep_and_wake()
        self.assert_one_retry(listener, attempts)

    def test_a_working_page_is_never_reloaded(self):
        program = self.launch_with_services("/recovery-form.html")
        program.wait_window()
        self.site.report("form-loaded")
        a11y.click(self.display, a11y.wait_find(program.process.pid, "entry", "Draft"))
        self.display.x("xdotool", "type", "--delay", "20", "half a reply")
        a11y.wait_text(program.process.pid, "half a reply")
        loads = page_requests(self.site, "/recovery-form.html")

        self.services.set_online(False)
        self.services.set_online(True)
        self.services.sleep_and_wake()
        time.sleep(6)
        self.assertEqual(page_requests(self.site, "/recovery-form.html"), loads)
        a11y.wait_text(program.process.pid, "half a reply", timeout=2)


class PageProcessTest(ScreenTest):

    def kill_page_process(self, program):
        pids = wait_for(program.page_processes, what="the page process")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)

    def test_a_crash_reloads_once_and_a_second_within_a_minute_stops_at_the_problem_page(self):
        program = self.launch("/recovery-form.html")
        program.wait_window()
        self.site.report("form-loaded")

        self.kill_page_process(program)
        self.site.report("form-loaded", timeout=20)  # back without a click
        a11y.wait_find(program.process.pid, "entry", "Draft")

        self.kill_page_process(program)
        a11y.wait_text(program.process.pid, "This page stopped working")
        loads = page_requests(self.site, "/recovery-form.html")
        time.sleep(5)
        self.assertEqual(page_requests(self.site, "/recovery-form.html"), loads, "the page was loaded again")

        a11y.click(self.display, a11y.wait_find(program.process.pid, "push button", "Reload"))
        self.site.report("form-loaded", timeout=20)
        program.close()
        self.assertIn(b"page process ended", program.stderr)

    def test_after_a_crash_the_reader_is_back_where_they_were_in_the_feed(self):
        program = self.launch("/recovery-feed.html")
        program.wait_window()
        self.site.report("feed-filled")
        for _ in range(6):
            self.display.x("xdotool", "key", "Page_Down")
            time.sleep(0.2)
        place = wait_for(lambda: self.site.reports_of("feed-scrolled"), what="the page to be scrolled")[-1]["y"]
        self.assertGreater(place, 1000)
        time.sleep(1)  # the program hears of the last scroll a moment after it ends
        self.site.forget()

        self.kill_page_process(program)
        self.site.report("feed-loaded", timeout=20)
        self.site.report("feed-filled")
        # The posts came after the page had loaded: the place is reached once the feed is tall enough.
        back = wait_for(lambda: [r for r in self.site.reports_of("feed-scrolled") if abs(r["y"] - place) < 2],
                        what=f"the feed to be back at {place}")
        self.assertTrue(back)

    def test_a_hung_page_offers_a_reload_that_brings_the_site_back(self):
        program = self.launch("/busy.html")
        program.wait_window()
        self.site.report("busy-loaded")
        a11y.click(self.display, a11y.wait_find(program.process.pid, "push button", "Spin"))

        # The engine notices within seconds; the bar comes after the page stayed silent for ten.
        a11y.wait_text(program.process.pid, "The page is not responding.", timeout=40)
        a11y.click(self.display, a11y.wait_find(program.process.pid, "push button", "Reload"))
        self.site.report("busy-loaded", timeout=20)
        wait_for(lambda: "The page is not responding." not in a11y.shown_text(program.process.pid),
                 what="the bar to go")
        self.assertEqual(program.close(), 0)
        self.assertEqual(program.own_messages(), [])


if __name__ == "__main__":
    unittest.main()
