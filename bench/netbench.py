#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""frgcat's network front measured from outside, against frgcat-sim at line speed.

frgcat runs in tmux behind the recording relay (bench/relay.py, as in
bench/frgbench.py) with FRGCAT_LISTEN set; clients of this script's own and
Hamlib's rigctl talk to it over 127.0.0.1. Every stamp is CLOCK_MONOTONIC:
this script's (a command sent, a reply complete), the relay's (a key written
to frgcat's terminal) and the simulator's log (a frame as it reached the
receiver).

Figures:
  - a network command to its frame on the line (F, a set frequency);
  - a client polling f and m every 100 ms (as fldigi does): the replies'
    latency and age (since the operating-data read that answered them), the
    share of line time its reads take, and meanwhile the operator's key 8 of
    the "-" dialogue to its frame;
  - rigctl -m 2 through frgcat setting and reading back a frequency, beside
    rigctl -m 1017 doing the same directly on the same simulated line.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import random
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frgbench import (BYTE_NS, FRAME_NS, HERE, UP_FRAME, BenchError, Pane, Program, Receiver, ms,  # noqa: E402
                      programs, report, row, run, shown_in_turn, wait_for)

READ_FRAME = "00 00 00 02 10"          # the operating-data request
READ_BYTES = 5 + 19                     # request out, answer in
POLL_PERIOD_S = 0.100


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop_serving(process, log=lambda: ""):
    """SIGTERM to frgcat --serve, and the ns until it has exited 0."""
    start = time.monotonic_ns()
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        raise BenchError("frgcat --serve still running 5 s after SIGTERM")
    if status != 0:
        raise BenchError(f"frgcat --serve exited {status} after SIGTERM{': ' + log().strip() if log() else ''}")
    return time.monotonic_ns() - start


def start_listening(pane, frgcat, port, listen):
    """As Pane.start, with FRGCAT_LISTEN set."""
    pane.run_number += 1
    program = Program(pane, os.path.join(pane.folder, f"run{pane.run_number}"))
    command = " ".join(shlex.quote(w) for w in [
        "env", f"FRGCAT_PORT={port}", f"FRGCAT_LISTEN={listen}", sys.executable, os.path.join(HERE, "relay.py"),
        "--events", program.events_path, "--control", program.control_path, "--stderr", program.stderr_path,
        "--", frgcat])
    pane.tmux("respawn-pane", "-k", "-t", "bench", command)
    program.attach()
    return program


class Client:
    """One connection; ask() sends a line and returns (reply, ns sent, ns complete)."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def ask(self, line, replies):
        """replies: how many reply lines the line's commands give."""
        sent = time.monotonic_ns()
        self.sock.sendall(line.encode())
        data = b""
        while data.count(b"\n") < replies:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BenchError(f"frgcat closed the connection after {line!r}")
            data += chunk
        return data.decode(), sent, time.monotonic_ns()

    def close(self):
        self.sock.close()


def command_to_frame(client, receiver, runs):
    """F to its frame: each F well after the read that follows the last one."""
    latencies = []
    for i in range(runs):
        khz = 7000 + (i % 50) * 10
        reply, sent, _ = client.ask(f"F {khz * 1000}\n", 1)
        if reply != "RPRT 0\n":
            raise BenchError(f"F {khz * 1000} answered {reply!r}")
        frames = wait_for(lambda: [f for f in receiver.frames(sent) if f[1].endswith("0A")], 2, "the F frame")
        latencies.append(frames[0][0] - sent)
        time.sleep(random.uniform(0.25, 0.35))
    return latencies


def polling(program, client, receiver, seconds):
    """f and m every 100 ms from a thread of their own; the operator presses 8
    in the "-" dialogue meanwhile, out of step with the polls."""
    t = program.send(b"-")
    program.wait_quiet(t)
    latencies, ages, keys, failure = [], [], [], []
    start = time.monotonic_ns()
    end = start + int(seconds * 1e9)

    def poll():
        next_poll = start
        try:
            while next_poll < end:
                time.sleep(max(0, next_poll - time.monotonic_ns()) / 1e9)
                reply, sent, done = client.ask("f\nm\n", 3)
                if reply.startswith("RPRT"):
                    raise BenchError(f"f and m answered {reply!r}")
                latencies.append(done - sent)
                ages.append(done)  # turned into ages from the log below
                next_poll += int(POLL_PERIOD_S * 1e9)
        except (BenchError, OSError) as error:
            failure.append(error)

    poller = threading.Thread(target=poll)
    poller.start()
    while time.monotonic_ns() < end - 500_000_000 and not failure:
        time.sleep(random.uniform(0.15, 0.40))
        k = program.send(b"8")
        frame = wait_for(lambda: [f for f in receiver.frames(k) if f[1] == UP_FRAME], 2, "the frame of key 8")
        keys.append(frame[0][0] - k)
    poller.join()
    if failure:
        raise BenchError(str(failure[0]))
    elapsed = time.monotonic_ns() - start
    reads = [f[0] for f in receiver.frames(start - 1_000_000_000) if f[1] == READ_FRAME]
    ages = [done - max(r for r in reads if r <= done) for done in ages]
    share = 100.0 * len([r for r in reads if r >= start]) * READ_BYTES * BYTE_NS / elapsed
    t = program.send(b"5")  # any key but 8 and 2 ends the dialogue
    program.wait_quiet(t, timeout_s=10)
    return latencies, ages, keys, share, len([r for r in reads if r >= start]), elapsed


def timed(command):
    start = time.monotonic_ns()
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise BenchError(f"{' '.join(command)}: {done.stdout.strip()} {done.stderr.strip()}")
    return time.monotonic_ns() - start, done.stdout


def rigctl_runs(command_base, runs, receiver):
    times, frames = [], []
    for i in range(runs):
        hz = (9000 + 10 * i) * 1000
        before = time.monotonic_ns()
        took, out = timed(command_base + ["F", str(hz), "f"])
        if out.split() != [str(hz)]:
            raise BenchError(f"{' '.join(command_base)} read back {out.strip()!r}, not {hz}")
        times.append(took)
        time.sleep(0.3)
        frames.append(len(receiver.frames(before)))
    return times, frames


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="fewer and shorter runs, for a first look")
    parser.add_argument("--poll-seconds", type=float, default=None, help="how long the polling client runs")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs, events)")
    options = parser.parse_args()
    runs = 5 if options.quick else 20
    poll_seconds = options.poll_seconds or (10 if options.quick else 60)
    frgcat, sim = programs(options.build, ("tmux", "rigctl"))

    folder = tempfile.mkdtemp(prefix="frgcat-netbench.")
    try:
        pane = Pane(folder)
        receiver = Receiver(sim, folder)
        port = free_port()
        program = start_listening(pane, frgcat, receiver.port, str(port))
        wait_for(lambda: program.check_alive() or shown_in_turn(program, 0, (22, "Frequency: "))[0], 10,
                 "the main screen")
        program.wait_quiet(program.exec_ns)
        client = Client(port)
        to_frame = command_to_frame(client, receiver, runs)
        latencies, ages, keys, share, reads, elapsed = polling(program, client, receiver, poll_seconds)
        client.close()
        time.sleep(0.5)
        through, through_frames = rigctl_runs(["rigctl", "-m", "2", "-r", f"127.0.0.1:{port}"], runs, receiver)
        program.quit()
        direct, direct_frames = rigctl_runs(["rigctl", "-m", "1017", "-r", receiver.port, "-s", "4800"],
                                            max(3, runs // 4), receiver)
        receiver.stop()
    finally:
        Pane.kill(folder)
        if options.keep:
            print(f"work folder kept: {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)

    msf = lambda v: f"{ms(v):.2f}"  # noqa: E731
    msf0 = lambda v: f"{ms(v):.0f}"  # noqa: E731
    whole = lambda v: f"{v:.0f}"  # noqa: E731
    info = float("inf")
    rows = [
        row("Network F to its frame on the line", to_frame, msf, "< 2 ms", 2e6, unit=" ms"),
        row(f"Polling f+m every 100 ms ({poll_seconds:.0f} s): reply latency", latencies, msf, "(information)",
            info, f"{ms(READ_BYTES * BYTE_NS):.0f} ms a read", unit=" ms"),
        row("  worst reply latency", [max(latencies)], msf, "(information)", info, unit=" ms"),
        row("  reply age (since its read)", ages, msf0, "(information)", info, unit=" ms"),
        row("  worst reply age", [max(ages)], msf0, "(information)", info, unit=" ms"),
        row(f"  share of line time ({reads} reads)", [share], lambda v: f"{v:.1f}", "(information)", info,
            unit=" %"),
        row("  operator's key 8 to its frame meanwhile", keys, msf, "(information)", info,
            f"{ms(FRAME_NS):.1f} ms a frame", unit=" ms"),
        row("  worst key 8 to its frame", [max(keys)], msf, "< 65 ms", 65e6, unit=" ms"),
        row("rigctl -m 2 F, f through frgcat (whole run)", through, msf0, "(information)", info, unit=" ms"),
        row("  frames on the line a run", through_frames, whole, "(information)", info),
        row("rigctl -m 1017 F, f directly (whole run)", direct, msf0, "(information)", info, unit=" ms"),
        row("  frames on the line a run", direct_frames, whole, "(information)", info),
    ]
    report(rows, "netbench")
    return 0


if __name__ == "__main__":
    run(main, "netbench")
