#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""frgcat measured against the serial line, from outside the program.

Runs the real frgcat in tmux (80x25) behind a recording pty relay
(bench/relay.py) against frgcat-sim at line speed, and prints one table:
each figure a median over repeated runs with its spread, beside its target
and the line's own time where there is one.

Every time stamp is CLOCK_MONOTONIC: the relay's (a key written to frgcat's
terminal, bytes frgcat wrote to it, the exec) and the simulator's log
(--log-clock monotonic: each frame as it reached the receiver). CPU time is
/proc/PID/schedstat, memory /proc/PID/status.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import json
import os
import random
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

BYTE_NS = 11 * 1_000_000_000 / 4800          # one byte on the line: 2.2917 ms
FRAME_NS = 5 * BYTE_NS                        # a five-byte frame: 11.46 ms
BLOCK_BYTES = 292
REFRESH_WIRE_NS = (6 + BLOCK_BYTES) * BYTE_NS  # status request out and block in: 683 ms
# The simulator writes byte k of the block at its start + k byte times, so on
# the pty the last byte comes 291 byte times after the request has arrived.
REFRESH_SIM_NS = (BLOCK_BYTES - 1) * BYTE_NS
QUIET_NS = 300_000_000                        # output this long silent: the screen is drawn
UP_FRAME = "00 00 01 00 07"
OPERATING_FRAME = "00 00 00 02 10"
METER_FRAME = "00 00 00 00 F7"
UNLOCK_FRAME = "00 00 00 00 04"
OPERATING_WIRE_NS = (5 + 19) * BYTE_NS        # request out and answer in: 55 ms
METER_WIRE_NS = (5 + 5) * BYTE_NS             # 23 ms
FOLLOW_PERIOD_MS = 200


class BenchError(Exception):
    pass


def ms(ns):
    return ns / 1e6


def programs(build, tools=()):
    """frgcat and frgcat-sim of the build folder, once both are built and the
    tools are installed; BenchError otherwise."""
    binaries = [os.path.join(build, "frgcat"), os.path.join(build, "frgcat-sim")]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            raise BenchError(f"{binary} is not built")
    for tool in tools:
        if shutil.which(tool) is None:
            raise BenchError(f"{tool} is not installed")
    return binaries


def wait_for(predicate, timeout_s, what, step_s=0.002):
    deadline = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise BenchError(f"timed out after {timeout_s} s waiting for {what}")
        time.sleep(step_s)


# --- the virtual receiver -------------------------------------------------------------------

class Receiver:
    """frgcat-sim on its own pty, its log stamped on CLOCK_MONOTONIC."""

    def __init__(self, sim_binary, folder, fast=False, extra=(), port=None):
        self.log_path = os.path.join(folder, "sim.log")
        self.state_path = os.path.join(folder, "sim.state")
        self.port = port or os.path.join(folder, "port")
        self.control_path = os.path.join(folder, "sim.control")
        arguments = [sim_binary, "--link", self.port, "--log", self.log_path, "--state", self.state_path,
                     "--log-clock", "monotonic", "--control", self.control_path, *extra]
        if fast:
            arguments.append("--fast")
        self.stderr_path = os.path.join(folder, "sim.stderr")
        with open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=err, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            self.process.kill()
            raise BenchError(f"frgcat-sim did not start: {line!r} {open(self.stderr_path).read().strip()}")
        self._offset = 0
        self._lines = []

    def lines(self):
        """Every log line so far as (ns, text)."""
        with open(self.log_path, "rb") as log:
            log.seek(self._offset)
            data = log.read()
        end = data.rfind(b"\n") + 1
        self._offset += end
        for raw in data[:end].decode().splitlines():
            stamp, _, text = raw.partition(" ")
            self._lines.append((round(float(stamp) * 1e9), text))
        return self._lines

    def frames(self, since_ns=0):
        """Frames received at or after since_ns as (ns, hex bytes)."""
        return [(t, text[3:17]) for t, text in self.lines() if t >= since_ns and text.startswith("rx ")]

    def turn(self, line):
        """A dial or meter step through the control FIFO, as the operator's hand would."""
        fd = os.open(self.control_path, os.O_WRONLY | os.O_NONBLOCK)
        try:
            os.write(fd, (line + "\n").encode())
        finally:
            os.close(fd)

    def frequency_text(self):
        """The receiver's frequency as frgcat shows it: '#####.##' in kHz."""
        for line in open(self.state_path).read().splitlines():
            if line.startswith("frequency "):
                units = int(line.split()[1])
                return f"{units // 100:5d}.{units % 100:02d}"
        raise BenchError("no frequency in the simulator's state file")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


