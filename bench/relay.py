#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A transparent pty relay that records what a program's terminal sees.

Runs inside a tmux pane: starts the program on a pty of its own (the pane's
size), copies the program's output to the pane and the pane's keys to the
program, and appends every event, stamped on CLOCK_MONOTONIC, to an event
file:

    P <ns> <pid>        the program's process id
    E <ns>              just before exec
    O <ns> <hex>        bytes the program wrote to its terminal
    K <ns> <hex>        bytes written to the program from the control FIFO
    T <ns> <hex>        bytes typed in the pane (tmux send-keys)
    X <ns> <status>     the program ended (exit status, or 128 + signal)

The control FIFO takes lines "key HEX" (one write of the bytes) and
"burst HEX COUNT" (COUNT writes of the bytes, back to back). The stamp of a
K event is taken just before its write, so it is the moment the key reaches
the program's terminal.
"""
import argparse
import fcntl
import os
import select
import struct
import sys
import termios
import time
import tty


def now():
    return time.monotonic_ns()


class Events:
    def __init__(self, path):
        self.fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_TRUNC, 0o644)

    def write(self, kind, stamp, rest=""):
        line = f"{kind} {stamp} {rest}\n" if rest != "" else f"{kind} {stamp}\n"
        os.write(self.fd, line.encode())


def write_all(fd, data):
    while data:
        try:
            n = os.write(fd, data)
        except BlockingIOError:
            select.select([], [fd], [], 1.0)
            continue
        data = data[n:]


def start_child(argv, events, stderr_path):
    master, slave = os.openpty()
    try:
        size = fcntl.ioctl(sys.stdout.fileno(), termios.TIOCGWINSZ, b"\0" * 8)
    except OSError:
        size = struct.pack("HHHH", 25, 80, 0, 0)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            os.dup2(slave, 0)
            os.dup2(slave, 1)
            err = os.open(stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(err, 2)
            if slave > 2:
                os.close(slave)
            events.write("E", now())
            os.execv(argv[0], argv)
        except BaseException as error:  # noqa: BLE001 - the child must never return
            os.write(2, f"relay: exec {argv[0]}: {error}\n".encode())
            os._exit(127)
    os.close(slave)
    events.write("P", now(), str(pid))
    return master, pid


def handle_control(line, master, events):
    words = line.split()
    if not words:
        return
    if words[0] == "key" and len(words) == 2:
        data = bytes.fromhex(words[1])
        events.write("K", now(), words[1])
        write_all(master, data)
    elif words[0] == "burst" and len(words) == 3:
        data = bytes.fromhex(words[1])
        for _ in range(int(words[2])):
            events.write("K", now(), words[1])
            write_all(master, data)
    else:
        sys.stderr.write(f"relay: bad control line {line!r}\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--stderr", required=True)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    argv = [a for a in args.program if a != "--"]
    if not argv:
        parser.error("no program")

    events = Events(args.events)
    control = os.open(args.control, os.O_RDWR | os.O_NONBLOCK)  # RDWR: no EOF between writers
    outer_in = sys.stdin.fileno()
    outer_out = sys.stdout.fileno()
    saved = termios.tcgetattr(outer_in) if os.isatty(outer_in) else None
    if saved is not None:
        tty.setraw(outer_in)
    master, pid = start_child(argv, events, args.stderr)
    pending = b""
    status = None
    try:
        while True:
            ready, _, _ = select.select([master, outer_in, control], [], [])
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                events.write("O", now(), data.hex())
                write_all(outer_out, data)
            if outer_in in ready:
                data = os.read(outer_in, 4096)
                if data:
                    events.write("T", now(), data.hex())
                    write_all(master, data)
            if control in ready:
                try:
                    pending += os.read(control, 4096)
                except BlockingIOError:
                    pass
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    handle_control(line.decode(), master, events)
    finally:
        _, wait_status = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(wait_status)
        if status < 0:
            status = 128 - status
        events.write("X", now(), str(status))
        if saved is not None:
            termios.tcsetattr(outer_in, termios.TCSADRAIN, saved)
    return 0


if __name__ == "__main__":
    sys.exit(main())
