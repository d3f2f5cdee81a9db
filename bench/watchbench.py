#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A watch's visit measured against the line: frgcat --watch of ten 49 m
frequencies, --every 2 --dwell 50, against frgcat-sim at line speed, for a
few rounds.

    python3 bench/watchbench.py BUILD [--rounds N]

A visit is the time from one set-frequency frame to the next within a round,
as the simulator's log stamps them (--log-clock monotonic): the frame, the
dwell, the meter request and answer, and the row written to the log with one
write and fdatasync. The figure on a real line is modelled as the sweep's is
(bench/scanbench.py): frgcat's wait from the frequency frame to the meter
request, then the longer of the meter exchange at 4800 bit/s and what the
run took from the request to the next frame. The bound is the line time of
the visit's three frames (15 bytes, 34.4 ms) plus the dwell plus 2 ms, the
sweep's own.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frgbench import BenchError, report, row, run  # noqa: E402
from scanbench import BOUND_MS, BYTE_MS, DWELL_MS, METER_EXCHANGE_MS, Simulator, timed_run  # noqa: E402

FREQUENCIES = [5905, 5960, 6005, 6070, 6100, 6115, 6130, 6155, 6175, 6190]
EVERY_S = 2
# A following frame later than this is the next round's, not the next visit's.
ROUND_GAP_MS = 500


def visit_figures(frames):
    pty, line = [], []
    for i, (stamp, op) in enumerate(frames):
        if op != "0A":
            continue
        request = next(((s, o) for s, o in frames[i + 1:] if o == "F7"), None)
        following = next(((s, o) for s, o in frames[i + 1:] if o != "F7"), None)
        if request is None or following is None or following[1] != "0A" or following[0] - stamp > ROUND_GAP_MS:
            continue
        pty.append(following[0] - stamp)
        line.append((request[0] - stamp) + max(METER_EXCHANGE_MS, following[0] - request[0]))
    return pty, line


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=4)
    options = parser.parse_args()
    frgcat = os.path.join(options.build, "frgcat")
    sim_binary = os.path.join(options.build, "frgcat-sim")
    for binary in (frgcat, sim_binary):
        if not os.access(binary, os.X_OK):
            raise BenchError(f"{binary} is not built")
    with tempfile.TemporaryDirectory(prefix="frgcat-watchbench.") as folder:
        sim = Simulator(sim_binary, folder)
        try:
            env = {k: v for k, v in os.environ.items() if not k.startswith("FRGCAT_")}
            env["FRGCAT_PORT"] = sim.port
            out = os.path.join(folder, "watch.csv")
            timed_run([frgcat, "--watch", ",".join(map(str, FREQUENCIES)), "--mode", "AM", "--every", str(EVERY_S),
                       "--for", f"{EVERY_S * options.rounds}s", "--dwell", str(DWELL_MS), "--output", out], env)
            with open(out) as f:
                rows = f.read().splitlines()[1:]
            if len(rows) < len(FREQUENCIES) * (options.rounds - 1):
                raise BenchError(f"the watch wrote {len(rows)} rows in {options.rounds} rounds")
            pty, line = visit_figures(sim.frames())
        finally:
            sim.stop()
    if len(pty) < (len(FREQUENCIES) - 1) * (options.rounds - 1):
        raise BenchError(f"found {len(pty)} visits followed by another in the same round")
    info = float("inf")
    f1 = lambda v: f"{v:.1f}"  # noqa: E731
    rows_out = [
        row(f"Watch visit, dwell {DWELL_MS} ms, on a real line (model)", line, f1, f"< {BOUND_MS:.1f} ms", BOUND_MS,
            f"{15 * BYTE_MS:.1f} ms + dwell", unit=" ms"),
        row("  on the pseudo-terminal (row written and fdatasync'd)", pty, f1, "(information)", info, unit=" ms"),
        row("  worst visit (model)", [max(line)], f1, f"< {BOUND_MS:.1f} ms", BOUND_MS, unit=" ms"),
    ]
    report(rows_out, "watchbench")
    return 0


if __name__ == "__main__":
    run(main, "watchbench")