# --- frgcat in tmux behind the relay --------------------------------------------------------

class Pane:
    """A tmux server of its own with one 80x25 pane; frgcat runs in it behind the relay."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "tmux.sock")  # Pane.kill knows this name
        config = os.path.join(folder, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\nset -g default-terminal xterm-256color\nset -g escape-time 0\n"
                    "set -g history-limit 0\nset -g remain-on-exit on\n")
        self.tmux("-f", config, "new-session", "-d", "-x", "80", "-y", "25", "-s", "bench", "sleep 3600")
        size = self.tmux("display-message", "-p", "-t", "bench", "#{pane_width}x#{pane_height}").strip()
        if size != "80x25":
            raise BenchError(f"the tmux pane is {size}, not 80x25")
        self.run_number = 0

    def tmux(self, *arguments):
        done = subprocess.run(["tmux", "-S", self.socket, *arguments], capture_output=True, text=True)
        if done.returncode != 0:
            raise BenchError(f"tmux {' '.join(arguments)}: {done.stderr.strip()}")
        return done.stdout

    def capture(self):
        return self.tmux("capture-pane", "-p", "-t", "bench").split("\n")

    def start(self, frgcat_binary, port, follow_ms=None):
        """A fresh frgcat in the pane; returns its Program."""
        self.run_number += 1
        program = Program(self, os.path.join(self.folder, f"run{self.run_number}"))
        follow = [f"FRGCAT_FOLLOW={follow_ms}"] if follow_ms else []
        command = " ".join(shlex.quote(w) for w in [
            "env", f"FRGCAT_PORT={port}", *follow, sys.executable, os.path.join(HERE, "relay.py"),
            "--events", program.events_path, "--control", program.control_path, "--stderr", program.stderr_path,
            "--", frgcat_binary])
        self.tmux("respawn-pane", "-k", "-t", "bench", command)
        program.attach()
        return program

    @staticmethod
    def kill(folder):
        """Ends the tmux server of the folder, if one runs, and with it the relay and frgcat."""
        socket = os.path.join(folder, "tmux.sock")
        if os.path.exists(socket):
            subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)


class Program:
    """One run of frgcat: its events as the relay recorded them, and its /proc counters."""

    def __init__(self, pane, stem):
        self.pane = pane
        self.events_path = stem + ".events"
        self.control_path = stem + ".control"
        self.stderr_path = stem + ".stderr"
        os.mkfifo(self.control_path)
        self._offset = 0
        self.events = []  # (kind, ns, payload)
        self.pid = None
        self.exec_ns = None
        self.exit_status = None
        self.control = None

    def attach(self):
        wait_for(lambda: os.path.exists(self.events_path), 10, "the relay to start")
        # Opening for writing waits until the relay has the FIFO open.
        self.control = os.open(self.control_path, os.O_WRONLY)
        wait_for(lambda: self.poll_events() and self.pid and self.exec_ns, 10, "frgcat to be started")

    def poll_events(self):
        with open(self.events_path, "rb") as f:
            f.seek(self._offset)
            data = f.read()
        end = data.rfind(b"\n") + 1
        self._offset += end
        for raw in data[:end].decode().splitlines():
            parts = raw.split(" ")
            kind, stamp = parts[0], int(parts[1])
            payload = parts[2] if len(parts) > 2 else ""
            if kind == "P":
                self.pid = int(payload)
            elif kind == "E":
                self.exec_ns = stamp
            elif kind == "X":
                self.exit_status = int(payload)
            elif kind in "OKT":
                payload = bytes.fromhex(payload)
            self.events.append((kind, stamp, payload))
        return True

    def check_alive(self):
        self.poll_events()
        if self.exit_status is not None:
            err = open(self.stderr_path).read().strip()
            raise BenchError(f"frgcat ended with status {self.exit_status}: {err}")

    def output(self, since_ns=0):
        return [(t, data) for kind, t, data in self.events if kind == "O" and t >= since_ns]

    def keys(self, since_ns=0):
        return [t for kind, t, _ in self.events if kind == "K" and t >= since_ns]

    def send(self, data, count=1):
        """Keys written to frgcat's terminal by the relay; returns the stamp of the first."""
        before = len(self.keys())
        line = f"key {data.hex()}\n" if count == 1 else f"burst {data.hex()} {count}\n"
        os.write(self.control, line.encode())
        wait_for(lambda: self.poll_events() and len(self.keys()) >= before + count, 5, "the relay to send a key")
        return self.keys()[before]

    def wait_quiet(self, since_ns, timeout_s=10, need_output=True):
        """Waits for output after since_ns and then QUIET_NS of silence; returns
        the output chunks from since_ns on."""
        def settled():
            self.check_alive()
            chunks = self.output(since_ns)
            if need_output and not chunks:
                return None
            last = chunks[-1][0] if chunks else since_ns
            return [chunks] if time.monotonic_ns() - last >= QUIET_NS else None
        return wait_for(settled, timeout_s, "frgcat's screen to settle")[0]

    def proc(self, name):
        try:
            with open(f"/proc/{self.pid}/{name}") as f:
                return f.read()
        except OSError as error:
            raise BenchError(f"/proc/{self.pid}/{name}: {error}")

    def cpu_ns(self):
        fields = self.proc("schedstat").split()
        if fields and int(fields[0]) > 0:
            return int(fields[0])
        stat = self.proc("stat").rsplit(")", 1)[1].split()
        ticks = int(stat[11]) + int(stat[12])  # utime, stime
        return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")

    def read_chars(self):
        for line in self.proc("io").splitlines():
            if line.startswith("rchar:"):
                return int(line.split()[1])
        raise BenchError("no rchar in /proc/PID/io")

    def peak_rss_kib(self):
        for line in self.proc("status").splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        raise BenchError("no VmHWM in /proc/PID/status")

    def quit(self):
        self.send(b"q")
        wait_for(lambda: self.poll_events() and self.exit_status is not None, 10, "frgcat to quit")
        if self.exit_status != 0:
            raise BenchError(f"frgcat quit with status {self.exit_status}")
        os.close(self.control)


