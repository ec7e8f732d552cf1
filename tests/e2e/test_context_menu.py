"""The context menu, used with the pointer and the items' access keys: what a one-window app keeps
of the engine's menu, and the two items it adds."""

import time
import unittest

from harness import HERE, wait_for
from link_clicks import QUIET_PERIOD, LinkTest

PLACES = {"other": (50, 28), "same": (50, 78), "mail": (50, 128), "words": (30, 178),
          "picture": (30, 230), "field": (50, 300), "page": (380, 500)}


class MenuTest(LinkTest):
    def setUp(self):
        super().setUp()
        self.page = self.start("/menu.html", "menu-ready")

    def point(self, place):
        x, y = PLACES[place]
        return {"x": x, "y": y}

    def menu_open(self):
        return len(self.program.visible_windows()) > 1

    def choose(self, place, access_key, closes=True):
        """Right-clicks `place` and presses an item's access key in the menu that opens."""
        self.display.click(self.window, self.point(place), button=3)
        wait_for(self.menu_open, what="the context menu")
        self.display.x("xdotool", "key", access_key)
        if closes:
            wait_for(lambda: not self.menu_open(), what="the menu to close")


class ContextMenu(MenuTest):
    def paste(self):
        """Replaces the field's text with the clipboard's; returns what the page then reports."""
        self.display.click(self.window, self.point("field"))
        self.display.x("xdotool", "key", "ctrl+a", "ctrl+v")
        return self.site.report("pasted", timeout=3)["value"]

    def put_on_clipboard(self, text):
        self.display.click(self.window, self.point("field"))
        self.display.x("xdotool", "key", "ctrl+a", "BackSpace")
        self.display.x("xdotool", "type", text)
        self.display.x("xdotool", "key", "ctrl+a", "ctrl+c")
        wait_for(lambda: any(r["value"] == text for r in self.site.reports_of("pasted")), what="the typed text")
        self.site.forget()

    def assert_pasted(self, expected):
        """The chosen item may set the clipboard a moment after its menu has closed, and on a slow
        machine Ctrl+A may reach the field after the paste: pastes again until the field holds
        `expected` alone, which only the clipboard can put there."""
        pasted = []
        for _ in range(5):
            try:
                pasted.append(self.paste())
            except AssertionError:
                continue
            if pasted[-1] == expected:
                break
        self.assertEqual(pasted[-1:], [expected], f"every paste: {pasted}")

    def test_copy_page_address_puts_the_address_on_the_clipboard_from_anywhere_in_the_page(self):
        for place in ("page", "picture", "same"):
            with self.subTest(place=place):
                self.put_on_clipboard("before")
                self.choose(place, "g")
                self.assert_pasted(self.page["address"])

    def test_copy_on_selected_text_stays(self):
        self.put_on_clipboard("before")
        self.display.click(self.window, self.point("words"))
        self.display.x("xdotool", "click", "--repeat", "2", "1")  # a triple click: the paragraph
        self.choose("words", "c")
        self.assert_pasted("selectable words")

    def test_open_link_in_browser_only_for_a_web_link_to_another_site(self):
        for place in ("same", "mail"):
            with self.subTest(place=place):
                self.choose(place, "b", closes=False)
                self.assertTrue(self.menu_open(), "no item took the key")
                self.display.x("xdotool", "key", "Escape")
                wait_for(lambda: not self.menu_open(), what="the menu to close")
        self.choose("other", "b")
        self.assertEqual(self.wait_opened(1), [f"1:http://localhost:{self.site.port}/blank.html?via=menu"])
        time.sleep(QUIET_PERIOD)
        self.assertEqual(len(self.opened()), 1)
        self.assertNotIn("/blank.html?via=menu", [r["path"] for r in self.site.requests],
                         "the link also opened in the window")


class SaveAs(MenuTest):
    """"Save Image As…" and "Save Link As…": a file chooser that starts in Downloads with the file's
    name, then the downloads' road: the shelf, and a file replaced only when the user says so."""

    def downloads(self):
        folder = self.home / "Downloads"
        return {p.name: p.read_bytes() for p in folder.iterdir()} if folder.exists() else {}

    def save(self, place, access_key, *keys):
        """Chooses the item on `place`, then answers the chooser with `keys`."""
        # The chooser is a window too: what is awaited is the chooser, not the menu's closing.
        self.choose(place, access_key, closes=False)
        chooser = wait_for(lambda: self.program.visible_windows("^Save File$"), what="the file chooser")
        self.display.wait_active(chooser[0], what="the chooser to take the keyboard")
        for key in keys:
            time.sleep(0.5)
            self.display.x("xdotool", "key", key)
        wait_for(lambda: not self.program.visible_windows("^Save File$"), what="the chooser to close")

    def test_a_picture_and_a_link_are_saved_where_the_chooser_says(self):
        picture = (HERE / "site" / "pixel.svg").read_bytes()
        self.save("picture", "v", "Return")
        wait_for(lambda: self.downloads().get("pixel.svg") == picture, what="the picture in Downloads")
        # Its row on the shelf, below the page.
        self.assertLess(self.site.report("viewport")["height"], self.page["height"])

        self.save("same", "k", "Return")
        wait_for(lambda: "blank.html" in self.downloads(), what="the linked page in Downloads")
        self.assertEqual(self.downloads()["blank.html"], (HERE / "site" / "blank.html").read_bytes())
        # Saved, not shown: the window is still on the page that offered them.
        self.assertEqual(self.site.reports_of("menu-ready"), [])
        self.assertEqual(len([r for r in self.site.requests if r["path"].startswith("/menu.html")]), 1)

    def test_a_file_of_that_name_is_replaced_only_when_the_user_confirms(self):
        folder = self.home / "Downloads"
        folder.mkdir(exist_ok=True)
        (folder / "pixel.svg").write_bytes(b"the user's own picture")
        # The chooser asks before replacing; Escape there, then in the chooser: nothing saved.
        self.save("picture", "v", "Return", "Escape", "Escape")
        time.sleep(QUIET_PERIOD)
        self.assertEqual(self.downloads(), {"pixel.svg": b"the user's own picture"})
        # Confirmed: replaced, and no numbered copy beside it.
        self.save("picture", "v", "Return", "Return")
        picture = (HERE / "site" / "pixel.svg").read_bytes()
        wait_for(lambda: self.downloads() == {"pixel.svg": picture}, what="the picture replaced")


if __name__ == "__main__":
    unittest.main()
