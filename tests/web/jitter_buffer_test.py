#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's jitter buffer against a table of arrivals, in headless chromium:
what comes out, how late, what is dropped."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

FRAME_MS = 20
TRANSIT_MS = 5


def steady(count):
    return [{"captureMs": k * FRAME_MS, "arrivalMs": k * FRAME_MS + TRANSIT_MS} for k in range(count)]


def held_back(count, at, hold_ms):
    """Frame `at` is held up by hold_ms; those behind it on the stream wait too."""
    frames = steady(count)
    for f in frames[at:]:
        f["arrivalMs"] = max(f["arrivalMs"], frames[at]["captureMs"] + TRANSIT_MS + hold_ms)
    return frames


def sped_up(count, at, by_ms):
    """From frame `at` on, every frame comes by_ms sooner (a route got shorter)."""
    frames = steady(count)
    for f in frames[at:]:
        f["arrivalMs"] -= by_ms
    return frames


def mostly_quiet(frames):
    """Three quarters of each frame silent, as speech with its pauses."""
    for f in frames:
        f["quiet"] = [0, 720]
    return frames


# name, frames, ms played, checks on the result
CASES = [
    ("steady", steady(250), 5000,
     lambda r: [r["underruns"] == 0, r["droppedMs"] == 0, r["targetMs"] == 120,
                100 <= r["firstSoundMs"] <= 130, r["maxDelayMs"] <= 130]),
    ("one frame 80 ms late: no gap, and no change of target", held_back(250, 100, 80), 5000,
     lambda r: [r["underruns"] == 0, r["droppedMs"] == 0, r["maxTargetMs"] == 120]),
    ("one frame 150 ms late: one gap, the target raised to ride out the next", held_back(250, 100, 150), 5000,
     lambda r: [r["underruns"] == 1, 170 <= r["maxTargetMs"] <= 180, r["droppedMs"] == 0]),
    ("frames 60 ms early: held, not dropped", sped_up(250, 100, 60), 5000,
     lambda r: [r["underruns"] == 0, r["droppedMs"] == 0, r["maxBufferedMs"] <= 120 + 60 + 20]),
    ("frames 250 ms early: held while the spread is fresh, then dropped back to the target",
     sped_up(500, 100, 250), 9500,
     lambda r: [r["underruns"] == 0, 200 <= r["droppedMs"] <= 300, r["targetMs"] == 120,
                all(d < 120 + 40 for t, d in r["delays"] if t > 8500)]),
    ("a burst after 300 ms: the target rises, bounded", held_back(400, 100, 300), 8000,
     lambda r: [r["underruns"] == 1, 300 <= r["maxTargetMs"] <= 400, r["maxDelayMs"] <= 400 + 100 + 20]),
    ("a 10 s gap, then all at once: a pause, dropped back to the target",
     held_back(1000, 100, 10_000), 20_000,
     lambda r: [r["maxTargetMs"] < 200, r["droppedMs"] > 9000, r["maxBufferedMs"] <= 120 + 100 + 20,
                all(d < 300 for t, d in r["delays"] if t > 100 * FRAME_MS + 10_000 + 100)]),
    ("too much held, most of it silence: only silence is dropped",
     mostly_quiet(sped_up(500, 100, 250)), 9500,
     lambda r: [r["droppedMs"] >= 200, r["toneOut"] + r["toneHeld"] == r["toneIn"]]),
]


def main():
    page = "file://" + os.path.join(os.path.dirname(os.path.abspath(__file__)), "jitter-table.html")
    browser = chromium.start()
    failures = 0
    try:
        browser.get(page)
        for name, frames, duration, checks in CASES:
            result = browser.execute_script("return playTable(arguments[0], arguments[1]);", frames, duration)
            verdicts = checks(result)
            # Whatever the arrivals: the frames come out in order, never twice.
            verdicts.append(result["backwards"] == 0)
            if not all(verdicts):
                failures += 1
                shown = {k: v for k, v in result.items() if k != "delays"}
                print(f"FAIL {name}: checks {verdicts}\n  {shown}")
            else:
                print(f"ok   {name}")
    finally:
        chromium.stop(browser)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