# --- the figures ----------------------------------------------------------------------------

class TextScreen:
    """The characters of an 80x25 terminal fed frgcat's output: enough of a
    terminal (cursor moves, erase, UTF-8) to tell when a text is on the
    screen. Colours and modes are read and ignored."""

    SEQUENCE = re.compile(rb"\x1b\[([?]?)([0-9;]*)([ ]?)([@-~])")

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row, self.column = 0, 0
        self.pending = b""

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            byte = data[i]
            if byte == 0x1B:
                match = self.SEQUENCE.match(data, i)
                if match is None:
                    if len(data) - i < 16:
                        self.pending = data[i:]
                        return
                    raise BenchError(f"unknown escape sequence {data[i:i + 16]!r}")
                self.control(match.group(1), match.group(2), match.group(3), match.group(4)[0])
                i = match.end()
            elif byte == 0x0D:
                self.column = 0
                i += 1
            elif byte == 0x0A:
                self.row = min(self.row + 1, 24)
                i += 1
            elif byte < 0x20:
                i += 1  # the bell and the like
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                if i + length > len(data):
                    self.pending = data[i:]
                    return
                if self.column < 80:
                    self.rows[self.row][self.column] = data[i:i + length].decode()
                self.column = min(self.column + 1, 80)
                i += length

    def control(self, private, parameters, intermediate, final):
        numbers = [int(p) if p else 0 for p in parameters.split(b";")] if parameters else []
        first = numbers[0] if numbers else 0
        if private or intermediate or final in b"mlh":
            return
        if final == ord("H"):
            self.row = min(max(first, 1), 25) - 1
            self.column = min(max(numbers[1] if len(numbers) > 1 else 1, 1), 80) - 1
        elif final == ord("C"):
            self.column = min(self.column + max(first, 1), 79)
        elif final == ord("D"):
            self.column = max(self.column - max(first, 1), 0)
        elif final == ord("J") and first == 2:
            self.rows = [[" "] * 80 for _ in range(25)]
        else:
            raise BenchError(f"unexpected control sequence ESC[{parameters.decode()}{chr(final)}")

    def text(self, row):
        return "".join(self.rows[row - 1])


