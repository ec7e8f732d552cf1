"""Where the user is, and what leaves the window: a bar names any page that is not the site's, with
a way back and a way to the browser; a mail link the user clicks is asked about before it goes to
the mail program, and one a script follows on its own goes nowhere.

The site is the fixture at 127.0.0.1; the same server reached as "localhost" is another site. What
the program shows is read through the accessibility bus; what reaches the desktop is what the
recording default handler of link_clicks received."""

import subprocess
import sys
import time

import accessibility as a11y
from harness import wait_for
from link_clicks import QUIET_PERIOD, LinkTest

MAIL = "mailto:ada@example.invalid?subject=Hello%20there&body=a%26b"


class OriginTest(LinkTest):
    accessible = True

    def setUp(self):
        super().setUp()
        self.site_page = f"{self.site.origin}/origin.html"
        self.away = f"http://localhost:{self.site.port}/origin-away.html"

    def open_page(self, page="/origin.html"):
        self.start(page)
        self.pid = self.program.process.pid

    def shown(self, expected_page):
        """Waits for the page the view shows next, and takes its places for clicks."""
        self.page = self.site.report("links-ready")
        # The site's start address ends in "#/", which its first page keeps.
        self.assertEqual(self.page["page"].removesuffix("#/"), expected_page)

    def bar_button(self, name):
        return a11y.find(self.pid, "push button", name)

    def wait_bar_gone(self):
        wait_for(lambda: self.bar_button("Back to Quenlo") is None, timeout=20, interval=0.3, what="the bar to go")

    def press(self, name):
        a11y.click(self.display, a11y.wait_find(self.pid, "push button", name))


class OriginBar(OriginTest):
    def test_another_sites_page_is_named_and_open_in_browser_hands_it_over_and_returns(self):
        self.open_page()
        self.assertIsNone(self.bar_button("Open in Browser"))
        self.click("elsewhere")
        self.shown(self.away + "?step=1")
        shown = a11y.wait_text(self.pid, f"http://localhost:{self.site.port}")
        self.assertIn("localhost", shown)
        self.assertIn("Not secure", shown)

        self.press("Open in Browser")
        self.assertEqual(self.wait_opened(1), [f"1:{self.away}?step=1"])
        # Back where the user was, on the site, and the bar goes with the other site.
        self.shown(self.site_page)
        self.wait_bar_gone()
        self.assertEqual(self.opened(), [f"1:{self.away}?step=1"])

    def test_back_goes_to_the_sites_last_page_past_every_page_of_the_other_site(self):
        self.open_page()
        self.click("next")
        self.shown(self.site_page + "?page=2")
        self.click("elsewhere")
        self.shown(self.away + "?step=1")
        # The bar moved the page down: the link is found where it is shown.
        a11y.click(self.display, a11y.wait_find(self.pid, "link", "further on this other site"))
        self.shown(self.away + "?step=2")
        # A site page never had the bar: its text appears only now.
        a11y.wait_find(self.pid, "push button", "Back to Quenlo")

        self.press("Back to Quenlo")
        self.shown(self.site_page + "?page=2")
        self.wait_bar_gone()
        self.assertIsNone(self.bar_button("Open in Browser"))
        self.assertEqual(self.opened(), [])

    def test_a_popup_that_sends_its_opener_elsewhere_leaves_the_bar_in_the_main_window(self):
        self.open_page()
        self.click("popup")
        self.shown(self.away + "?step=nabbed")
        wait_for(lambda: self.program.visible_windows() == [self.window], what="the popup to close itself")
        a11y.wait_text(self.pid, f"http://localhost:{self.site.port}")
        self.press("Back to Quenlo")
        self.shown(self.site_page)
        self.wait_bar_gone()

    def test_a_popup_on_another_site_shows_the_bar_in_its_own_window_and_back_closes_it(self):
        self.open_page()
        self.click("popup-away")
        self.shown(self.away + "?step=popup")
        popup = wait_for(lambda: ([w for w in self.program.visible_windows() if w != self.window] or [None])[0],
                         what="the popup window")
        # The main window stays on the site: the one bar is the popup's.
        self.press("Back to Quenlo")
        # The popup never showed a page of the site, so going back closes it.
        wait_for(lambda: popup not in self.program.visible_windows(), what="the popup to close")
        self.wait_bar_gone()
        self.assertEqual(self.program.visible_windows(), [self.window])
        self.assertEqual(self.opened(), [])


class BlankPages(OriginTest):
    """An empty page says nothing of its own: it is named after the page that made it, so a page of
    another site cannot take the bar away by blanking the window."""

    def wait_blank(self, gone_text):
        wait_for(lambda: not any(gone_text in part for part in a11y.shown_text(self.pid)), timeout=20,
                 interval=0.3, what="the window to go blank")

    def test_a_blank_page_made_by_another_site_keeps_the_bar_and_back_returns_to_the_site(self):
        other_site = f"http://localhost:{self.site.port}"
        cases = (
            # The other site's page blanks its own window: the blank page is that site's. Its
            # button is pressed where the bar has moved it.
            ("a blank page here", other_site),
            # Its popup blanks the window that opened it: the engine gives the blank page an
            # origin of its own, of no site, so the bar names it by its scheme.
            ("a blank page from a popup", "about:"),
            # A popup of another site, opened from the site, blanks the site's window: the page
            # before the blank one was the site's, the blank page is still not.
            (None, "about:"),
        )
        for button, named in cases:
            with self.subTest(button=button):
                self.open_page()
                if button:
                    self.click("elsewhere")
                    self.shown(self.away + "?step=1")
                    a11y.wait_text(self.pid, other_site)
                    self.press(button)
                    self.wait_blank("Sign in to Quenlo")
                else:
                    self.click("popup-blanker")
                    self.wait_blank("still here?")
                try:
                    wait_for(lambda: self.program.visible_windows() == [self.window], what="no popup left")
                    # The page is gone, the bar and its way back stay.
                    a11y.wait_text(self.pid, named)
                    self.press("Back to Quenlo")
                    self.shown(self.site_page)
                    self.wait_bar_gone()
                    self.assertEqual(self.opened(), [])
                finally:
                    self.program.close()
                    self.site.forget()

    def test_a_blank_page_the_site_makes_is_the_sites(self):
        self.open_page()
        self.click("blank-self")
        self.wait_blank("still here?")
        time.sleep(QUIET_PERIOD)
        self.assertIsNone(self.bar_button("Back to Quenlo"))
        self.assertFalse(any("about:" in part or "Not secure" in part for part in a11y.shown_text(self.pid)))


