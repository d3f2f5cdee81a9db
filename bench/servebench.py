#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""frgcat --serve measured from outside, against frgcat-sim at line speed.

frgcat runs as a service would run it (no terminal, stdin from /dev/null);
clients of this script's own and Hamlib's rigctl talk to it over 127.0.0.1.
Every stamp is CLOCK_MONOTONIC: this script's and the simulator's log.

Figures:
  - a client polling f, m and u LOCK every second (as grig does): the share
    of line time the reads take (request and answer bytes at 4800 bit/s
    over the time polled);
  - one client, then ten, polling f every 100 ms: the time between the
    operating-data reads on the line, and the oldest reply's age (from the
    request of the read that answered it to the reply);
  - rigctl -m 2 through frgcat --serve setting and reading back a frequency,
    beside rigctl -m 1017 doing the same directly on the same simulated line,
    in the same run, and the ratio;
  - the simulator stopped and started again on the same link path while a
    client polls f every 50 ms: from its port's return to the first answer;
  - SIGTERM to the server's exit.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frgbench import BYTE_NS, BenchError, Receiver, ms, programs, report, row, run, wait_for  # noqa: E402
from netbench import Client, free_port, rigctl_runs, stop_serving  # noqa: E402

# Request and answer bytes of each frame the receiver may get, by its opcode
# and P4: the operating data, the status block (its request ends in a line
# end), the meter; anything else a five-byte frame.
LINE_BYTES = {"00 00 00 02 10": 5 + 19, "00 00 00 00 10": 6 + 292, "00 00 00 00 F7": 5 + 5}


def line_bytes(frame):
    return LINE_BYTES.get(frame, 5)


class Server:
    def __init__(self, frgcat, port, listen, folder):
        self.stderr_path = os.path.join(folder, "serve.stderr")
        with open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen([frgcat, "--serve", "--port", port, "--listen", f"127.0.0.1:{listen}"],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                            start_new_session=True)
        wait_for(lambda: " opened\n" in self.log() or self.process.poll() is not None, 10, "the port opened")
        if self.process.poll() is not None:
            raise BenchError(f"frgcat --serve ended: {self.log().strip()}")

    def log(self):
        with open(self.stderr_path) as err:
            return err.read()

    def stop(self):
        """SIGTERM to exit, in ns."""
        return stop_serving(self.process, self.log)


def polling(client, receiver, seconds):
    """f, m and u LOCK every second; the share of line time of every frame meanwhile."""
    start = time.monotonic_ns()
    end = start + int(seconds * 1e9)
    next_poll = start
    while next_poll < end:
        time.sleep(max(0, next_poll - time.monotonic_ns()) / 1e9)
        reply, _, _ = client.ask("f\nm\nu LOCK\n", 4)
        if "RPRT" in reply:
            raise BenchError(f"f, m, u LOCK answered {reply!r}")
        next_poll += 1_000_000_000
    elapsed = time.monotonic_ns() - start
    frames = [f for t, f in receiver.frames(start)]
    share = 100.0 * sum(line_bytes(f) for f in frames) * BYTE_NS / elapsed
    blocks = frames.count("00 00 00 00 10")
    return share, len(frames), blocks