def shown_in_turn(program, since_ns, *steps):
    """The stamps of the output chunks after since_ns after which each step, a
    (row, text) that must stand on the screen, first holds, one step after the
    other; None for a step not reached yet. The screen is what frgcat had
    drawn by since_ns."""
    program.check_alive()
    screen = TextScreen()
    stamps = []
    for t, data in program.output():
        screen.feed(data)
        if t < since_ns:
            continue
        while len(stamps) < len(steps) and steps[len(stamps)][1] in screen.text(steps[len(stamps)][0]):
            stamps.append(t)
    return stamps + [None] * (len(steps) - len(stamps))


def main_screen(frequency):
    """What marks the main screen as drawn: its title and the frequency."""
    return (1, "CAT program for the FRG-100"), (22, f"Frequency: {frequency}")


def check_main_screen(pane, frequency):
    rows = pane.capture()
    if len(rows) < 25 or "CAT program for the FRG-100" not in rows[0] or f"Frequency: {frequency}" not in rows[21]:
        raise BenchError("the main screen is not what frgcat shows after the status read:\n" + "\n".join(rows))


def idle_cpu(program, seconds, runs):
    """Share of one core over each window."""
    shares = []
    for _ in range(runs):
        program.check_alive()
        cpu0, wall0 = program.cpu_ns(), time.monotonic_ns()
        out0 = sum(len(d) for _, d in program.output())
        time.sleep(seconds)
        cpu1, wall1 = program.cpu_ns(), time.monotonic_ns()
        program.check_alive()
        out1 = sum(len(d) for _, d in program.output())
        if out1 != out0:
            raise BenchError(f"frgcat wrote {out1 - out0} bytes to the terminal while it waited")
        if cpu1 <= cpu0:
            raise BenchError("no CPU time counted over the window: the counter is too coarse or not kept")
        shares.append(100.0 * (cpu1 - cpu0) / (wall1 - wall0))
    return shares


def start_figures(pane, frgcat, sim_binary, folder, runs):
    """A fresh frgcat against the simulator in --fast mode (the status read
    takes no line time): exec to the first complete screen, the bytes it took,
    and the peak memory."""
    receiver = Receiver(sim_binary, folder, fast=True)
    times, sizes, rss, request = [], [], [], []
    try:
        for _ in range(runs):
            program = pane.start(frgcat, receiver.port)
            frequency = receiver.frequency_text()
            chunks = program.wait_quiet(program.exec_ns)
            done = shown_in_turn(program, 0, *main_screen(frequency))[-1]
            if done is None:
                raise BenchError("the first screen never showed the menu and the frequency")
            check_main_screen(pane, frequency)
            frames = receiver.frames(program.exec_ns)
            if not frames or frames[0][1] != "00 00 00 00 10":
                raise BenchError(f"no status request after the start: {frames[:1]}")
            times.append(done - program.exec_ns)
            request.append(frames[0][0] - program.exec_ns)
            sizes.append(sum(len(d) for _, d in chunks))
            rss.append(program.peak_rss_kib())
            program.quit()
    finally:
        receiver.stop()
    return times, request, sizes, rss


