"""The unread count in the page's title reaches the desktop's launcher through the launcher-entry
signal on the session bus; the window keeps its own title."""

import time

from harness import IDENTIFIER, ProgramTest, wait_for
from session_services import BusWatch

APP_URI = f"application://{IDENTIFIER}.desktop"


class LauncherWatch(BusWatch):
    """Every launcher-entry Update broadcast on the session bus."""

    def __init__(self):
        super().__init__("type='signal',interface='com.canonical.Unity.LauncherEntry'")

    def blocks(self):
        """The text of each Update seen so far, as dbus-monitor prints it."""
        return [message for message in self.messages("signal") if "member=Update" in message]

    def updates(self):
        """(uri, count, visible) for each Update seen so far."""
        found = []
        for block in self.blocks():
            words = block.split()
            uri = next(w.strip('"') for w in words if w.startswith('"application://'))
            # Each value reads: variant <type> <value>.
            count = int(words[words.index('"count"') + 3])
            visible = words[words.index('"count-visible"') + 3] == "true"
            found.append((uri, count, visible))
        return found


class UnreadCount(ProgramTest):
    def watch(self):
        watch = LauncherWatch()
        self.addCleanup(watch.stop)
        return watch

    def test_the_title_count_shows_on_the_launcher_and_zero_hides_it(self):
        watch = LauncherWatch()
        self.addCleanup(watch.stop)
        program = self.launch("/unread.html")
        window = program.wait_window()
        page = self.site.report("unread-ready", timeout=30)
        self.display.click(window, page["buttons"]["three"])
        wait_for(lambda: watch.updates(), what="a launcher update")
        self.assertEqual(watch.updates(), [(APP_URI, 3, True)])
        self.assertIn('"Quenlo"', self.display.x("xprop", "-id", window, "_NET_WM_NAME"))

        self.display.click(window, page["buttons"]["none"])
        wait_for(lambda: len(watch.updates()) == 2, what="a second launcher update")
        self.assertEqual(watch.updates()[1], (APP_URI, 0, False))
        self.assertIn('"Quenlo"', self.display.x("xprop", "-id", window, "_NET_WM_NAME"))

    def test_a_count_that_changes_quickly_reaches_the_launcher_ten_times_a_second_at_most_and_ends_right(self):
        watch = LauncherWatch()
        self.addCleanup(watch.stop)
        program = self.launch("/unread.html")
        window = program.wait_window()
        page = self.site.report("unread-ready", timeout=30)
        self.display.click(window, page["buttons"]["churn"])
        churned = self.site.report("churned", timeout=30)
        wait_for(lambda: watch.updates() and watch.updates()[-1] == (APP_URI, 42, True), what="the last count")
        # Nothing older comes after it.
        time.sleep(0.5)
        updates = watch.updates()
        self.assertEqual(updates[-1], (APP_URI, 42, True))
        # One at the start, then one per tenth of a second at most, and the last.
        self.assertLessEqual(len(updates), 10 * churned["seconds"] + 2, (churned, updates[:12]))
        self.assertGreater(len(updates), 1, updates)

    def test_only_the_sites_own_pages_set_the_count_and_another_sites_leaves_the_sites_in_place(self):
        watch = self.watch()
        program = self.launch("/unread.html")
        window = program.wait_window()
        page = self.site.report("unread-ready", timeout=30)
        self.display.click(window, page["buttons"]["three"])
        wait_for(lambda: watch.updates(), what="the site's count")
        self.assertEqual(watch.updates(), [(APP_URI, 3, True)])

        # A link to another site, whose titles count 42, then 999, then nothing.
        self.display.click(window, page["elsewhere"])
        away = self.site.report("away-titled", timeout=30)
        self.assertEqual(away["title"], "Elsewhere")
        # Well past the pacer's spacing: nothing was only held back.
        time.sleep(1)
        self.assertEqual(watch.updates(), [(APP_URI, 3, True)], "the site's count stays while another site shows")

        # Back on the site, its own count reaches the launcher again, once the other site's bar has
        # gone and the page is where it was.
        full_height = page["height"]
        self.site.forget()
        self.display.x("xdotool", "key", "--clearmodifiers", "alt+Left")
        page = self.site.report("unread-ready", timeout=30)
        while page["height"] != full_height:
            page = self.site.report("unread-ready", timeout=30)
        self.assertEqual(page["origin"], self.site.origin)
        self.display.click(window, page["buttons"]["seven"])
        wait_for(lambda: watch.updates()[-1] == (APP_URI, 7, True), what="the site's count once back")
        counts = [count for _, count, _ in watch.updates()]
        self.assertFalse({42, 999} & set(counts), counts)

    def test_a_title_of_a_megabyte_sends_its_count_and_no_more(self):
        watch = self.watch()
        program = self.launch("/unread.html")
        window = program.wait_window()
        page = self.site.report("unread-ready", timeout=30)
        self.display.click(window, page["buttons"]["mega"])
        self.assertGreater(self.site.report("mega-titled", timeout=30)["length"], 1_000_000)
        wait_for(lambda: watch.updates(), what="the count of the long title")
        self.assertEqual(watch.updates(), [(APP_URI, 5, True)])
        # The entry, the count and whether it shows: a few hundred bytes, whatever the title's length.
        self.assertLess(len(watch.blocks()[0]), 1000, watch.blocks()[0][:300])
