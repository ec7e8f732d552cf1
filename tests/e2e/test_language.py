"""The program's own words in the user's language: on a German desktop the problem page, the find
bar, the permission bar and the download shelf read German; in German, French and Spanish the find
field still shows a whole word in the narrowest window; in a language without a catalogue they read
English. Started from its build folder, the program reads the catalogues that build compiled;
anywhere else, the installed ones."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path

import accessibility

from harness import PROGRAM, ProgramTest, WindowGeometry, compiled_locales

# The program as the README builds it (`./build/app/quenlo`), made for the fixture site; empty when
# this build made it for another site.
MAIN_PROGRAM = os.environ.get("QUENLO_E2E_MAIN_PROGRAM", "")
# Where the installed program looks for its catalogues.
INSTALLED_LOCALE_DIR = Path(os.environ.get("QUENLO_E2E_INSTALLED_LOCALE_DIR", "/usr/share/locale"))


class LanguageTest(ProgramTest):
    language = "de_DE.UTF-8"

    def start(self, page, binary=PROGRAM, language_list=""):
        self.program = self.launch(page, binary=binary, accessible=True,
                                   extra_env={"LANG": self.language, "LC_ALL": "", "LANGUAGE": language_list,
                                              "LOCPATH": str(compiled_locales())})
        self.window = self.program.wait_window()
        return self.program.process.pid

    def press(self, *keys):
        for key in keys:
            self.display.x("xdotool", "key", "--clearmodifiers", key)


class German(LanguageTest):
    def test_the_problem_page_speaks_german(self):
        self.site.down()
        pid = self.start("/blank.html")
        shown = accessibility.wait_text(pid, "Quenlo ist nicht erreichbar")
        self.assertTrue(any("hat die Verbindung abgelehnt" in text for text in shown), shown)
        accessibility.wait_find(pid, "push button", "Erneut versuchen")
        # The small print says it in German too, and keeps the engine's own words after it.
        detail = next((text for text in shown if text.startswith("127.0.0.1 hat die Verbindung abgelehnt.")), None)
        self.assertIsNotNone(detail, shown)
        self.assertIn(" Technische Angaben: ", detail)
        self.assertIn("Connection refused", detail)
        self.assertIn(f"({self.site.origin}/", detail)

    def test_the_find_bar_counts_in_german(self):
        pid = self.start("/find.html")
        self.site.report("find-ready")
        self.press("ctrl+f")
        self.site.report("page-blurred")
        self.display.x("xdotool", "type", "--delay", "60", "apple")
        accessibility.wait_text(pid, "1 von 5")
        self.display.x("xdotool", "type", "--delay", "60", "zzz")
        accessibility.wait_text(pid, "Keine Treffer")
        accessibility.wait_find(pid, "push button", "Nächster Treffer")

    def test_the_permission_bar_speaks_german(self):
        pid = self.start("/permissions.html")
        page = self.site.report("permissions-ready", timeout=30)
        self.display.click(self.window, page["buttons"]["notifications"])
        accessibility.wait_text(pid, f"Soll „{self.site.origin.split('://')[1]}“ Benachrichtigungen anzeigen dürfen?")
        accessibility.click(self.display, accessibility.wait_find(pid, "push button", "Nicht erlauben"))
        self.assertEqual(self.site.report("answer")["answer"], "denied")

    def test_the_download_shelf_speaks_german(self):
        pid = self.start("/downloads.html")
        self.site.report("downloads-ready")
        self.display.click(self.window, {"x": 60, "y": 25})
        accessibility.wait_find(pid, "push button", "Im Ordner anzeigen")
        accessibility.wait_find(pid, "push button", "Aus der Liste entfernen")


class BuildFolder(LanguageTest):
    """A German user who follows the README: builds, then starts the program where the build put it."""

    def setUp(self):
        super().setUp()
        if not MAIN_PROGRAM:
            self.skipTest("this build made the program for another site than the fixture site")

    def test_started_from_its_build_folder_it_speaks_german(self):
        self.site.down()
        pid = self.start("/blank.html", binary=MAIN_PROGRAM, language_list="de")
        accessibility.wait_text(pid, "Quenlo ist nicht erreichbar")
        accessibility.wait_find(pid, "push button", "Erneut versuchen")

    def test_a_copy_elsewhere_reads_the_installed_catalogues_not_the_builds(self):
        installed = INSTALLED_LOCALE_DIR / "de" / "LC_MESSAGES" / "quenlo.mo"
        if installed.exists():
            self.skipTest(f"{installed} is installed on this machine")
        copy = Path(tempfile.mkdtemp(prefix="quenlo-bin-")) / "quenlo"
        self.addCleanup(shutil.rmtree, copy.parent, ignore_errors=True)
        shutil.copy2(MAIN_PROGRAM, copy)
        self.site.down()
        pid = self.start("/blank.html", binary=str(copy), language_list="de")
        accessibility.wait_text(pid, "Quenlo can't be reached")
        accessibility.wait_find(pid, "push button", "Try again")


class NarrowWindow(LanguageTest):
    def test_in_the_narrowest_window_the_find_field_shows_a_whole_word_in_every_language(self):
        for language, no_matches in (("de_DE.UTF-8", "Keine Treffer"), ("fr_FR.UTF-8", "Aucun résultat"),
                                     ("es_ES.UTF-8", "Sin coincidencias")):
            with self.subTest(language=language):
                self.language = language
                pid = self.start("/find.html")
                self.site.report("find-ready")
                self.display.x("xdotool", "windowsize", "--sync", self.window, "400", "300")
                WindowGeometry.wait(self.display, self.window, lambda g: (g.width, g.height) == (400, 300),
                                    what="the narrowest window")
                self.press("ctrl+f")
                self.site.report("page-blurred")
                try:
                    # Measured once the count has its words: they take room in the row too.
                    alone, first, last, field = accessibility.type_into_field(
                        self.display, pid, "photosynthesis", lambda: accessibility.wait_text(pid, no_matches))
                    self.assertEqual(first[0], alone[0])
                    self.assertLessEqual(last[0] + last[2], field.x + field.width)
                finally:
                    # Ended before the next language starts: a second start would only raise this window.
                    self.program.cleanup()


class UnknownLanguage(LanguageTest):
    language = "sv_SE.UTF-8"

    def test_a_language_without_a_catalogue_reads_english(self):
        self.site.down()
        pid = self.start("/blank.html")
        accessibility.wait_text(pid, "Quenlo can't be reached")
        accessibility.wait_find(pid, "push button", "Try again")


if __name__ == "__main__":
    unittest.main()