def line_speed_figures(pane, frgcat, sim_binary, folder, options):
    """One session at line speed: the idle menu, key 6, key 0, the "-"
    dialogue, a line input; peak memory at the end."""
    receiver = Receiver(sim_binary, folder)
    result = {}
    try:
        program = pane.start(frgcat, receiver.port)
        wait_for(lambda: program.check_alive() or shown_in_turn(program, 0, (22, "Frequency: "))[0], 10,
                 "the main screen")
        program.wait_quiet(program.exec_ns)
        check_main_screen(pane, receiver.frequency_text())

        result["idle_cpu"] = idle_cpu(program, options.cpu_seconds, options.cpu_runs)

        # Key 6 repaints the whole terminal, whatever the renderer believes
        # is there (other text may have been written onto it): a full paint.
        redraw = []
        for _ in range(options.redraws):
            read0 = program.read_chars()
            t = program.send(b"6")
            wait_for(lambda: program.read_chars() > read0, 5, "frgcat to read key 6")
            chunks = program.wait_quiet(t, need_output=False)
            redraw.append(sum(len(d) for _, d in chunks))
        if receiver.frames(program.exec_ns)[1:]:
            raise BenchError("key 6 sent something to the receiver")
        result["redraw_bytes"] = redraw

        # Key 0: the status read again, to the new frequency on the screen.
        totals, overheads, to_request, from_block = [], [], [], []
        for _ in range(options.refreshes):
            frequency = receiver.frequency_text()
            t = program.send(b"0")

            def refreshed():
                program.check_alive()
                return shown_in_turn(program, t, (22, "Wait..."), *main_screen(frequency))[-1]
            shown = wait_for(refreshed, 5, "the frequency after key 0")
            frames = receiver.frames(t)
            if not frames or frames[0][1] != "00 00 00 00 10":
                raise BenchError(f"key 0 sent no status request: {frames[:1]}")
            totals.append(shown - t)
            overheads.append(shown - t - REFRESH_SIM_NS)
            to_request.append(frames[0][0] - t)
            from_block.append(shown - frames[0][0] - REFRESH_SIM_NS)
            program.wait_quiet(t)
        result["refresh_total"] = totals
        result["refresh_overhead"] = overheads
        result["refresh_request"] = to_request
        result["refresh_draw"] = from_block

        # The "-" dialogue: single "8" presses, each well after the last frame
        # has left, then bursts of 100.
        t = program.send(b"-")
        program.wait_quiet(t)
        latencies = []
        for _ in range(options.presses):
            t = program.send(b"8")
            frame = wait_for(lambda: receiver.frames(t), 2, "the frame of key 8")[0]
            if frame[1] != UP_FRAME:
                raise BenchError(f"key 8 sent {frame[1]}")
            latencies.append(frame[0] - t)
            time.sleep(random.uniform(0.025, 0.060))  # out of step with any tick of the program
        result["key_latency"] = latencies

        overruns = []
        for _ in range(options.bursts):
            time.sleep(0.2)
            t = program.send(b"8", count=100)
            frames = wait_for(lambda: len(receiver.frames(t)) >= 100 and receiver.frames(t), 10,
                              "100 frames of key 8")
            time.sleep(0.2)
            frames = receiver.frames(t)
            if len(frames) != 100 or any(f[1] != UP_FRAME for f in frames):
                raise BenchError(f"100 presses of 8 gave {len(frames)} frames, not 100 of {UP_FRAME}")
            if any(text.startswith("dropped") for when, text in receiver.lines() if when >= t):
                raise BenchError("the receiver dropped a partial frame in the burst")
            # The pty carries bytes at once; replay the arrivals at the line's
            # rate: a frame that reaches the line after the last one has gone
            # leaves a gap.
            line_free = t
            for arrival, _ in frames:
                line_free = max(line_free, arrival) + FRAME_NS
            overruns.append(100.0 * ((line_free - t) / (100 * FRAME_NS) - 1))
        result["burst_overrun"] = overruns
        t = program.send(b"5")
        program.wait_quiet(t, timeout_s=10)
        wait_for(lambda: shown_in_turn(program, t, *main_screen(receiver.frequency_text()))[-1], 5,
                 "the main screen after 5")

        # A line input: key /, then the CPU while it waits, then single characters.
        t = program.send(b"/")
        program.wait_quiet(t)
        if shown_in_turn(program, t, (22, "Frequency in KHz"))[0] is None:
            raise BenchError("key / did not ask for the frequency")
        result["input_cpu"] = idle_cpu(program, options.cpu_seconds, options.cpu_runs)
        typed = []
        for character in b"7050":
            t = program.send(bytes([character]))
            chunks = program.wait_quiet(t)
            typed.append(sum(len(d) for _, d in chunks))
        result["typed_bytes"] = typed
        t = program.send(b"\r")  # tunes to what was typed; the cycle reads the status again
        wait_for(lambda: shown_in_turn(program, t, (22, "Wait..."), *main_screen(receiver.frequency_text()))[-1],
                 5, "the main screen after the line input")
        result["session_rss"] = [program.peak_rss_kib()]
        program.quit()
    finally:
        receiver.stop()
    return result


