"""Pictures on the clipboard and the site's pages: a picture another program copied reaches the
page's paste handler as a file, as in a browser, and the engine still inserts it once; and
navigator.clipboard.read() asks the user in a bar above the page before the page sees anything."""

import json
import struct
import subprocess
import time
import zlib

import accessibility
from harness import IDENTIFIER, SITE_PORT, Site, WindowGeometry, wait_for
from test_site_permissions import PermissionTest


def png(width, height, rgb):
    """A PNG picture of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp(width, height, rgb):
    """A 24-bit BMP picture of one colour, as image programs offer beside PNG."""
    row = bytes(reversed(rgb)) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


PNG_HEAD = "89504e47"


class ClipboardTest(PermissionTest):
    def start(self, page="/clipboard.html", home=None):
        self.program = self.launch(page, home=home)
        self.window = self.program.wait_window()
        return self.site.report("clipboard-ready", timeout=30)

    def offer(self, data, target):
        """Puts `data` on the clipboard from another program, which holds it until another takes it."""
        path = self.program.home / f"offered-{len(data)}"
        path.write_bytes(data)
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", str(path)],
                                 env=self.display.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)

        def stop():
            owner.terminate()
            owner.wait(5)
        self.addCleanup(stop)
        wait_for(lambda: target in self.display.x("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS",
                                                  check=False), what="the clipboard's new owner")

    def paste(self, page, *keys):
        """Clicks into the page's editor and pastes with `keys`; returns what its paste handler saw
        and what the editor then holds."""
        self.display.click(self.window, page["editor"])
        self.display.x("xdotool", "key", *keys)
        return self.site.report("paste"), self.site.report("content")


class PastedPictures(ClipboardTest):
    def test_a_picture_pasted_by_key_reaches_the_handler_as_a_file_and_is_inserted_once(self):
        page = self.start()
        picture = png(40, 30, (200, 30, 30))
        self.offer(picture, "image/png")
        for count, key in enumerate(("ctrl+v", "shift+Insert"), start=1):
            with self.subTest(key=key):
                seen, content = self.paste(page, key)
                self.assertEqual(seen["files"], [{"name": "image.png", "type": "image/png", "size": len(picture)}])
                self.assertEqual(seen["items"], [{"kind": "file", "type": "image/png"}])
                self.assertIn("Files", seen["types"])
                self.assertTrue(seen["fileIsFile"] and seen["itemFile"], seen)
                self.assertEqual(seen["head"], PNG_HEAD)
                # The engine's own paste, once for each paste.
                self.assertEqual(content["images"], count)
        self.assertEqual(self.site.reports_of("paste"), [], "one paste event a paste")

    def test_the_context_menus_paste_hands_over_the_picture_too(self):
        page = self.start()
        picture = png(12, 12, (0, 90, 200))
        self.offer(picture, "image/png")
        self.display.click(self.window, page["editor"])
        self.display.click(self.window, page["editor"], button=3)
        wait_for(lambda: len(self.program.visible_windows()) > 1, what="the context menu")
        self.display.x("xdotool", "key", "p")
        seen, content = self.site.report("paste"), self.site.report("content")
        self.assertEqual(seen["files"], [{"name": "image.png", "type": "image/png", "size": len(picture)}])
        self.assertEqual(content["images"], 1)

    def test_a_page_that_cancels_the_paste_gets_the_file_and_nothing_is_inserted(self):
        page = self.start("/clipboard.html?cancel")
        picture = png(20, 20, (10, 160, 10))
        self.offer(picture, "image/png")
        seen, content = self.paste(page, "ctrl+v")
        self.assertEqual(seen["files"], [{"name": "image.png", "type": "image/png", "size": len(picture)}])
        self.assertEqual(content, {"kind": "content", "images": 0, "text": ""})

    def test_jpeg_as_it_is_and_another_programs_bmp_as_png(self):
        page = self.start("/clipboard.html?cancel")
        # Only its bytes matter here: the page gets what the clipboard holds, unread.
        jpeg = b"\xff\xd8\xff\xe0" + bytes(range(256)) * 4
        self.offer(jpeg, "image/jpeg")
        seen, _ = self.paste(page, "ctrl+v")
        self.assertEqual(seen["files"], [{"name": "image.jpg", "type": "image/jpeg", "size": len(jpeg)}])
        self.assertEqual(seen["head"], "ffd8ffe0")
        self.offer(bmp(16, 8, (250, 200, 0)), "image/bmp")
        seen, _ = self.paste(page, "ctrl+v")
        [file] = seen["files"]
        self.assertEqual((file["name"], file["type"]), ("image.png", "image/png"))
        self.assertGreater(file["size"], 0)
        self.assertEqual(seen["head"], PNG_HEAD)

    def test_a_text_paste_is_unchanged_and_leaves_no_picture_for_it(self):
        page = self.start()
        self.offer(png(8, 8, (1, 2, 3)), "image/png")
        self.paste(page, "ctrl+v")
        # Text copied in the page itself: the engine pastes it, and the handler sees it alone.
        self.display.click(self.window, page["field"])
        self.display.x("xdotool", "type", "plain words")
        self.display.x("xdotool", "key", "ctrl+a", "ctrl+c")
        seen, content = self.paste(page, "ctrl+v")
        self.assertEqual((seen["files"], seen["text"]), ([], "plain words"))
        self.assertNotIn("Files", seen["types"])
        self.assertEqual(content, {"kind": "content", "images": 1, "text": "plain words"})

    def test_keys_typed_right_after_the_paste_come_after_the_picture(self):
        page = self.start()
        self.offer(png(8, 8, (9, 9, 9)), "image/png")
        self.display.click(self.window, page["editor"])
        self.display.x("xdotool", "key", "--delay", "0", "ctrl+v", "a", "b")
        self.site.report("paste")
        wait_for(lambda: self.site.report("content")["text"] == "ab", what="the typed keys")
        self.assertEqual(self.site.reports_of("paste"), [])


class ClipboardReads(ClipboardTest):
    def read(self, page, button="read"):
        self.press(page["buttons"][button])

    def test_a_read_after_a_click_asks_and_allow_gives_the_picture_and_is_remembered(self):
        page = self.start()
        # Called without a user act, on load: refused, and nobody was asked.
        self.assertEqual(page["unasked"], {"read": "NotAllowedError", "readText": "NotAllowedError"})
        self.assertEqual(self.prompts(), [])
        picture = png(30, 20, (20, 40, 60))
        self.offer(picture, "image/png")
        self.read(page)
        prompt = self.wait_prompt()
        host = self.site.origin.split("://")[1]
        accessibility.wait_text(self.program.process.pid, f"Let “{host}” see what you copied?")
        self.assertEqual(self.site.reports_of("read"), [], "read before the answer")
        self.answer(prompt, "Allow")
        self.assertEqual(self.site.report("read")["read"],
                         [{"type": "image/png", "size": len(picture), "blobType": "image/png", "text": None}])
        self.assertEqual(json.loads(self.answers_file.read_text()), {self.site.origin: {"clipboard-read": True}})
        # Asked once: text now, read at once.
        self.offer("copied words".encode(), "UTF8_STRING")
        self.read(page, "readText")
        self.assertEqual(self.site.report("read"), {"kind": "read", "text": "copied words"})
        self.read(page)
        self.assertEqual(self.site.report("read")["read"],
                         [{"type": "text/plain", "size": 12, "blobType": "text/plain", "text": "copied words"}])
        self.assert_no_prompt()

    def test_dont_allow_refuses_with_not_allowed_and_is_remembered(self):
        page = self.start()
        self.offer("secret".encode(), "UTF8_STRING")
        self.read(page, "readText")
        self.answer(self.wait_prompt(), "Don't Allow")
        self.assertEqual(self.site.report("read"), {"kind": "read", "error": "NotAllowedError"})
        self.assertEqual(json.loads(self.answers_file.read_text()), {self.site.origin: {"clipboard-read": False}})
        self.read(page)
        self.assertEqual(self.site.report("read"), {"kind": "read", "error": "NotAllowedError"})
        self.assert_no_prompt()

    def test_an_answer_in_the_file_holds_and_site_permissions_switches_it(self):
        program = self.prepare_program()
        path = program.home / "config" / IDENTIFIER / "site_permissions.json"
        path.parent.mkdir(parents=True)
        path.write_text(json.dumps({self.site.origin: {"clipboard-read": False}}))
        page = self.start(home=program.home)
        self.offer("switched".encode(), "UTF8_STRING")
        self.read(page, "readText")
        self.assertEqual(self.site.report("read"), {"kind": "read", "error": "NotAllowedError"})
        # The last entry of the page's context menu, on the page below the buttons.
        geometry = WindowGeometry(self.display, self.window)
        self.display.x("xdotool", "mousemove", "--sync", str(geometry.client_x + 200),
                       str(geometry.client_y + 560), "click", "3")
        time.sleep(1)
        self.display.x("xdotool", "key", "Up", "Return")
        dialog = wait_for(lambda: self.program.visible_windows("^Site Permissions$"),
                          what="the Site Permissions dialog")[0]
        accessibility.wait_text(self.program.process.pid, "See what you copied")
        self.display.click(dialog, {"x": 39, "y": 56})
        wait_for(lambda: json.loads(path.read_text()) == {self.site.origin: {"clipboard-read": True}},
                 what="the switched answer in the file")
        self.display.x("xdotool", "key", "Escape")
        wait_for(lambda: not self.program.visible_windows("^Site Permissions$"), what="the dialog to close")
        self.read(page, "readText")
        self.assertEqual(self.site.report("read"), {"kind": "read", "text": "switched"})
        self.assert_no_prompt()

    def test_writing_is_not_asked_about(self):
        page = self.start()
        self.read(page, "write")
        self.assertEqual(self.site.report("wrote"), {"kind": "wrote"})
        self.assertEqual(self.display.x("xclip", "-o", "-selection", "clipboard"), "written by the page")
        self.assert_no_prompt()
        self.assertFalse(self.answers_file.exists())


class OtherOrigins(ClipboardTest):
    def setUp(self):
        super().setUp()
        self.other = Site(port=SITE_PORT + 1).__enter__()
        self.addCleanup(self.other.__exit__, None, None, None)

    def check_refused(self, page, origin=(0, 0)):
        """Pastes a picture and reads the clipboard in `page` of the other origin, placed at `origin`."""
        def at(point):
            return {"x": origin[0] + point["x"], "y": origin[1] + point["y"]}
        self.offer(png(10, 10, (5, 5, 5)), "image/png")
        self.display.click(self.window, at(page["editor"]))
        self.display.x("xdotool", "key", "ctrl+v")
        self.assertEqual(self.other.report("paste")["files"], [])
        self.assertEqual(self.other.report("content")["images"], 1, "the engine's paste, as before")
        self.press(at(page["buttons"]["read"]))
        self.assertEqual(self.other.report("read"), {"kind": "read", "error": "NotAllowedError"})
        self.assert_no_prompt()
        self.assertFalse(self.answers_file.exists())

    def test_a_page_of_another_origin_gets_neither_the_file_nor_a_question(self):
        self.program = self.launch(f"/go.html?to={self.other.origin}/clipboard.html")
        self.window = self.program.wait_window()
        self.check_refused(self.other.report("clipboard-ready", timeout=30))

    def test_a_frame_of_another_origin_in_a_site_page_gets_neither(self):
        self.program = self.launch(f"/clipboard-framed.html?other={self.other.origin}")
        self.window = self.program.wait_window()
        frame = self.site.report("frame-ready", timeout=30)
        self.check_refused(self.other.report("clipboard-ready", timeout=30), (frame["left"], frame["top"]))
