#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""frgcat --serve under load, against frgcat-sim at line speed.

Figures:
  - a slow client sending far ahead: an 8 KiB receive buffer, 200 x
    "+\\dump_caps" or 2000 x "+f +m +v" sent at once, 4 KiB read every 5 ms:
    the replies a second it gets, and the bytes lost (every reply is compared
    with the one a single request gets);
  - the log queue under a flood of refused clients: 32 clients hold every
    place, then refused connections as fast as one client can make them,
    with standard error a file and a pipe nobody reads (full from the
    start): the refusals a second, a held client's f meanwhile, and the
    server's CPU time a refusal; and SIGTERM to exit with the pipe full.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frgbench import BenchError, Receiver, ms, programs, report, row, run, wait_for  # noqa: E402
from netbench import Client, free_port, stop_serving  # noqa: E402

PLACES = 32


class Server:
    """frgcat --serve with standard error on the given descriptor."""

    def __init__(self, frgcat, port, listen, stderr):
        self.process = subprocess.Popen([frgcat, "--serve", "--port", port, "--listen", f"127.0.0.1:{listen}"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                        start_new_session=True)
        self.listen = listen

        def answers():
            try:
                client = Client(listen)
            except OSError:
                return False
            try:
                reply, _, _ = client.ask("f\n", 1)
                return not reply.startswith("RPRT")
            except (OSError, BenchError):
                return False
            finally:
                client.close()
        wait_for(lambda: self.process.poll() is not None or answers(), 10, "the server's first answer", 0.05)
        if self.process.poll() is not None:
            raise BenchError(f"frgcat --serve ended with {self.process.returncode}")

    def cpu_seconds(self):
        fields = open(f"/proc/{self.process.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        return stop_serving(self.process)


def slow_client(listen, line, times):
    """Sent all at once, read 4 KiB every 5 ms: (replies a second, bytes lost, seconds)."""
    once = Client(listen)
    ending = b"RPRT 0\n"
    once.sock.sendall((line + "\n").encode())
    one = b""
    while not one.endswith(ending):
        chunk = once.sock.recv(4096)
        if not chunk:
            raise BenchError(f"closed after one {line!r}")
        one += chunk
    once.close()
    expected = one * times
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
    sock.connect(("127.0.0.1", listen))
    start = time.monotonic_ns()
    sock.sendall(((line + "\n") * times).encode())
    got = bytearray()
    sock.setblocking(False)
    deadline = start + 120_000_000_000
    while len(got) < len(expected) and time.monotonic_ns() < deadline:
        try:
            chunk = sock.recv(4096)
            if not chunk:
                break
            got += chunk
        except BlockingIOError:
            pass
        time.sleep(0.005)
    seconds = (time.monotonic_ns() - start) / 1e9
    sock.close()
    lost = len(expected) - len(got) if bytes(got) == expected[:len(got)] else len(expected)
    return times * (len(got) / len(expected)) / seconds, lost, seconds


def flood(listen, seconds):
    """Refused connections as fast as one client makes them; a held client's f
    every 100 ms meanwhile: (refusals a second, f replies in ns)."""
    held = []
    deadline = time.monotonic() + 10
    while len(held) < PLACES:  # the clients before may not all be gone yet
        client = Client(listen)
        reply, _, _ = client.ask("f\n", 1)
        if not reply.startswith("RPRT"):
            held.append(client)
            continue
        client.close()
        if time.monotonic() > deadline:
            raise BenchError(f"a held client's f answered {reply!r}")
        time.sleep(0.1)
    replies = []
    stop = threading.Event()

    def poll():
        while not stop.is_set():
            _, sent, done = held[0].ask("f\n", 1)
            replies.append(done - sent)
            time.sleep(0.1)
    poller = threading.Thread(target=poll)
    poller.start()
    refused = 0
    start = time.monotonic_ns()
    end = start + int(seconds * 1e9)
    while time.monotonic_ns() < end:
        with socket.create_connection(("127.0.0.1", listen), timeout=5) as sock:
            sock.recv(16)  # the refusal, or the close
        refused += 1
    elapsed = (time.monotonic_ns() - start) / 1e9
    stop.set()
    poller.join()
    for client in held:
        client.close()
    return refused / elapsed, replies, refused


def full_pipe():
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding frgcat and frgcat-sim")
    parser.add_argument("--quick", action="store_true", help="shorter runs, for a first look")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs)")
    options = parser.parse_args()
    flood_seconds = 3 if options.quick else 10
    frgcat, sim = programs(options.build)

    folder = tempfile.mkdtemp(prefix="frgcat-loadbench.")
    receiver = None
    rows = []
    try:
        receiver = Receiver(sim, folder)
        listen = free_port()
        with open(os.path.join(folder, "serve.stderr"), "w") as err:
            server = Server(frgcat, receiver.port, listen, err)
            for line, times in (("+\\dump_caps", 200), ("+f +m +v", 2000)):
                rate, lost, took = slow_client(listen, line, times)
                rows.append(row(f"Slow client, {times} x {line} at once: replies a second", [rate],
                                lambda v: f"{v:.0f}", "(information)", float("inf"),
                                f"{took:.1f} s for all, {lost} bytes lost", unit="/s"))
                if lost:
                    raise BenchError(f"{lost} bytes of the replies to {line!r} lost")
            cpu = server.cpu_seconds()
            file_rate, file_f, file_count = flood(listen, flood_seconds)
            file_cpu = (server.cpu_seconds() - cpu) / file_count
            server.stop()
        read_end, write_end = full_pipe()
        listen = free_port()
        try:
            server = Server(frgcat, receiver.port, listen, write_end)
            cpu = server.cpu_seconds()
            pipe_rate, pipe_f, pipe_count = flood(listen, flood_seconds)
            pipe_cpu = (server.cpu_seconds() - cpu) / pipe_count
            stop = server.stop()
        finally:
            os.close(write_end)
            os.close(read_end)
    finally:
        if receiver is not None:
            receiver.stop()
        if options.keep:
            print(f"work folder kept: {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)

    info = float("inf")
    msf = lambda v: f"{ms(v):.1f}"  # noqa: E731
    rows += [
        row("Flood of refused clients, stderr a file: refusals a second", [file_rate], lambda v: f"{v:.0f}",
            "(information)", info, f"{file_cpu * 1e6:.0f} us of the server's CPU a refusal", unit="/s"),
        row("  a held client's f meanwhile", file_f, msf, "< 100 ms", 100e6, unit=" ms"),
        row("Flood, stderr a pipe nobody reads: refusals a second", [pipe_rate], lambda v: f"{v:.0f}",
            "(information)", info, f"{pipe_cpu * 1e6:.0f} us of the server's CPU a refusal", unit="/s"),
        row("  a held client's f meanwhile", pipe_f, msf, "< 100 ms", 100e6, unit=" ms"),
        row("  SIGTERM to exit, the pipe full", [stop], lambda v: f"{ms(v):.0f}", "< 1000 ms", 1e9, unit=" ms"),
    ]
    report(rows, "loadbench")
    return 0


if __name__ == "__main__":
    run(main, "loadbench")