def exchanges(frames, kinds):
    """(start, end) of each short read on the line: its request's arrival to
    the last byte of its answer at the line's rate."""
    answer = {OPERATING_FRAME: 19 * BYTE_NS, METER_FRAME: 5 * BYTE_NS}
    return [(t, t + answer[f]) for t, f in frames if f in kinds]


def follow_figures(pane, frgcat, sim_binary, folder, options):
    """One session at line speed with FRGCAT_FOLLOW=200: dial change to the
    screen, the line's share, key to frame, idle CPU."""
    receiver = Receiver(sim_binary, folder, extra=["--meter", "0x80"])
    result = {}
    try:
        program = pane.start(frgcat, receiver.port, FOLLOW_PERIOD_MS)
        wait_for(lambda: program.check_alive() or shown_in_turn(program, 0, (23, "S "))[0], 10,
                 "the band's row 23 while following")
        start_ns = time.monotonic_ns()

        # The dial turned at a random moment of the period; from the receiver's
        # log line of the change to the output that shows the new frequency.
        delays = []
        for i in range(options.dial_changes):
            time.sleep(random.uniform(0.3, 0.3 + FOLLOW_PERIOD_MS / 1000))
            units = 500_000 + 1_000 * i + random.randrange(100) * 10
            text = f"{units // 100:5d}.{units % 100:02d}"
            before = len(receiver.lines())
            receiver.turn(f"{units / 100:.2f}")
            changed = wait_for(lambda: [t for t, line in receiver.lines()[before:] if line.startswith("dial ")], 2,
                               "the receiver to turn its dial")[0]
            shown = wait_for(lambda: shown_in_turn(program, changed, (22, f"Frequency: {text}"))[0], 5,
                             f"{text} on the screen")
            delays.append(shown - changed)
        result["dial_to_screen"] = delays
        # The share of the line: every short read's bytes over the time followed.
        window_start = time.monotonic_ns()
        time.sleep(options.cpu_seconds)
        window_end = time.monotonic_ns()
        frames = [f for f in receiver.frames(window_start) if f[0] < window_end]
        wire = sum(OPERATING_WIRE_NS if f == OPERATING_FRAME else METER_WIRE_NS if f == METER_FRAME else 0
                   for _, f in frames)
        result["line_share"] = [100.0 * wire / (window_end - window_start)]
        result["reads_per_s"] = [sum(1 for _, f in frames if f == OPERATING_FRAME) / ms(window_end - window_start)
                                 * 1000]
        result["idle_cpu"] = idle_cpu(program, options.cpu_seconds, options.cpu_runs)

        # Key 8 (unlock, one frame, back to the menu) at random moments:
        # to its frame, split by whether a short read was on the line.
        in_flight, idle = [], []
        for _ in range(options.presses):
            time.sleep(random.uniform(0.05, 0.05 + FOLLOW_PERIOD_MS / 1000))
            t = program.send(b"8")
            frame = wait_for(lambda: [f for f in receiver.frames(t) if f[1] == UNLOCK_FRAME], 2,
                             "the frame of key 8")[0]
            reads = exchanges(receiver.frames(t - 200_000_000), (OPERATING_FRAME, METER_FRAME))
            busy = any(a - 2 * BYTE_NS <= t < b for a, b in reads)
            (in_flight if busy else idle).append(frame[0] - t)
        result["key_in_flight"] = in_flight
        result["key_idle"] = idle
        result["followed_s"] = [ms(time.monotonic_ns() - start_ns) / 1000]
        program.quit()
    finally:
        receiver.stop()
    return result


