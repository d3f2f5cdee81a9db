#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""frgcat --serve beside Hamlib's rigctld -m 1017, on the same simulated line.

Each peer gets a line of its own of the same make: frgcat-sim at line speed
behind bench/pacedline.py, which paces what the peer writes as the wire
would, so both directions take 2.29 ms a byte. Every path both peers can
take is measured in the same run, and printed side by side: frgcat, Hamlib,
frgcat/Hamlib, and each over the line's own time for what it did (every
request and answer byte the simulator logged, at 4800 8N2):

  - one-shot F + f: rigctl -m 2 against --serve, rigctl -m 1017 directly;
  - a kept connection, F + f pairs;
  - a client polling f, m and l STRENGTH flat out: answers a second, and
    the share of the line it takes; then a set from a second client beside
    it, against the set's own line time plus one exchange;
  - 1, 10 and 32 clients, each doing F + f pairs: operations a second, the
    median and the worst wait, and the worst against one round (every
    client's F once on the line);
  - a band scan point (frgcat --scan) against Hamlib's F + l STRENGTH;
  - recovery after the simulator is killed and started again: with the line
    idle, during a read, and during Hamlib's 300 ms wait after a frame; 60 s
    at most each, and a peer that does not come back is said so and ended;
  - CPU and resident memory at the same answer rate, and wake-ups idle.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from frgbench import BYTE_NS, BenchError, Receiver, ms, programs, run, wait_for  # noqa: E402
from netbench import free_port  # noqa: E402

# Request and answer bytes by frame (opcode and P4); anything else is five bytes out.
LINE_BYTES = {"00 00 00 02 10": 5 + 19, "00 00 00 00 10": 6 + 292, "00 00 00 00 F7": 5 + 5}
SET_FRAME_END = "0A"
RECOVERY_LIMIT_S = 60


def line_ns(frames):
    return sum(LINE_BYTES.get(f, 5) for _, f in frames) * BYTE_NS


def median(values):
    return statistics.median(values) if values else float("nan")


# --- the line and the peers ------------------------------------------------------------------

class Line:
    """frgcat-sim behind the pacing relay; port is what a peer opens."""

    def __init__(self, sim, folder, name):
        self.sim, self.folder, self.name = sim, folder, name
        self.port = os.path.join(folder, f"{name}.line")
        self.sim_port = os.path.join(folder, f"{name}.sim")
        self.generation = 0
        self.receiver = self.relay = None
        self.start()

    def start(self):
        self.generation += 1
        run_folder = os.path.join(self.folder, f"{self.name}{self.generation}")
        os.mkdir(run_folder)
        self.receiver = Receiver(self.sim, run_folder, port=self.sim_port)
        self.relay = subprocess.Popen([sys.executable, os.path.join(HERE, "pacedline.py"), self.sim_port, self.port],
                                      stdout=subprocess.PIPE, text=True)
        if not self.relay.stdout.readline().startswith("port "):
            raise BenchError("the pacing relay did not start")

    def kill(self):
        """The receiver gone at once, as a cable pulled: its port hangs up."""
        self.receiver.process.kill()
        self.receiver.process.wait()
        try:
            self.relay.wait(5)
        except subprocess.TimeoutExpired:
            self.relay.kill()
            self.relay.wait()

    def stop(self):
        if self.relay is not None and self.relay.poll() is None:
            self.relay.terminate()
            self.relay.wait()
        if self.receiver is not None:
            self.receiver.stop()

    def frames(self, since_ns=0):
        return self.receiver.frames(since_ns)


class Peer:
    def __init__(self, name, argv, listen, folder, ready):
        self.name, self.argv, self.listen, self.folder, self.ready = name, argv, listen, folder, ready
        self.process = None
        self.start()

    def start(self):
        self.stderr_path = os.path.join(self.folder, f"{self.name}.stderr")
        with open(self.stderr_path, "a") as err:
            self.process = subprocess.Popen(self.argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=err, start_new_session=True)
        wait_for(lambda: self.process.poll() is not None or self.ready(self), 20, f"{self.name} to listen")
        if self.process.poll() is not None:
            raise BenchError(f"{self.name} ended: {open(self.stderr_path).read().strip()[-400:]}")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def restart(self):
        self.stop()
        self.start()

    def cpu_ns(self):
        """CPU time of every thread, in ns (schedstat's first field)."""
        tasks = f"/proc/{self.process.pid}/task"
        return sum(int(open(f"{tasks}/{task}/schedstat").read().split()[0]) for task in os.listdir(tasks))

    def status(self, key):
        for line in open(f"/proc/{self.process.pid}/status"):
            if line.startswith(key + ":"):
                return int(line.split()[1])
        raise BenchError(f"no {key} for {self.name}")

    def wakeups(self):
        """Context switches of every thread: each is a wake-up or a preemption."""
        total = 0
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            for line in open(f"/proc/{self.process.pid}/task/{task}/status"):
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        return total


def accepts(listen):
    try:
        socket.create_connection(("127.0.0.1", listen), timeout=0.5).close()
        return True
    except OSError:
        return False


def frgcat_peer(frgcat, line, folder):
    listen = free_port()
    return Peer("frgcat", [frgcat, "--serve", "--port", line.port, "--listen", f"127.0.0.1:{listen}"], listen,
                folder, lambda p: " opened\n" in open(p.stderr_path).read())


def hamlib_peer(line, folder):
    listen = free_port()
    return Peer("rigctld", ["rigctld", "-m", "1017", "-r", line.port, "-s", "4800", "-T", "127.0.0.1", "-t",
                            str(listen)], listen, folder, lambda p: accepts(p.listen))


class Client:
    def __init__(self, listen, timeout=10):
        self.sock = socket.create_connection(("127.0.0.1", listen), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.data = b""

    def ask(self, line, replies=1):
        """(reply, ns sent, ns complete); raises OSError on a timeout or a close."""
        sent = time.monotonic_ns()
        self.sock.sendall(line.encode())
        while self.data.count(b"\n") < replies:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise OSError("connection closed")
            self.data += chunk
        cut = 0
        for _ in range(replies):
            cut = self.data.index(b"\n", cut) + 1
        reply, self.data = self.data[:cut].decode(), self.data[cut:]
        return reply, sent, time.monotonic_ns()

    def close(self):
        self.sock.close()


def replies_of(peer, command):
    """Reply lines a command gets: frgcat answers m with two, Hamlib's driver
    for this receiver has no mode read and answers one RPRT line."""
    if command == "m":
        return 2 if peer.name == "frgcat" else 1
    return 1


# --- the paths -------------------------------------------------------------------------------

def one_shot(command, line, runs):
    times, lines = [], []
    for i in range(runs):
        hz = (9000 + 10 * i) * 1000
        time.sleep(0.4)
        before = time.monotonic_ns()
        done = subprocess.run(command + ["F", str(hz), "f"], capture_output=True, text=True, timeout=60)
        took = time.monotonic_ns() - before
        if done.returncode != 0 or done.stdout.split() != [str(hz)]:
            raise BenchError(f"{' '.join(command)} F {hz} f: {done.stdout.strip()} {done.stderr.strip()[-300:]}")
        time.sleep(0.35)  # Hamlib's last wait after a frame
        times.append(took)
        lines.append(line_ns(line.frames(before)))
    return times, lines


def kept_pairs(peer, line, pairs):
    client = Client(peer.listen)
    times = []
    time.sleep(0.4)
    start = time.monotonic_ns()
    for i in range(pairs):
        hz = 14_000_000 + (i % 50) * 1000
        a, sent, _ = client.ask(f"F {hz}\n")
        b, _, done = client.ask("f\n")
        if a != "RPRT 0\n" or b.strip() != str(hz):
            raise BenchError(f"{peer.name}: F {hz} then f answered {a!r} {b!r}")
        times.append(done - sent)
    time.sleep(0.35)
    client.close()
    return times, line_ns(line.frames(start)) / pairs


def flat_out(peer, line, seconds):
    """f, m, l STRENGTH as fast as answered; then a second client's F beside it."""
    client = Client(peer.listen)
    replies = 1 + replies_of(peer, "m") + 1
    stop = threading.Event()
    answers = [0]
    failure = []

    def poll():
        try:
            while not stop.is_set():
                client.ask("f\nm\nl STRENGTH\n", replies)
                answers[0] += 3
        except OSError as error:
            failure.append(error)

    start = time.monotonic_ns()
    poller = threading.Thread(target=poll)
    poller.start()
    time.sleep(seconds)
    elapsed = time.monotonic_ns() - start
    polled = answers[0]
    share = line_ns(line.frames(start)) / elapsed
    # A set from another client beside the poller, spaced out.
    setter = Client(peer.listen)
    sets = []
    for i in range(5):
        time.sleep(0.5)
        reply, sent, done = setter.ask(f"F {7_000_000 + 1000 * i}\n")
        if reply != "RPRT 0\n":
            failure.append(f"F answered {reply!r}")
        sets.append(done - sent)
    stop.set()
    poller.join()
    client.close()
    setter.close()
    if failure:
        raise BenchError(f"{peer.name} flat-out poll: {failure[0]}")
    return polled * 1e9 / elapsed, share, sets


def clients(peer, line, count, pairs):
    """count clients, each pairs x (F, then f) back to back: the wait of each
    operation (an F and its f, from the F sent to the f's answer)."""
    conns = [Client(peer.listen, timeout=120) for _ in range(count)]
    waits, failure = [], []
    barrier = threading.Barrier(count)

    def work(k, conn):
        try:
            barrier.wait()
            for i in range(pairs):
                hz = 10_000_000 + k * 10_000 + i * 100
                reply, sent, _ = conn.ask(f"F {hz}\n")
                if reply != "RPRT 0\n":
                    failure.append(f"F {hz}: {reply!r}")
                reply, _, done = conn.ask("f\n")
                waits.append(done - sent)
        except (OSError, threading.BrokenBarrierError) as error:
            failure.append(str(error))

    time.sleep(0.4)
    start = time.monotonic_ns()
    threads = [threading.Thread(target=work, args=(k, c)) for k, c in enumerate(conns)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic_ns() - start
    for c in conns:
        c.close()
    if failure:
        raise BenchError(f"{peer.name}, {count} clients: {failure[0]}")
    sets = [f for f in line.frames(start) if f[1].endswith(SET_FRAME_END)]
    # One round: every client's F once on the line, with what follows it up to the next F.
    per_set = line_ns(line.frames(start)) / max(1, len(sets))
    return len(waits) * 1e9 / elapsed, waits, count * per_set


def scan_points(frgcat, line, folder, low, high):
    start = time.monotonic_ns()
    done = subprocess.run([frgcat, "--port", line.port, "--scan", str(low), str(high), "5", "--dwell", "50",
                           "--output", os.path.join(folder, "scan.csv")], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise BenchError(f"frgcat --scan: {done.stderr.strip()[-300:]}")
    return point_times(line.frames(start))


def hamlib_scan_points(line, low, high):
    commands = "".join(f"F {khz * 1000}\nl STRENGTH\n" for khz in range(low, high + 1, 5))
    start = time.monotonic_ns()
    done = subprocess.run(["rigctl", "-m", "1017", "-r", line.port, "-s", "4800", "-"], input=commands,
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise BenchError(f"rigctl -m 1017 scan: {done.stderr.strip()[-300:]}")
    time.sleep(0.35)
    return point_times(line.frames(start))


def point_times(frames):
    """From one set-frequency frame to the next, and the line's own time between them."""
    sets = [i for i, f in enumerate(frames) if f[1].endswith(SET_FRAME_END)]
    times = [frames[b][0] - frames[a][0] for a, b in zip(sets, sets[1:])]
    lines = [line_ns(frames[a:b]) for a, b in zip(sets, sets[1:])]
    return times, lines


def recovery(peer, line, case):
    """Kill the receiver (with the line idle, 20 ms into a read, or 100 ms after
    a set frame), start it again after 1 s, poll f every 50 ms: from the new
    port to the first answer, in ns; None when it is not back within the limit."""
    client = Client(peer.listen, timeout=5)
    time.sleep(0.4)  # every shared reading old
    try:
        if case == "during a read":
            client.sock.sendall(b"f\n")
            time.sleep(0.020)
        elif case == "after a frame":
            client.sock.sendall(b"F 7100000\n")
            time.sleep(0.100)
    except OSError:
        pass
    line.kill()
    client.close()
    time.sleep(1.0)
    line.start()
    back = time.monotonic_ns()
    deadline = back + RECOVERY_LIMIT_S * 1_000_000_000
    conn = None
    while time.monotonic_ns() < deadline:
        try:
            if conn is None:
                conn = Client(peer.listen, timeout=2)
            reply, _, done = conn.ask("f\n")
            if not reply.startswith("RPRT") and reply.strip():
                conn.close()
                return done - back
        except OSError:
            if conn is not None:
                conn.close()
            conn = None
        time.sleep(0.05)
    if conn is not None:
        conn.close()
    return None


def same_rate(peer, seconds, rate):
    """f at rate a second: CPU share and resident memory meanwhile."""
    client = Client(peer.listen)
    cpu0, t0 = peer.cpu_ns(), time.monotonic_ns()
    next_ask = t0
    answered = 0
    while time.monotonic_ns() < t0 + seconds * 1e9:
        time.sleep(max(0, next_ask - time.monotonic_ns()) / 1e9)
        client.ask("f\n")
        answered += 1
        next_ask += int(1e9 / rate)
    elapsed = time.monotonic_ns() - t0
    cpu = 100 * (peer.cpu_ns() - cpu0) / elapsed
    client.close()
    return cpu, peer.status("VmRSS") / 1024, peer.status("VmHWM") / 1024, answered * 1e9 / elapsed


# --- the table -------------------------------------------------------------------------------

def fmt_ms(ns):
    return "-" if ns is None else f"{ms(ns):.1f} ms"


def ratio(a, b):
    return "-" if not a or not b else f"{a / b:.2f}"


def table(rows):
    header = ["Path", "frgcat", "Hamlib", "frgcat/Hamlib", "frgcat/line", "Hamlib/line", "n"]
    cells = [header] + [[str(c) for c in r] for r in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(len(header))]
    for i, r in enumerate(cells):
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


def timing_row(name, ours, theirs, our_line, their_line, n):
    return [name, fmt_ms(ours), fmt_ms(theirs), ratio(ours, theirs), ratio(ours, our_line),
            ratio(theirs, their_line), n]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="fewer and shorter runs, for a first look")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs)")
    parser.add_argument("--idle-seconds", type=float, default=None, help="how long the idle wake-ups are counted")
    options = parser.parse_args()
    quick = options.quick
    frgcat, sim = programs(options.build, ("rigctl", "rigctld"))
    folder = tempfile.mkdtemp(prefix="frgcat-peerbench.")
    ours_line = theirs_line = ours = theirs = None
    rows, notes = [], []
    try:
        ours_line, theirs_line = Line(sim, folder, "frgcat"), Line(sim, folder, "hamlib")
        ours, theirs = frgcat_peer(frgcat, ours_line, folder), hamlib_peer(theirs_line, folder)

        idle_s = options.idle_seconds or (10 if quick else 60)
        time.sleep(1)
        w0 = (ours.wakeups(), theirs.wakeups())
        time.sleep(idle_s)
        w1 = (ours.wakeups(), theirs.wakeups())
        idle = [(w1[i] - w0[i]) * 5 / idle_s for i in range(2)]

        runs = 3 if quick else 10
        o, ol = one_shot(["rigctl", "-m", "2", "-r", f"127.0.0.1:{ours.listen}"], ours_line, runs)
        theirs.stop()  # the direct rigctl needs the port rigctld holds
        t, tl = one_shot(["rigctl", "-m", "1017", "-r", theirs_line.port, "-s", "4800"], theirs_line, max(2, runs // 2))
        theirs.start()
        rows.append(timing_row("one-shot F + f (rigctl -m 2 to --serve; rigctl -m 1017 direct)", median(o), median(t),
                               median(ol), median(tl), f"{len(o)}/{len(t)}"))

        pairs = 10 if quick else 50
        o, ol = kept_pairs(ours, ours_line, pairs * 3)
        t, tl = kept_pairs(theirs, theirs_line, pairs)
        rows.append(timing_row("kept connection, F + f, a pair (median)", median(o), median(t), ol, tl,
                               f"{len(o)}/{len(t)}"))
        rows.append(timing_row("  the same, worst pair", max(o), max(t), ol, tl, f"{len(o)}/{len(t)}"))
        notes.append(f"frgcat's {len(o)} pairs: {sum(1 for x in o if x > 1.5 * median(o))} over 1.5 x the median")

        seconds = 5 if quick else 20
        orate, oshare, osets = flat_out(ours, ours_line, seconds)
        trate, tshare, tsets = flat_out(theirs, theirs_line, seconds)
        rows.append(["flat-out poll of f, m, l STRENGTH: answers a second", f"{orate:.1f}", f"{trate:.2f}",
                     ratio(orate, trate), "", "", f"{seconds} s"])
        rows.append(["  its share of the line (goal: at most 40 %)", f"{100 * oshare:.1f} %", f"{100 * tshare:.1f} %",
                     "", "", "", ""])
        set_line = (5 + 5 + 19) * BYTE_NS
        rows.append(timing_row("  an F from a second client beside it (median of 5)", median(osets), median(tsets),
                               set_line + 24 * BYTE_NS, None, "5/5"))
        rows.append(timing_row("  the same, worst", max(osets), max(tsets), set_line + 24 * BYTE_NS, None, "5/5"))
        notes.append(f"frgcat's set beside the poller: line {ms(set_line):.1f} ms, plus one read "
                     f"{ms(24 * BYTE_NS):.1f} ms already on the line: {ms(set_line + 24 * BYTE_NS):.1f} ms")

        for count, our_pairs, their_pairs in ((1, 5, 3), (10, 5, 1), (32, 3, 1)):
            if quick:
                our_pairs, their_pairs = min(our_pairs, 2), 1
            orate, owaits, oround = clients(ours, ours_line, count, our_pairs)
            if quick and count == 32:
                trate, twaits, tround = float("nan"), [], 0
            else:
                trate, twaits, tround = clients(theirs, theirs_line, count, their_pairs)
            rows.append([f"{count} client{'s' if count > 1 else ''}, F + f: operations (F and f) a second", f"{orate:.1f}",
                         f"{trate:.2f}", ratio(orate, trate), "", "", f"{len(owaits)}/{len(twaits)}"])
            rows.append(timing_row("  median wait", median(owaits), median(twaits) if twaits else None, None,
                                   None, ""))
            rows.append(timing_row("  worst wait", max(owaits), max(twaits) if twaits else None, oround,
                                   tround or None, ""))
            notes.append(f"{count} clients: frgcat worst/median {max(owaits) / median(owaits):.2f}, worst/round "
                         f"{max(owaits) / oround:.2f} (a round {ms(oround):.0f} ms)" +
                         (f"; Hamlib worst/median {max(twaits) / median(twaits):.2f}" if twaits else ""))

        low, high = 5900, 6000 if quick else 6200
        ours.stop()  # the scan holds the port itself
        o, ol = scan_points(frgcat, ours_line, folder, low, high)
        ours.start()
        theirs.stop()
        t, tl = hamlib_scan_points(theirs_line, low, 5950 if quick else 6000)
        theirs.start()
        rows.append(timing_row("scan point (frgcat --scan, dwell 50 ms; Hamlib F + l STRENGTH)", median(o), median(t),
                               median(ol), median(tl), f"{len(o)}/{len(t)}"))
        notes.append(f"frgcat's scan point over its line and the 50 ms dwell: {median(o) / (median(ol) + 50e6):.3f}")

        for case in ("line idle", "during a read", "after a frame"):
            results = []
            for peer, line in ((ours, ours_line), (theirs, theirs_line)):
                back = recovery(peer, line, case)
                if back is None:
                    notes.append(f"{peer.name} did not answer within {RECOVERY_LIMIT_S} s of the receiver's return "
                                 f"({case}): ended and started again")
                    peer.restart()
                results.append(back)
            rows.append([f"recovery, receiver killed {case}: back to the first answer",
                         fmt_ms(results[0]) if results[0] is not None else f"not back in {RECOVERY_LIMIT_S} s",
                         fmt_ms(results[1]) if results[1] is not None else f"not back in {RECOVERY_LIMIT_S} s",
                         ratio(results[0], results[1]), "", "", "1/1"])

        rate = 2
        both = [None, None]
        threads = [threading.Thread(target=lambda i, p: both.__setitem__(i, same_rate(p, seconds, rate)),
                                    args=(i, p)) for i, p in enumerate((ours, theirs))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        (ocpu, orss, ohwm, oans), (tcpu, trss, thwm, tans) = both
        rows.append([f"CPU at {rate} answers of f a second ({seconds} s)", f"{ocpu:.2f} %", f"{tcpu:.2f} %",
                     ratio(ocpu, tcpu), "", "", f"{oans:.2f}/{tans:.2f} a s"])
        rows.append(["  resident memory (VmRSS; peak VmHWM)", f"{orss:.2f} MiB ({ohwm:.2f})",
                     f"{trss:.2f} MiB ({thwm:.2f})", ratio(orss, trss), "", "", ""])
        rows.append([f"idle: wake-ups in 5 s ({idle_s:.0f} s counted)", f"{idle[0]:.2f}", f"{idle[1]:.2f}", "", "",
                     "", ""])
    finally:
        for thing in (ours, theirs, ours_line, theirs_line):
            if thing is not None:
                thing.stop()
        if options.keep:
            print(f"work folder kept: {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)

    table(rows)
    print()
    for note in notes:
        print(f"- {note}")
    return 0


if __name__ == "__main__":
    run(main, "peerbench")
