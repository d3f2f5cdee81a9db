#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The receiver's audio in the page, end to end: frgcat-sim's line out
through a user-mode PulseAudio (scripts/sim-audio) into ALSA's pulse PCM,
captured and encoded by frgcat --serve --web --audio, played by the page in
headless chromium. Usage: audio_station_test.py BUILD_DIR. Skips (77) with
the reason where chromium or PulseAudio cannot start."""
import http.client
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chromium  # noqa: E402

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
STATION_KHZ = "9500.00"  # the station of the signal plan, heard at meter 200
QUIET_KHZ = "14200.00"   # nothing there: the noise floor alone


def read(path):
    with open(path) as f:
        return f.read()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, seconds=10):
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = check()
        except Exception as error:  # the page may be loading
            last = error
        if last and not isinstance(last, Exception):
            return last
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what} (last: {last!r})")


class Station:
    """PulseAudio's pipe source, frgcat-sim writing to it, frgcat capturing from it."""

    def __init__(self, folder):
        self.folder = folder
        self.sound = os.path.join(folder, "sound")
        self.port = os.path.join(folder, "port")
        self.control = os.path.join(folder, "control")
        self.token_file = os.path.join(folder, "token")
        self.viewer_file = os.path.join(folder, "viewer")
        self.web_port = free_port()
        self.processes = []
        signals = os.path.join(folder, "signals")
        with open(signals, "w") as f:
            f.write(f"{STATION_KHZ} 10 200\n")
        ready = os.path.join(folder, "sound.out")
        self.start([os.path.join(ROOT, "scripts", "sim-audio"), self.sound], ready)
        wait_for("PulseAudio", lambda: "ready" in read(ready))
        self.start([os.path.join(BUILD, "frgcat-sim"), "--link", self.port, "--control", self.control,
                    "--signals", signals, "--frequency", QUIET_KHZ, "--audio", os.path.join(self.sound, "audio.fifo")])
        wait_for("the simulator", lambda: os.path.exists(self.port) and os.path.exists(self.control))
        env = dict(os.environ, FRGCAT_PORT=self.port, ALSA_CONFIG_PATH=os.path.join(self.sound, "alsa.conf"))
        self.start([os.path.join(BUILD, "frgcat"), "--serve", "--listen", f"127.0.0.1:{free_port()}",
                    "--web", f"127.0.0.1:{self.web_port}", "--web-token-file", self.token_file,
                    "--web-viewer-token-file", self.viewer_file, "--audio", "frgsim"],
                   os.path.join(folder, "frgcat.log"), env)
        wait_for("the page's front", lambda: os.path.exists(self.viewer_file) and self.answers())
        self.token = read(self.token_file).strip()
        self.viewer = read(self.viewer_file).strip()

    def start(self, argv, out=os.devnull, env=None):
        with open(out, "wb") as f:
            self.processes.append(subprocess.Popen(argv, stdout=f, stderr=subprocess.STDOUT, env=env))

    def answers(self):
        try:
            with socket.create_connection(("127.0.0.1", self.web_port), timeout=1):
                return True
        except OSError:
            return False

    def say(self, line):
        with open(self.control, "w") as f:
            f.write(line + "\n")

    def url(self, token):
        return f"http://127.0.0.1:{self.web_port}/?token={token}"

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()