def renderer_figures(binary, folder, repetitions):
    """The renderer's benchmark: microseconds and bytes of each picture, per repetition."""
    out = os.path.join(folder, "renderer.json")
    done = subprocess.run([binary, f"--benchmark_repetitions={repetitions}", f"--benchmark_out={out}",
                           "--benchmark_out_format=json", "--benchmark_min_time=0.2"],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise BenchError(f"{binary} failed: {done.stderr.strip()}")
    figures = {}
    for run in json.load(open(out))["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        if run.get("time_unit") != "us":
            raise BenchError(f"{run['name']}: time in {run.get('time_unit')}, not us")
        name = run.get("run_name", run["name"])
        figures.setdefault(name, {"us": [], "bytes": []})
        figures[name]["us"].append(run["real_time"])
        if "bytes" in run:
            figures[name]["bytes"].append(run["bytes"])
    for name in ("fullScreenChange", "oneCellChange", "unchangedScreen"):
        if not figures.get(name, {}).get("us"):
            raise BenchError(f"{binary} gave no time for {name}")
    return figures


# --- the table ------------------------------------------------------------------------------

def spread(values, fmt):
    if len(values) >= 8:
        q = statistics.quantiles(values, n=4)
        return f"IQR {fmt(q[0])}-{fmt(q[2])}, max {fmt(max(values))}"
    return f"{fmt(min(values))}-{fmt(max(values))}"


def row(name, values, fmt, target, limit, line="", unit=""):
    if not values:
        raise BenchError(f"no value for {name}")
    median = statistics.median(values)
    verdict = "ok" if median < limit else "MISS"
    return [name, fmt(median) + unit, spread(values, fmt) + unit, target, line, verdict, len(values)]


def print_table(rows):
    header = ["Figure", "Median", "Spread", "Target", "Line", "", "n"]
    table = [header] + [[str(c) for c in r] for r in rows]
    widths = [max(len(r[i]) for r in table) for i in range(len(header))]
    for i, r in enumerate(table):
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


def report(rows, bench):
    """The table, with no verdict on the figures that are information only,
    and the figures that missed their target named on stderr."""
    for r in rows:
        if r[3] == "(information)":
            r[5] = ""
    print_table(rows)
    missed = [r[0] for r in rows if r[5] == "MISS"]
    if missed:
        print(f"{bench}: missed the target: " + "; ".join(missed), file=sys.stderr)


def run(main, bench):
    try:
        sys.exit(main())
    except BenchError as error:
        print(f"{bench}: cannot measure: {error}", file=sys.stderr)
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="fewer and shorter runs, for a first look")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs, events)")
    parser.add_argument("--renderer-bench", metavar="BINARY", help="the renderer's Google Benchmark, run first")
    options = parser.parse_args()
    options.cpu_seconds, options.cpu_runs = (2, 1) if options.quick else (10, 3)
    options.redraws = 3 if options.quick else 5
    options.refreshes = 3 if options.quick else 10
    options.presses = 10 if options.quick else 50
    options.bursts = 1 if options.quick else 3
    options.starts = 3 if options.quick else 10
    options.dial_changes = 5 if options.quick else 20

    frgcat, sim = programs(options.build, ("tmux",))

    folder = tempfile.mkdtemp(prefix="frgcat-bench.")
    try:
        pane = Pane(folder)
        renderer = renderer_figures(options.renderer_bench, folder, 3 if options.quick else 5) \
            if options.renderer_bench else None
        os.mkdir(os.path.join(folder, "fast"))
        os.mkdir(os.path.join(folder, "line"))
        os.mkdir(os.path.join(folder, "follow"))
        starts, requests, first_paint, start_rss = start_figures(
            pane, frgcat, sim, os.path.join(folder, "fast"), options.starts)
        line = line_speed_figures(pane, frgcat, sim, os.path.join(folder, "line"), options)
        follow = follow_figures(pane, frgcat, sim, os.path.join(folder, "follow"), options)
    finally:
        Pane.kill(folder)
        if options.keep:
            print(f"work folder kept: {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)

    pct = lambda v: f"{v:.2f}"           # noqa: E731
    msf = lambda v: f"{ms(v):.2f}"        # noqa: E731
    msf1 = lambda v: f"{ms(v):.1f}"       # noqa: E731
    whole = lambda v: f"{v:.0f}"          # noqa: E731
    mib = lambda v: f"{v / 1024:.2f}"     # noqa: E731
    rows = [
        row("CPU, idle main menu (%d s)" % options.cpu_seconds, line["idle_cpu"], pct, "< 0.5 %", 0.5,
            unit=" %"),
        row("CPU, line input waiting (%d s)" % options.cpu_seconds, line["input_cpu"], pct, "< 0.5 %", 0.5,
            unit=" %"),
        row("Key 8 to its frame on the line", line["key_latency"], msf, "< 2 ms", 2e6, unit=" ms"),
        row("100 x 8: over 100 frames' line time", line["burst_overrun"], pct, "< 5 %", 5,
            f"{ms(100 * FRAME_NS):.0f} ms", unit=" %"),
        row("Status refresh, key 0 to frequency", line["refresh_total"], msf1, "line + < 5 ms", float("inf"),
            f"{ms(REFRESH_WIRE_NS):.0f} ms (pty {ms(REFRESH_SIM_NS):.0f})", unit=" ms"),
        row("Status refresh beyond the line", line["refresh_overhead"], msf, "< 5 ms", 5e6, unit=" ms"),
        row("  of which key 0 to the request", line["refresh_request"], msf, "(information)", float("inf"),
            unit=" ms"),
        row("  of which last byte to the screen", line["refresh_draw"], msf, "(information)", float("inf"),
            unit=" ms"),
        row("Start to first complete screen", starts, msf, "< 20 ms", 20e6, unit=" ms"),
        row("Start to status request", requests, msf, "(information)", float("inf"), unit=" ms"),
        row("Bytes: first paint", first_paint, whole, "< 6 KB", 6 * 1024, unit=" B"),
        row("Bytes: key 6, the whole terminal", line["redraw_bytes"], whole, "< 6 KB", 6 * 1024, unit=" B"),
        row("Bytes: one typed character", line["typed_bytes"], whole, "< 24 B", 24, unit=" B"),
        row(f"Following ({FOLLOW_PERIOD_MS} ms): dial change to screen", follow["dial_to_screen"], msf,
            f"< {FOLLOW_PERIOD_MS + 60} ms", (FOLLOW_PERIOD_MS + 60) * 1e6, unit=" ms"),
        row(f"Following ({FOLLOW_PERIOD_MS} ms): share of line time", follow["line_share"], pct, "(information)",
            float("inf"), f"{ms(OPERATING_WIRE_NS + METER_WIRE_NS):.0f} ms a round", unit=" %"),
        row(f"Following ({FOLLOW_PERIOD_MS} ms): operating reads a second", follow["reads_per_s"], pct,
            "(information)", float("inf")),
        row("Following: key 8 to frame, a read on the line", follow["key_in_flight"] or [0.0], msf, "(information)",
            float("inf"), unit=" ms"),
        row("  worst of them", [max(follow["key_in_flight"] or [0.0])], msf, "< 65 ms", 65e6, unit=" ms"),
        row("Following: key 8 to frame, no read on the line", follow["key_idle"] or [0.0], msf, "< 2 ms", 2e6,
            unit=" ms"),
        row("Following: CPU, idle main menu (%d s)" % options.cpu_seconds, follow["idle_cpu"], pct, "< 0.5 %",
            0.5, unit=" %"),
        row("Peak resident memory (VmHWM)", start_rss + line["session_rss"], mib, "< 4 MiB", 4096, unit=" MiB"),
    ]
    if renderer:
        us = lambda v: f"{v:.2f}"          # noqa: E731
        us3 = lambda v: f"{v:.3f}"         # noqa: E731
        for name, label, fmt in (("fullScreenChange", "Renderer: every cell changed", us),
                                 ("oneCellChange", "Renderer: one cell changed", us),
                                 ("unchangedScreen", "Renderer: nothing changed (a poll)", us3)):
            figure = renderer[name]
            label += f" ({statistics.median(figure['bytes']):.0f} B)" if figure["bytes"] else ""
            rows.append(row(label, figure["us"], fmt, "(information)", float("inf"), unit=" µs"))
    report(rows, "frgbench")
    return 0


if __name__ == "__main__":
    run(main, "frgbench")
