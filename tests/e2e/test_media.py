"""Video and sound as sites serve them: an H.264/AAC MP4, a VP9/Opus WebM and an MP3 play after a
click on the page, with no error. The clips are made by site/media/make-media.sh.

The program gets no sound server here, and test machines have no sound card: GStreamer's automatic
sound output then falls back to a fake sink on the system clock, so the clips' time moves on as well."""

import unittest

from harness import ProgramTest, wait_for

CLIPS = {"mp4", "webm", "mp3"}


class Media(ProgramTest):
    def test_mp4_webm_and_mp3_play_after_a_click(self):
        program = self.launch("/media.html")
        window = program.wait_window()
        self.site.report("media-ready", timeout=30)
        self.display.click(window, {"x": 100, "y": 30})

        def advanced():
            errors = self.site.reports_of("media-error")
            self.assertEqual(errors, [], "a clip failed")
            return {r["clip"] for r in self.site.reports_of("media-advanced")} == CLIPS
        wait_for(advanced, timeout=60, what="every clip's time to move on")


if __name__ == "__main__":
    unittest.main()