class AudioStation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="frgcat-audio-")
        cls.station = Station(cls.folder)
        cls.browser = chromium.start(["--autoplay-policy=no-user-gesture-required"])

    @classmethod
    def tearDownClass(cls):
        chromium.stop(cls.browser)
        cls.station.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def state(self):
        return self.browser.execute_script("return window.frgcatAudio.state();")

    def listen(self, token):
        self.browser.get(self.station.url(token))
        wait_for("the audio's status", lambda: self.browser.find_element("id", "audio-status").text)
        self.browser.find_element("id", "listen-button").click()
        wait_for("sound", lambda: self.state()["delayMs"] is not None, seconds=10)

    def level_settles(self, low, high, seconds=5):
        """Waits for a second of level readings all within [low, high] dBFS."""
        def settled():
            readings = []
            for _ in range(10):
                readings.append(self.state()["levelDb"])
                time.sleep(0.1)
            good = all(r is not None and low <= r <= high for r in readings)
            return readings if good else None
        return wait_for(f"the level within {low}..{high} dBFS", settled, seconds)

    def test_1_the_tone_follows_the_signal_plan_as_the_dial_moves_with_a_short_delay(self):
        self.listen(self.station.token)
        self.assertEqual(self.browser.find_element("id", "audio-status").text, "audio on")
        self.level_settles(-80, -38)  # the noise floor: about -50 dBFS
        delays = []
        for khz, low, high in ((STATION_KHZ, -12, -5), (QUIET_KHZ, -80, -38), (STATION_KHZ, -12, -5)):
            self.station.say(khz)
            self.level_settles(low, high)
            delays += [self.state()["delayMs"] for _ in range(20) if time.sleep(0.05) is None]
        shown = [d for d in delays if d is not None]
        self.assertTrue(shown)
        self.assertLess(max(shown), 300, shown)
        self.assertRegex(self.browser.find_element("id", "audio-delay").text, r"^audio delay \d+ ms$")
        print(f"  delay shown: {min(shown)} to {max(shown)} ms", file=sys.stderr)

    def test_2_no_audio_while_the_writer_stops_and_back_when_it_starts(self):
        self.listen(self.station.token)
        status = lambda: self.browser.find_element("id", "audio-status").text  # noqa: E731
        self.station.say("audio off")
        wait_for("no audio", lambda: status() == "no audio: frgsim: no sound for 1 s", seconds=5)
        self.station.say("audio on")
        wait_for("audio back", lambda: status() == "audio on", seconds=10)
        wait_for("sound again", lambda: self.state()["delayMs"] is not None, seconds=5)

    def test_3_after_a_10_s_stall_the_delay_is_back_under_300_ms_within_2_s(self):
        self.station.say(STATION_KHZ)
        self.listen(self.station.token)
        self.browser.execute_script("const end = Date.now() + 10000; while (Date.now() < end) {}")
        resumed = time.monotonic()
        wait_for("the delay under 300 ms", lambda: (self.state()["delayMs"] or 10_000) < 300, seconds=2)
        print(f"  back under 300 ms {time.monotonic() - resumed:.2f} s after the stall", file=sys.stderr)

    def test_4_the_viewer_may_listen_and_no_token_gets_nothing(self):
        self.listen(self.station.viewer)
        self.assertGreater(self.state()["frames"], 0)
        for cookie in ("", "frgcat_token=" + "0" * 32):
            connection = http.client.HTTPConnection("127.0.0.1", self.station.web_port, timeout=5)
            headers = {"Host": f"127.0.0.1:{self.station.web_port}", "Upgrade": "websocket",
                       "Connection": "Upgrade", "Sec-WebSocket-Version": "13",
                       "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Protocol": "frgcat",
                       "Origin": f"http://127.0.0.1:{self.station.web_port}"}
            if cookie:
                headers["Cookie"] = cookie
            connection.request("GET", "/ws", headers=headers)
            response = connection.getresponse()
            self.assertEqual(response.status, 401, cookie)
            self.assertEqual(response.read(), b"")
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", self.station.web_port, timeout=5)
            connection.request("GET", "/audio-worklet.js", headers={"Host": headers["Host"]})
            self.assertEqual(connection.getresponse().status, 401)
            connection.close()


if __name__ == "__main__":
    try:
        from selenium import webdriver  # noqa: F401
    except ImportError:
        chromium.skip("python3-selenium is not installed")
    if shutil.which("pulseaudio") is None:
        chromium.skip("pulseaudio is not installed")
    if not os.path.exists(os.path.join(BUILD, "frgcat")):
        chromium.skip(f"no frgcat in {BUILD}")
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
