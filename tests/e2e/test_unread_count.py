"""The unread count in the page's title reaches the desktop's launcher through the launcher-entry
signal on the session bus; the window keeps its own title."""

import subprocess
import threading
import time

from harness import IDENTIFIER, ProgramTest, wait_for

APP_URI = f"application://{IDENTIFIER}.desktop"


class LauncherWatch:
    """Every launcher-entry Update broadcast on the session bus, as dbus-monitor prints it."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-monitor", "--session", "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
            stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def updates(self):
        """(uri, count, visible) for each Update seen so far."""
        with self.lock:
            text = "\n".join(self.lines)
        found = []
        for block in text.split("signal ")[1:]:
            if "member=Update" not in block:
                continue
            words = block.split()
            uri = next(w.strip('"') for w in words if w.startswith('"application://'))
            # Each value reads: variant <type> <value>.
            count = int(words[words.index('"count"') + 3])
            visible = words[words.index('"count-visible"') + 3] == "true"
            found.append((uri, count, visible))
        return found

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
        self.process.stdout.close()


class UnreadCount(ProgramTest):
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
