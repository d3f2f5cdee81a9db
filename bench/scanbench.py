#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The band sweep measured against the line: frgcat --scan 5900 6200 5 --dwell 50
(61 points) against frgcat-sim at line speed with the 49 m stations, and the
same 61 points read with Hamlib's rigctl -m 1017 (F, then l RAWSTR, for each)
on the same simulated line, in one run.

    python3 bench/scanbench.py BUILD [--runs N]

The simulator's log (--log-clock monotonic) stamps each frame as it reaches
the receiver. A point's cost is the time from one set-frequency frame to the
next. A pseudo-terminal carries the program's own bytes at once, so the
figure on a real line is modelled from the log: the time from the frequency
frame to the meter request (frgcat's own wait, which already counts the
frequency frame's line time), then the longer of the meter request and its
answer at 4800 bit/s and what the pty run took from the request to the next
frame. The bound is the line time of the point's three frames (set frequency,
meter request, meter answer: 15 bytes, 34.4 ms) plus the dwell plus 2 ms.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frgbench import BenchError, report, row, run, wait_for  # noqa: E402

BYTE_MS = 11 * 1000 / 4800
DWELL_MS = 50
FROM_KHZ, TO_KHZ, STEP_KHZ = 5900, 6200, 5
POINTS = (TO_KHZ - FROM_KHZ) // STEP_KHZ + 1
BOUND_MS = 15 * BYTE_MS + DWELL_MS + 2
METER_EXCHANGE_MS = 10 * BYTE_MS
SIGNALS = os.path.join(HERE, "..", "sim", "49m.signals")


class Simulator:
    def __init__(self, binary, folder):
        self.port = os.path.join(folder, "port")
        self.log = os.path.join(folder, "log")
        self.process = subprocess.Popen(
            [binary, "--link", self.port, "--log", self.log, "--log-clock", "monotonic", "--signals", SIGNALS,
             "--meter", "24", "--frequency", "9410"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(self.port), 5, "the simulator's port")

    def frames(self):
        """(ms, opcode) of every frame received, in order."""
        out = []
        with open(self.log) as f:
            for line in f:
                words = line.split()
                if len(words) >= 7 and words[1] == "rx":
                    out.append((float(words[0]) * 1000, words[6]))
        return out

    def stop(self):
        self.process.terminate()
        self.process.wait(5)


def point_figures(frames):
    """Per point: the pty's time from one set frame to the next, and the model of a real line."""
    pty, line = [], []
    for i, (stamp, op) in enumerate(frames):
        if op != "0A":
            continue
        request = next(((s, o) for s, o in frames[i + 1:] if o == "F7"), None)
        following = next(((s, o) for s, o in frames[i + 1:] if o != "F7"), None)
        if request is None or following is None or following[1] != "0A":
            continue
        pty.append(following[0] - stamp)
        line.append((request[0] - stamp) + max(METER_EXCHANGE_MS, following[0] - request[0]))
    # The last point is followed by the put-back, or by nothing.
    if len(pty) < POINTS - 1:
        raise BenchError(f"expected {POINTS - 1} points followed by another, found {len(pty)}")
    return pty[:POINTS - 1], line[:POINTS - 1]


def timed_run(command, env, stdin_text=None):
    start = time.monotonic()
    done = subprocess.run(command, env=env, input=stdin_text, capture_output=True, text=True, timeout=300)
    wall = (time.monotonic() - start) * 1000
    if done.returncode != 0:
        raise BenchError(f"{command[0]} exited {done.returncode}: {done.stderr.strip()}")
    return wall, done.stdout


def frgcat_run(frgcat, sim_binary):
    with tempfile.TemporaryDirectory(prefix="frgcat-scanbench.") as folder:
        sim = Simulator(sim_binary, folder)
        try:
            env = {k: v for k, v in os.environ.items() if not k.startswith("FRGCAT_")}
            env["FRGCAT_PORT"] = sim.port
            out = os.path.join(folder, "band.csv")
            wall, _ = timed_run([frgcat, "--scan", str(FROM_KHZ), str(TO_KHZ), str(STEP_KHZ), "--dwell",
                                 str(DWELL_MS), "--output", out], env)
            with open(out) as f:
                rows = f.read().splitlines()
            if len(rows) != POINTS + 1:
                raise BenchError(f"frgcat wrote {len(rows) - 1} rows, not {POINTS}")
            return point_figures(sim.frames()), wall
        finally:
            sim.stop()


def rigctl_run(sim_binary):
    with tempfile.TemporaryDirectory(prefix="frgcat-scanbench.") as folder:
        sim = Simulator(sim_binary, folder)
        try:
            # The commands on standard input: rigctl's own command line overflows a buffer with this many.
            commands = "".join(f"F {(FROM_KHZ + k * STEP_KHZ) * 1000}\nl RAWSTR\n" for k in range(POINTS))
            wall, out = timed_run(["rigctl", "-m", "1017", "-r", sim.port, "-s", "4800", "-"], dict(os.environ),
                                  commands)
            readings = [line.split()[-1] for line in out.splitlines() if line.startswith("l RAWSTR ")]
            if len(readings) != POINTS:
                raise BenchError(f"rigctl gave {len(readings)} readings, not {POINTS}: {out[:200]!r}")
            pty, _ = point_figures(sim.frames())
            return pty, wall
        finally:
            sim.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    frgcat = os.path.join(options.build, "frgcat")
    sim = os.path.join(options.build, "frgcat-sim")
    for binary in (frgcat, sim):
        if not os.access(binary, os.X_OK):
            raise BenchError(f"{binary} is not built")
    if shutil.which("rigctl") is None:
        raise BenchError("rigctl is not installed (libhamlib-utils)")
    pty, line, walls = [], [], []
    for _ in range(options.runs):
        (p, m), wall = frgcat_run(frgcat, sim)
        pty += p
        line += m
        walls.append(wall)
    hamlib, hamlib_wall = rigctl_run(sim)
    info = float("inf")
    f1 = lambda v: f"{v:.1f}"  # noqa: E731
    f0 = lambda v: f"{v:.0f}"  # noqa: E731
    # rigctl paces its own bytes 20 ms apart, so its pty figure is what a real line would show.
    ratio = statistics.median(hamlib) / statistics.median(line)
    rows = [
        row(f"Sweep point, dwell {DWELL_MS} ms, on a real line (model)", line, f1,
            f"< {BOUND_MS:.1f} ms", BOUND_MS, f"{15 * BYTE_MS:.1f} ms + dwell", unit=" ms"),
        row("  on the pseudo-terminal", pty, f1, "(information)", info, unit=" ms"),
        row("  worst point (model)", [max(line)], f1, f"< {BOUND_MS:.1f} ms", BOUND_MS, unit=" ms"),
        row(f"Whole sweep, {POINTS} points, process start to exit", walls, f0, "(information)", info, unit=" ms"),
        row("rigctl -m 1017 F + l RAWSTR, a point (pty)", hamlib, f0, "(information)", info, unit=" ms"),
        row(f"  whole run, {POINTS} points", [hamlib_wall], f0, "(information)", info, unit=" ms"),
        row("  rigctl's point over frgcat's (real line)", [ratio], lambda v: f"{v:.1f}", "(information)", info,
            unit=" x"),
    ]
    report(rows, "scanbench")
    return 0


if __name__ == "__main__":
    run(main, "scanbench")
