#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The receiver's audio measured from outside: frgcat-sim's line out through
a user-mode PulseAudio (scripts/sim-audio), captured and encoded by
frgcat --serve --web --audio, heard by the page in Debian's headless
chromium and by this script's own WebSocket listeners.

Figures:
  - the audio delay the page shows (capture to loudspeaker, its buffer and
    the browser's output latency counted), sampled every 100 ms for 10
    minutes (--quick: 1): median and 99th percentile;
  - the bytes a second one listener receives (WebSocket frames and all);
  - the server's CPU with audio captured and nobody listening (no encoding),
    with 1 listener and with 32: one encoder serves them all;
  - the server's RSS with 32 listeners.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import base64
import json
import os
import shutil
import socket
import statistics
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from frgbench import BenchError, report, row, run  # noqa: E402
from webbench import cpu_ticks, rss_kib  # noqa: E402
import chromium  # noqa: E402
import audio_station_test  # noqa: E402


class Listener:
    """A page's WebSocket without the page: it asks to listen and counts the
    bytes that come."""

    def __init__(self, port, token):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        host = f"127.0.0.1:{port}"
        self.sock.sendall((f"GET /ws HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
                           f"Sec-WebSocket-Protocol: frgcat\r\nOrigin: http://{host}\r\n"
                           f"Cookie: frgcat_token={token}\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(4096)
        if not head.startswith(b"HTTP/1.1 101"):
            raise BenchError(f"the WebSocket was refused: {head.splitlines()[0]!r}")
        self.sock.setblocking(False)
        self.send(json.dumps({"op": "listen", "on": True}))
        self.bytes = 0

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.setblocking(True)
        self.sock.sendall(struct.pack("!BB", 0x81, 0x80 | len(payload)) + mask + masked)
        self.sock.setblocking(False)

    def drain(self):
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    return
                self.bytes += len(data)
        except BlockingIOError:
            pass

    def close(self):
        self.sock.close()


def listen_for(listeners, seconds, pid):
    """CPU share of pid and bytes a second each listener got, over the time."""
    for listener in listeners:
        listener.drain()
        listener.bytes = 0
    before, start = cpu_ticks(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        for listener in listeners:
            listener.drain()
        time.sleep(0.02)
    elapsed = time.monotonic() - start
    cpu = (cpu_ticks(pid) - before) / os.sysconf("SC_CLK_TCK") / elapsed
    return cpu, [listener.bytes / elapsed for listener in listeners]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="a minute of delay, not ten")
    args = parser.parse_args()
    if shutil.which("pulseaudio") is None:
        raise BenchError("pulseaudio is not installed")
    delay_seconds = 60 if args.quick else 600
    folder = tempfile.mkdtemp(prefix="frgcat-audiobench-")
    station = audio_station_test.Station(folder)
    browser = None
    listeners = []
    try:
        server = station.processes[-1]
        station.say(audio_station_test.STATION_KHZ)
        idle_cpu, _ = listen_for([], 20, server.pid)

        try:
            browser = chromium.start(["--autoplay-policy=no-user-gesture-required",
                                      "--disable-background-timer-throttling", "--disable-renderer-backgrounding"])
        except SystemExit:
            raise BenchError("chromium cannot start")
        browser.get(station.url(station.token))
        time.sleep(1)
        browser.find_element("id", "listen-button").click()
        time.sleep(3)
        delays = []
        targets = []
        end = time.monotonic() + delay_seconds
        while time.monotonic() < end:
            state = browser.execute_script("return window.frgcatAudio.state();")
            if state["delayMs"] is not None:
                delays.append(state["delayMs"])
                targets.append(state["targetMs"])
            time.sleep(0.1)
        browser.get("about:blank")
        if len(delays) < 10:
            raise BenchError("the page showed no delay")
        # How the target moved, in the order read: raised, and for how long.
        raised = sum(1 for t in targets if t > targets[0])
        raises = sum(1 for a, b in zip(targets, targets[1:]) if b > a and a == min(targets))
        delays.sort()
        p95 = delays[min(len(delays) - 1, int(len(delays) * 0.95))]
        p99 = delays[min(len(delays) - 1, int(len(delays) * 0.99))]
        over = sum(1 for d in delays if d > 300)

        listeners = [Listener(station.web_port, station.token)]
        one_cpu, one_bytes = listen_for(listeners, 20, server.pid)
        listeners += [Listener(station.web_port, station.token) for _ in range(31)]
        many_cpu, many_bytes = listen_for(listeners, 20, server.pid)
        rss = rss_kib(server.pid)
    finally:
        for listener in listeners:
            listener.close()
        if browser is not None:
            chromium.stop(browser)
        station.close()
        shutil.rmtree(folder, ignore_errors=True)

    pct = lambda v: f"{v:.2f}"  # noqa: E731
    report([
        row("Audio delay shown, median", [statistics.median(delays)], lambda v: f"{v:.0f}", "under 300 ms", 300,
            unit=" ms"),
        row("Audio delay shown, 95th percentile", [p95], lambda v: f"{v:.0f}", "(information)", 1e9, unit=" ms"),
        row("Audio delay shown, 99th percentile", [p99], lambda v: f"{v:.0f}", "under 300 ms", 300, unit=" ms"),
        row("Audio delay readings over 300 ms", [100 * over / len(delays)], pct, "(information)", 100, unit=" %"),
        row("The page's buffer target, median", [statistics.median(targets)], lambda v: f"{v:.0f}",
            "(information)", 1e9, unit=" ms"),
        row("The page's buffer target, most", [max(targets)], lambda v: f"{v:.0f}", "(information)", 1e9,
            unit=" ms"),
        row("The page's buffer target raised: share of readings", [100 * raised / len(targets)], pct,
            "(information)", 100, unit=" %"),
        row("The page's buffer target raised: times", [raises], lambda v: f"{v:.0f}", "(information)", 1e9),
        row("Bytes a second, 1 listener", one_bytes, lambda v: f"{v:.0f}", "(information)", 1e9, unit=" B/s"),
        row("Bytes a second each, 32 listeners", many_bytes, lambda v: f"{v:.0f}", "as with 1", 1e9, unit=" B/s"),
        row("Server CPU, audio and no listener", [idle_cpu * 100], pct, "(information)", 100, unit=" %"),
        row("Server CPU, 1 listener", [one_cpu * 100], pct, "(information)", 100, unit=" %"),
        row("Server CPU, 32 listeners", [many_cpu * 100], pct, "(information)", 100, unit=" %"),
        row("Server RSS, 32 listeners", [rss / 1024], lambda v: f"{v:.1f}", "(information)", 1e9, unit=" MiB"),
    ], "audiobench")
    load = os.getloadavg()
    print(f"(delay: {len(delays)} readings over {delay_seconds} s; the machine's load average at the end "
          f"{load[0]:.1f}, {load[1]:.1f}, {load[2]:.1f} on {os.cpu_count()} cores)")
    return 0


if __name__ == "__main__":
    run(main, "audiobench")
