"""Link clicks in the main window, made with the pointer: which links open in place, which go to the
system's default handler, and which are refused, as the fixture site and a handler registered for
the user see it.

How the tests watch:
- Fixture pages (site/links-*.html) load links-probe.js, which reports the centres of their elements,
  the console lines written while a click is handled (it replaces console.log after the program's
  own scripts ran; the console is not shown to users), whether the click's default action ended up
  cancelled (its listener runs after the program's own window listener), and unhandled promise
  rejections, where a refused call from the link opener lands.
- The system's default handler is a recording program registered for web, mail and telephone
  links and for folders in the program's own XDG folders (a desktop entry plus mimeapps.list), so
  GIO picks it exactly as it would pick a browser.
- Local pages: the end-to-end build serves test pages (local/test-links-*.html) at the local
  origin beside the program's own pages; the shipped program never has them. A fixture page
  navigates the window there. The local origin's pages hold no links to other sites, so without
  these pages a click could never reach the default handler at all.
"""

import shutil
import tempfile
import time
import urllib.parse
from pathlib import Path

import accessibility as a11y
from link_clicks import HANDLED_TYPES, QUIET_PERIOD, LinkTest
from session_services import BusWatch

REFUSED = "Command opener.open_url not allowed by ACL"


class NewTabLinks(LinkTest):
    def test_a_new_tab_link_opens_in_the_main_window_with_or_without_ctrl_or_shift(self):
        for modifiers in ((), ("ctrl",), ("shift",)):
            with self.subTest(modifiers=modifiers):
                self.start("/links-remote.html")
                self.click("new-tab", *modifiers)
                click = self.site.report("links-click")
                self.assertEqual(click["lines"], [["origin", "new-tab", None], ["handle origin", "new-tab"]])
                self.assertTrue(click["defaultPrevented"])
                landing = self.site.report("links-landing")
                self.assertEqual((landing["page"], landing["framed"]), (self.other_site("via=new-tab"), False))
                # The hook cancelled the click first, so the link opener made no call at all.
                self.assertEqual(self.site.reports_of("links-rejection"), [])
                self.assertEqual(self.program.visible_windows(), [self.window])
                self.assertEqual(self.opened(), [])
                self.program.close()
                self.site.forget()

    def test_clicks_the_hook_leaves_alone_change_nothing(self):
        self.start("/links-remote.html")
        cases = (
            ("outside", [["origin", None, None], ["not handle origin", None]]),
            # A new-tab link needs an address.
            ("no-href", [["origin", "no-href", None], ["not handle origin", "no-href"]]),
            # The hook compares the target exactly. The engine itself takes "_BLANK" as a new tab,
            # and with no second window to give it the click opens nothing.
            ("upper-blank", [["origin", "upper-blank", None], ["not handle origin", "upper-blank"]]),
        )
        for element, lines in cases:
            with self.subTest(element=element):
                self.click(element)
                click = self.site.report("links-click")
                self.assertEqual(click["lines"], lines)
                self.assertFalse(click["defaultPrevented"])
        self.assert_nothing_opened()
        self.assertEqual(self.site.reports_of("links-rejection"), [])

    def test_a_new_tab_link_in_a_frame_navigates_the_frame_only(self):
        self.start("/links-frame-host.html")
        self.click("frame/frame-new-tab")
        click = self.site.report("links-click")
        self.assertEqual(click["page"], f"{self.site.origin}/links-frame.html")
        self.assertEqual(click["lines"], [["origin", "frame-new-tab", None], ["handle origin", "frame-new-tab"]])
        landing = self.site.report("links-landing")
        self.assertEqual(landing["page"], f"{self.site.origin}/links-landing.html?via=frame")
        self.assertTrue(landing["framed"])
        self.assertEqual(landing["parent"], f"{self.site.origin}/links-frame-host.html#/")

    def test_a_middle_click_never_reaches_either_script(self):
        self.start("/links-remote.html")
        self.click("other-site", button=2)
        # No click event at all; the engine's own middle click loads an ordinary link in place.
        landing = self.site.report("links-landing")
        self.assertEqual(landing["page"], self.other_site("via=other-site"))
        self.assertEqual(self.site.reports_of("links-click"), [])
        self.assertEqual(self.opened(), [])
        self.assertEqual(self.program.visible_windows(), [self.window])