def text_width(display, markup):
    """How wide GTK lays out `markup` in a label of the default theme and font, in logical pixels:
    measured by Pango in a process of its own on the tests' display."""
    script = ("import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
              f"label = Gtk.Label(); label.set_markup({markup!r}); print(label.get_layout().get_pixel_size()[0])")
    result = subprocess.run([sys.executable, "-c", script], env=dict(display.env, NO_AT_BRIDGE="1"),
                            capture_output=True, text=True, check=True, timeout=20)
    return int(result.stdout.split()[-1])


class LookAlikeHost(OriginTest):
    """A host whose start copies the site's name, reached through the fixture site as the engine's
    proxy, since no name resolves in the tests' network."""
    host = "m.quenlo.com.sign-in.account-security.evil-host.com"

    def prepare_program(self, home=None, **kwargs):
        proxy = {"http_proxy": self.site.origin, "no_proxy": ""}
        return super().prepare_program(home, extra_env=dict(kwargs.pop("extra_env", {}), **proxy), **kwargs)

    def test_the_registrable_domain_is_shown_whole_and_the_buttons_have_their_own_access_keys(self):
        self.open_page()
        self.click("look-alike")
        self.shown(f"http://{self.host}/origin-away.html?step=look-alike")
        label = a11y.wait_find(self.pid, "label", "evil-host.com")
        self.assertGreaterEqual(label.queryComponent().getExtents(0).width,
                                text_width(self.display, "<b>evil-host.com</b>"), "the domain is cut")
        # The whole origin is told below it, however much of it shows.
        a11y.wait_text(self.pid, f"http://{self.host}")
        keys = [a11y.wait_find(self.pid, "push button", name).queryAction().getKeyBinding(0).split(";")[0].lower()
                for name in ("Open in Browser", "Back to Quenlo")]
        self.assertTrue(all(keys), keys)
        self.assertNotEqual(keys[0], keys[1])


class MailLinks(OriginTest):
    def dialog_question(self):
        return a11y.wait_text(self.pid, "Open this link in Link recorder?")

    def assert_page_answers(self):
        self.click("ping")
        self.assertEqual(self.site.report("pong")["page"].removesuffix("#/"), self.site_page)

    def test_a_clicked_mail_link_is_asked_about_and_only_open_hands_it_to_the_mail_program(self):
        self.open_page()
        self.click("mail")
        shown = self.dialog_question()
        self.assertIn(MAIL, shown)
        self.press("Cancel")
        wait_for(lambda: self.bar_button("Cancel") is None, interval=0.3, what="the question to go")
        # The page stayed as it was and still answers; nothing was launched.
        self.assert_page_answers()
        self.assertEqual(self.opened(), [])

        # Cancel is the default: Return, pressed by habit, launches nothing.
        self.click("mail")
        self.dialog_question()
        self.display.x("xdotool", "key", "Return")
        wait_for(lambda: self.bar_button("Cancel") is None, interval=0.3, what="the question to go")
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.opened(), [])

        self.click("mail")
        self.dialog_question()
        self.press("Open")
        self.assertEqual(self.wait_opened(1), [f"1:{MAIL}"])
        self.assert_page_answers()
        self.assertEqual(self.landings(), [])

    def test_a_mail_link_followed_by_a_script_alone_asks_nothing_and_opens_nothing(self):
        self.open_page("/origin.html?script=mail")
        self.assertEqual(self.site.report("after-script")["page"], self.site_page + "?script=mail#/")
        time.sleep(QUIET_PERIOD)
        self.assertFalse(any("Open this link" in text for text in a11y.shown_text(self.pid)))
        self.assertEqual(self.opened(), [])

    def test_the_window_closes_while_the_question_is_asked(self):
        self.open_page()
        self.click("mail")
        self.dialog_question()
        self.assertEqual(self.program.visible_windows(), [self.window], "the question has a window of its own")
        self.assertEqual(self.program.close(), 0)

    def test_a_link_the_desktop_cannot_hand_over_is_said_so_in_the_window(self):
        self.open_page()
        self.click("huge")
        self.dialog_question()
        self.press("Open")
        shown = a11y.wait_text(self.pid, "Link recorder could not be started with this link.")
        self.assertTrue(any("Nothing was sent" in text for text in shown), shown)
        self.press("Close")
        wait_for(lambda: self.bar_button("Close") is None, interval=0.3, what="the message to go")
        self.assertEqual(self.opened(), [])
        self.assert_page_answers()

    def test_a_link_no_program_takes_is_said_so(self):
        self.open_page()
        self.click("unhandled")
        shown = a11y.wait_text(self.pid, "No app is set up to open this link")
        self.assertIn("geo:60.1699,24.9384", shown)
        self.assertIsNone(self.bar_button("Open"))
        self.press("Close")
        self.assert_page_answers()
        self.assertEqual(self.opened(), [])
