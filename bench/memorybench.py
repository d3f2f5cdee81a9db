#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The memory channel forms measured against the line: frgcat --load-memory
of 52 channels and frgcat --save-memory, run against frgcat-sim at line speed.

    python3 bench/memorybench.py BUILD [--runs N]

For each run the simulator's log (--log-clock monotonic) gives the span on
the pseudo-terminal, from the first frame's arrival to the last byte of the
last status block. The simulator sends at line speed, but a pseudo-terminal
carries frgcat's own bytes at once. A load waits after each channel until its
frames will have left at 4800 bit/s, so the span holds their line time
already; the time on a real line is the span plus the bytes frgcat does not
wait for (the status requests and the frames that put the VFO back), at
4800 bit/s (frgcat sends nothing while an answer comes). That is
set beside the line's own time for the same frames: every byte both ways at
4800 bit/s 8N2 (11 bit times), and, when the frames carry line ends, after
each mode frame that another frame follows the 100 ms the receiver needs to
drop its line end. frgcat's bytes are counted from its trace, so frames sent
bare count five bytes and no quiet. The whole command, process start to
exit, is timed on the pseudo-terminal too.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frgbench import BenchError, wait_for  # noqa: E402

BYTE_S = 11 / 4800
BLOCK = 292
RECEIVER_QUIET_S = 0.100
FRAME = 5


class Simulator:
    def __init__(self, binary, folder, extra=()):
        self.folder = folder
        self.port = os.path.join(folder, "port")
        self.log = os.path.join(folder, "log")
        self.process = subprocess.Popen(
            [binary, "--link", self.port, "--log", self.log, "--log-clock", "monotonic",
             "--state", os.path.join(folder, "state"), *extra],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(self.port), 5, "the simulator's port")

    def events(self):
        with open(self.log) as f:
            for line in f:
                words = line.split()
                if len(words) >= 3:
                    yield float(words[0]), words[1], words[2:]

    def stop(self):
        self.process.terminate()
        self.process.wait(5)


def sent_bytes(trace):
    """Every byte frgcat wrote to the port, from the tx lines of its trace."""
    count = 0
    with open(trace) as f:
        for line in f:
            words = line.split("]", 1)[-1].split()  # after the "[  seconds]" stamp
            if words and words[0] == "tx":
                count += len(words) - 1
    return count


def line_figures(sim, trace):
    """Span on the line, and the line's own time for what was on it."""
    frames, blocks, first, last_block = [], 0, None, None
    for stamp, kind, rest in sim.events():
        if kind == "rx":
            frames.append(rest[4])
            first = stamp if first is None else first
        elif kind == "tx" and rest[0] == "status-block":
            blocks += 1
            last_block = stamp
    if first is None or last_block is None:
        raise BenchError("the simulator saw no status request answered")
    out_bytes = sent_bytes(trace)
    line_ends = out_bytes - FRAME * len(frames)
    # The channels' frames, from the first after the status request to the
    # last store: paced by frgcat itself.
    stores = [i for i, op in enumerate(frames) if op == "03"]
    paced = frames[1:stores[-1] + 1] if stores else []
    paced_bytes = FRAME * len(paced) + (sum(1 for op in paced if op == "0C") if line_ends > 0 else 0)
    # After a status request the block itself keeps the line busy longer.
    quiet_gaps = sum(1 for op in frames[:-1] if op == "0C") if line_ends > 0 else 0
    span = last_block + (BLOCK - 1) * BYTE_S - first
    return {
        "span": span,
        "line": span + (out_bytes - paced_bytes) * BYTE_S,
        "own": (out_bytes + blocks * BLOCK) * BYTE_S + quiet_gaps * RECEIVER_QUIET_S,
        "frames": len(frames),
        "line_ends": line_ends,
        "quiet_gaps": quiet_gaps,
    }


def plan(settings):
    rows = ["channel,frequency_khz,mode,filter,name"]
    for channel in range(1, 53):
        rows.append(f"{channel},{5000 + 10 * channel}.00,{settings[channel % len(settings)]},")
    return "\n".join(rows) + "\n"


def run_form(frgcat, sim_binary, words, plan_text=None, accepted=(0,)):
    with tempfile.TemporaryDirectory(prefix="frgcat-memorybench.") as folder:
        sim = Simulator(sim_binary, folder)
        try:
            if plan_text is not None:
                with open(os.path.join(folder, "plan.csv"), "w") as f:
                    f.write(plan_text)
            env = {k: v for k, v in os.environ.items() if not k.startswith("FRGCAT_")}
            env["FRGCAT_PORT"] = sim.port
            trace = os.path.join(folder, "trace")
            env["FRGCAT_TRACE"] = trace
            start = time.monotonic()
            done = subprocess.run([frgcat, *[w.replace("@", folder) for w in words]], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            wall = time.monotonic() - start
            if done.returncode not in accepted:
                raise BenchError(f"{' '.join(words)} exited {done.returncode}: {done.stderr.decode().strip()}")
            figures = line_figures(sim, trace)
            figures["wall"] = wall
            return figures
        finally:
            sim.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    frgcat = os.path.join(options.build, "frgcat")
    sim = os.path.join(options.build, "frgcat-sim")
    cases = [
        ("load, 52 channels, all seven settings in turn", ["--load-memory", "@/plan.csv"],
         plan(["LSB,wide", "USB,wide", "CW,wide", "CW,narrow", "AM,wide", "AM,narrow", "FM,wide"])),
        ("load, 52 channels, LSB and USB in turn", ["--load-memory", "@/plan.csv"], plan(["LSB,wide", "USB,wide"])),
        ("load, 52 channels, all USB", ["--load-memory", "@/plan.csv"], plan(["USB,wide"])),
        ("save, one block", ["--save-memory", "@/saved.csv"], None),
    ]
    print(f"{'figure':<48} {'pty ms':>8} {'line ms':>8} {'spread':>7} {'own ms':>8} {'line/own':>8} {'whole ms':>9}")
    for name, words, text in cases:
        runs = [run_form(frgcat, sim, words, text) for _ in range(options.runs)]
        lines = [r["line"] * 1000 for r in runs]
        line = statistics.median(lines)
        own = runs[0]["own"] * 1000
        print(f"{name:<48} {statistics.median(r['span'] for r in runs) * 1000:8.1f} {line:8.1f} "
              f"{max(lines) - min(lines):7.1f} {own:8.1f} {line / own:8.3f} "
              f"{statistics.median(r['wall'] for r in runs) * 1000:9.1f}")
        print(f"{'':<48} {runs[0]['frames']} frames, {runs[0]['line_ends']} line ends, "
              f"{runs[0]['quiet_gaps']} mode frames with a line end and a frame after them")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (BenchError, subprocess.TimeoutExpired) as error:
        print(f"memorybench: {error}", file=sys.stderr)
        sys.exit(1)