class BaseTarget(LinkTest):
    def test_a_base_target_blank_in_the_head_keeps_every_link_in_the_main_window(self):
        self.start("/links-base-head.html")
        self.click("self-link")
        click = self.site.report("links-click")
        self.assertEqual(click["lines"], [["origin", "self-link", "base"], ["handle origin", "self-link"]])
        self.assertTrue(click["defaultPrevented"])
        landing = self.site.report("links-landing")
        self.assertEqual(landing["page"], f"{self.site.origin}/links-landing.html?via=base-head")
        self.assertEqual(self.program.visible_windows(), [self.window])

    def test_a_base_target_blank_in_the_body_is_not_the_hooks_business(self):
        self.start("/links-base-body.html")
        self.click("plain-link")
        click = self.site.report("links-click")
        self.assertEqual(click["lines"], [["origin", "plain-link", None], ["not handle origin", "plain-link"]])
        self.assertFalse(click["defaultPrevented"])
        # The engine still honours that base and asks for a new window, which the program never
        # creates: the link opens nowhere.
        self.assert_nothing_opened()


class RemotePage(LinkTest):
    """On the remote site the link opener's calls are always refused, and nothing opens."""

    def test_modified_clicks_on_links_elsewhere_are_refused_and_open_nothing(self):
        self.start("/links-remote.html")
        cases = (
            ("other-site", ("ctrl",), ["origin", "other-site", None]),
            ("other-site", ("shift",), ["origin", "other-site", None]),
            # Mail addresses have no origin of their own, so they always count as elsewhere.
            ("mail", ("ctrl",), ["origin", "mail", None]),
            # The hook sees the shadow host, the link opener finds the link through the composed path.
            ("in-shadow", ("ctrl",), ["origin", None, None]),
        )
        for element, modifiers, origin_line in cases:
            with self.subTest(element=element, modifiers=modifiers):
                self.click(element, *modifiers)
                click = self.site.report("links-click")
                self.assertEqual(click["lines"], [origin_line, ["not handle origin", origin_line[1]]])
                self.assertTrue(click["defaultPrevented"])
                self.assertEqual(self.site.report("links-rejection")["reason"], REFUSED)
        self.assert_nothing_opened()

    def test_a_modified_click_on_a_same_site_link_is_left_to_the_engine(self):
        self.start("/links-remote.html")
        self.click("same-site", "shift")
        click = self.site.report("links-click")
        self.assertFalse(click["defaultPrevented"])
        # The engine loads it in place, and the link opener made no call that could be refused.
        landing = self.site.report("links-landing")
        self.assertEqual(landing["page"], f"{self.site.origin}/links-landing.html?via=same-site")
        self.assertEqual(self.site.reports_of("links-rejection"), [])
        self.assertEqual(self.opened(), [])


