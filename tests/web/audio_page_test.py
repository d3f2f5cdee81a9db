#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's audio module in headless chromium, fed the front's binary
frames at real time from a stand-in page (the Opus packets made by the
browser's own encoder): it plays, its level follows the sound, the delay it
shows stays short and comes back after a stalled tab, and what it lacks is
said plainly."""
import http.server
import os
import re
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chromium  # noqa: E402

PAGE = os.path.join(HERE, "..", "..", "src", "web", "page", "audio")
ROUTES = {
    "/": [os.path.join(HERE, "audio-harness.html")],
    "/harness.js": [os.path.join(HERE, "audio-harness.js")],
    "/audio.js": [os.path.join(PAGE, "..", "audio.js")],
    "/audio-worklet.js": [os.path.join(PAGE, "jitter-buffer.js"), os.path.join(PAGE, "audio-worklet.js")],
}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        files = ROUTES.get(self.path.split("?")[0])
        if files is None:
            self.send_error(404)
            return
        body = b"\n".join(read(f) for f in files)
        self.send_response(200)
        self.send_header("Content-Type", "text/html" if files[0].endswith(".html") else "text/javascript")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_for(what, check, seconds=10):
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what} (last: {last!r})")


class AudioPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.browser = chromium.start(["--autoplay-policy=no-user-gesture-required"])

    @classmethod
    def tearDownClass(cls):
        chromium.stop(cls.browser)
        cls.server.shutdown()

    def state(self):
        return self.browser.execute_script("return window.frgcatAudio.state();")

    def listen(self, levels):
        self.browser.get(self.base)
        self.browser.find_element("id", "listen-button").click()
        wait_for("listening", lambda: self.browser.execute_script(
            "return window.harness.sent.some(r => r.op === 'listen' && r.on);"))
        self.browser.execute_script("return window.harness.play(arguments[0]);", levels)

    def watch(self, seconds):
        """The module's state every 100 ms for a while: [(seconds, state)]."""
        seen = []
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            seen.append((time.monotonic() - start, self.state()))
            time.sleep(0.1)
        return seen

    def test_plays_with_its_level_following_the_sound_and_a_short_delay(self):
        # 3 s loud (-6 dBFS), 3 s quiet (-32 dBFS), 3 s loud again.
        self.listen([0.5] * 150 + [0.025] * 150 + [0.5] * 150)
        seen = self.watch(9)
        def levels(a, b):
            return [s["levelDb"] for t, s in seen if a <= t <= b and s["levelDb"] is not None]
        loud, quiet, again = levels(1, 2.8), levels(4, 5.8), levels(7, 8.5)
        self.assertTrue(loud and quiet and again, seen[-1])
        self.assertTrue(all(-10 < db < -3 for db in loud), loud)
        self.assertTrue(all(-38 < db < -26 for db in quiet), quiet)
        self.assertTrue(all(-10 < db < -3 for db in again), again)
        delays = [s["delayMs"] for t, s in seen if t > 1 and s["delayMs"] is not None]
        self.assertTrue(delays)
        self.assertLess(max(delays), 300, delays)
        shown = self.browser.find_element("id", "audio-delay").text
        self.assertRegex(shown, r"^audio delay \d+ ms$")

    def test_after_a_10_s_stall_the_delay_is_back_under_300_ms_within_2_s(self):
        self.listen([0.5] * 1500)
        time.sleep(2)
        self.assertLess(self.state()["delayMs"], 300)
        # The page's thread held for 10 s, as a tab in the background or a
        # debugger holds it; the audio thread plays on, dry.
        self.browser.execute_script("const end = Date.now() + 10000; while (Date.now() < end) {}")
        resumed = time.monotonic()
        wait_for("the delay back under 300 ms",
                 lambda: (self.state()["delayMs"] or 10_000) < 300, seconds=2)
        print(f"  back under 300 ms {time.monotonic() - resumed:.2f} s after the stall", file=sys.stderr)
        # And it stays there.
        later = [s["delayMs"] for t, s in self.watch(2) if s["delayMs"] is not None]
        self.assertTrue(later and max(later) < 300, later)
        self.assertGreater(self.state()["droppedMs"], 8000)

    def test_what_the_browser_lacks_is_said_and_the_controls_are_off(self):
        for query, said in (("?insecure", "no audio: the browser gives audio only to a secure page"),
                            ("?nowebcodecs", "no audio: this browser has no WebCodecs audio decoder")):
            with self.subTest(query):
                self.browser.get(self.base + query)
                status = self.browser.find_element("id", "audio-status").text
                self.assertTrue(status.startswith(said), status)
                self.assertFalse(self.browser.find_element("id", "listen-button").is_enabled())
                # The front's own reason does not hide what the browser lacks.
                self.browser.execute_script("window.harness.emit('audio', {type: 'audio', on: true, text: 'audio on'});")
                self.assertTrue(self.browser.find_element("id", "audio-status").text.startswith(said))
        self.browser.get(self.base)
        self.browser.execute_script(
            "window.harness.emit('audio', {type: 'audio', on: false, text: 'no audio: hw:1,0: the device is gone'});")
        self.assertEqual(self.browser.find_element("id", "audio-status").text, "no audio: hw:1,0: the device is gone")
        self.assertTrue(self.browser.find_element("id", "listen-button").is_enabled())


if __name__ == "__main__":
    try:
        from selenium import webdriver  # noqa: F401
    except ImportError:
        chromium.skip("python3-selenium is not installed")
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