def shared_reads(clients, receiver, seconds):
    """Every client polls f every 100 ms, each at its own phase; the
    operating-data reads on the line meanwhile, and the oldest reply's age."""
    start = time.monotonic_ns()
    end = start + int(seconds * 1e9)
    phases = [start + i * 100_000_000 // len(clients) for i in range(len(clients))]
    answered = []
    while True:
        at = min(phases)
        if at >= end:
            break
        which = phases.index(at)
        time.sleep(max(0, at - time.monotonic_ns()) / 1e9)
        reply, _, done = clients[which].ask("f\n", 1)
        if reply.startswith("RPRT"):
            raise BenchError(f"f answered {reply!r}")
        answered.append(done)
        phases[which] += 100_000_000
    reads = [t for t, f in receiver.frames(start - 1_000_000_000) if f == "00 00 00 02 10"]
    during = [t for t in reads if t >= start]
    ages = [done - max(r for r in reads if r <= done) for done in answered]
    return (time.monotonic_ns() - start) / max(1, len(during)), max(ages)


def recovery(client, receiver, sim, folder, runs):
    """The simulator stopped and started again on the same link path while f
    is polled every 50 ms: from the new port to the first answer, in ns."""
    times = []
    for i in range(runs):
        receiver.stop()
        time.sleep(1.0)  # gone long enough for the background tries to back off
        run_folder = os.path.join(folder, f"back{i}")
        os.mkdir(run_folder)
        receiver = Receiver(sim, run_folder, port=receiver.port)
        back = time.monotonic_ns()
        deadline = back + 10_000_000_000
        while True:
            reply, _, done = client.ask("f\n", 1)
            if not reply.startswith("RPRT"):
                times.append(done - back)
                break
            if done > deadline:
                raise BenchError(f"no answer 10 s after the receiver returned: {reply!r}")
            time.sleep(0.05)
        time.sleep(0.5)
    return times, receiver


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="fewer and shorter runs, for a first look")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs)")
    options = parser.parse_args()
    runs = 5 if options.quick else 20
    poll_seconds = 10 if options.quick else 60
    frgcat, sim = programs(options.build, ("rigctl",))

    folder = tempfile.mkdtemp(prefix="frgcat-servebench.")
    receiver = None
    try:
        receiver = Receiver(sim, folder)
        listen = free_port()
        server = Server(frgcat, receiver.port, listen, folder)
        client = Client(listen)
        share, frames, blocks = polling(client, receiver, poll_seconds)
        one_gap, one_age = shared_reads([client], receiver, poll_seconds / 2)
        many = [Client(listen) for _ in range(10)]
        ten_gap, ten_age = shared_reads(many, receiver, poll_seconds / 2)
        for other in many:
            other.close()
        through, through_frames = rigctl_runs(["rigctl", "-m", "2", "-r", f"127.0.0.1:{listen}"], runs, receiver)
        back, receiver = recovery(client, receiver, sim, folder, max(3, runs // 4))
        client.close()
        stop = server.stop()
        direct, direct_frames = rigctl_runs(["rigctl", "-m", "1017", "-r", receiver.port, "-s", "4800"],
                                            max(3, runs // 4), receiver)
    finally:
        if receiver is not None:
            receiver.stop()
        if options.keep:
            print(f"work folder kept: {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)

    msf0 = lambda v: f"{ms(v):.0f}"  # noqa: E731
    whole = lambda v: f"{v:.0f}"  # noqa: E731
    info = float("inf")
    ratio = sorted(direct)[len(direct) // 2] / sorted(through)[len(through) // 2]
    rows = [
        row(f"--serve, f+m+u LOCK every 1 s ({poll_seconds} s): share of line time", [share],
            lambda v: f"{v:.1f}", "< 20 %", 20, f"{frames} frames, {blocks} status reads", unit=" %"),
        row("One client polling f every 100 ms: time between reads", [one_gap], msf0, "(information)", info,
            f"oldest reply {ms(one_age):.0f} ms after its request", unit=" ms"),
        row("Ten clients polling f every 100 ms: time between reads", [ten_gap], msf0, "(information)", info,
            f"oldest reply {ms(ten_age):.0f} ms after its request", unit=" ms"),
        row("rigctl -m 2 F, f through --serve (whole run)", through, msf0, "(information)", info, unit=" ms"),
        row("  frames on the line a run", through_frames, whole, "(information)", info),
        row("rigctl -m 1017 F, f directly (whole run)", direct, msf0, "(information)", info, unit=" ms"),
        row("  frames on the line a run", direct_frames, whole, "(information)", info),
        row("  direct / through --serve (medians)", [ratio], lambda v: f"{v:.1f}", "(information)", info,
            unit=" x"),
        row("Receiver back to its first answer (f every 50 ms)", back, msf0, "< 5000 ms", 5e9, unit=" ms"),
        row("SIGTERM to exit", [stop], msf0, "< 1000 ms", 1e9, unit=" ms"),
    ]
    report(rows, "servebench")
    return 0


if __name__ == "__main__":
    run(main, "servebench")