class LocalPage(LinkTest):
    """Pages of the local origin may hand links to the system's default handler."""

    def go_local(self, page, ready_kind, **query):
        return self.start("/go-local.html?" + urllib.parse.urlencode(dict(page=page, **query)), ready_kind)

    def test_ctrl_and_shift_clicks_hand_web_mail_and_telephone_links_to_the_default_handler(self):
        page = self.go_local("test-links-local.html", "links-ready")
        self.assertEqual(page["origin"], "quenlo://localhost")
        expected = []
        for element, modifier in (("web", "ctrl"), ("mail", "ctrl"), ("phone", "shift")):
            with self.subTest(element=element):
                self.click(element, modifier)
                self.assertTrue(self.site.report("links-click")["defaultPrevented"])
                # One argument, exactly the link's address as the engine's URL parser wrote it.
                expected.append("1:" + page["at"][element]["href"])
                self.assertEqual(self.wait_opened(len(expected)), expected)
        self.assertEqual(expected[1:], ["1:mailto:someone@example.invalid?subject=Hello%20there",
                                        "1:tel:+1-555-0100"])
        # Shell syntax in the address stayed text: the handler got it whole, as one argument.
        self.assertIn("q=$(id);echo%20`id`%20%27x%27&lang=fi", expected[0])

        # A scheme the link opener does not take is left to the engine: no call, nothing recorded.
        self.click("ftp", "ctrl")
        self.assertFalse(self.site.report("links-click")["defaultPrevented"])
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.opened(), expected)
        self.assertEqual(self.site.reports_of("links-rejection"), [])

    def test_commands_answer_as_the_url_scope_and_the_file_system_say(self):
        folder = Path(tempfile.mkdtemp(prefix="quenlo-reveal-"))
        self.addCleanup(shutil.rmtree, folder, True)
        item = folder / "report one.txt"
        item.write_text("x")
        monitor = BusWatch("type='method_call',interface='org.freedesktop.FileManager1'")
        self.addCleanup(monitor.stop)

        def method_calls_seen():
            monitor.stop()
            return "\n".join(monitor.lines())

        report = self.go_local("test-links-commands.html", "links-commands", file=str(item),
                               missing=str(folder / "missing"))
        answers = [(r["command"], r["error"] if "error" in r else r["value"]) for r in report["results"]]
        self.assertEqual(answers, [
            ("opener.open_url", None),
            ("opener.open_url", "Not allowed to open url ftp://files.example.invalid/notes.txt"),
            ("opener.open_url", "Not allowed to open url https://example.invalid/ with sh"),
            ("opener.open_url", "invalid argument `url` for command `opener.open_url`: expected text, got 5"),
            ("opener.open_path", "Command opener.open_path not allowed by ACL"),
            ("opener.reveal_item_in_dir", "No such file or directory"),
            ("opener.reveal_item_in_dir", "Path doesn't have a parent: /"),
            ("opener.reveal_item_in_dir", None),
        ])
        # The reveal asked the desktop's file manager to select the item; with none on this bus,
        # the folder went to the default handler instead (GIO hands it a local folder as a path).
        item_uri = item.as_uri()
        self.assertEqual(self.wait_opened(2), ["1:https://example.invalid/called", f"1:{folder}"])
        calls = method_calls_seen()
        self.assertIn('member=ShowItems', calls)
        self.assertIn(f'string "{item_uri}"', calls)


class OtherSchemes(LinkTest):
    """Only mail, call, text message and map links are offered to the user's apps. A link of any
    other scheme goes nowhere, even with a handler on the desktop for it: nothing is asked, nothing
    is handed over, and the page stays."""

    accessible = True
    handled_types = HANDLED_TYPES + tuple(
        f"x-scheme-handler/{scheme}" for scheme in ("ssh", "smb", "steam", "x-quenlo-test"))

    def asked(self):
        return [text for text in a11y.shown_text(self.pid) if "Open this link" in text or "No app is set up" in text]

    def assert_page_answers(self):
        self.click("ping")
        self.assertEqual(self.site.report("pong")["page"].removesuffix("#/"), f"{self.site.origin}/links-schemes.html")

    def test_links_of_other_schemes_ask_nothing_and_reach_no_handler_while_mail_still_asks(self):
        self.start("/links-schemes.html")
        self.pid = self.program.process.pid
        for element in ("ssh", "smb", "steam", "own", "redirect-ssh"):
            with self.subTest(element=element):
                self.click(element)
                self.site.report("links-click")
                if element == "redirect-ssh":
                    self.site.wait_request("/redirect-away")
                time.sleep(QUIET_PERIOD)
                self.assertEqual(self.asked(), [])
                self.assertEqual(self.opened(), [])
                self.assertEqual(self.program.visible_windows(), [self.window])
                self.assert_page_answers()

        # The same recorder, for a mail link: the question comes.
        self.click("mail")
        shown = a11y.wait_text(self.pid, "Open this link in Link recorder?")
        self.assertIn("mailto:ada@example.invalid?subject=Hello", shown)
        self.assertEqual(self.opened(), [])
