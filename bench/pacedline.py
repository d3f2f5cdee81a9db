#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A serial line between a program and frgcat-sim that takes its time.

frgcat-sim sends its answers at 4800 bit/s, but a pseudo-terminal carries
what a program writes at once. This relay makes a pty of its own (PATH, a
symlink to its slave, for the program) and hands every byte the program
writes on to the simulator's port at the line's pace: byte k of a burst
arrives (k + 1) x 11/4800 s after the burst began, as on the wire. The
simulator's bytes come back at once (it paces them itself).

It sets the simulator's end to 4800 8N2 raw, so the simulator answers
whatever the program sets its own end to. When the simulator goes away (its
port hangs up) the relay closes its pty, removes PATH and exits, as a
receiver's port that went away would: start both again for a new line.

    pacedline.py SIM_PORT PATH     prints "port /dev/pts/N" once ready
"""
import os
import select
import sys
import termios
import time
import tty

BYTE_S = 11 / 4800


def raw_4800(fd):
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[0] = 0                                                 # iflag
    attributes[1] = 0                                                 # oflag
    attributes[2] = termios.CS8 | termios.CSTOPB | termios.CREAD | termios.CLOCAL
    attributes[3] = 0                                                 # lflag
    attributes[4] = attributes[5] = termios.B4800
    termios.tcsetattr(fd, termios.TCSANOW, attributes)


def main():
    sim_port, path = sys.argv[1], sys.argv[2]
    sim = os.open(sim_port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    raw_4800(sim)
    master, slave = os.openpty()
    tty.setraw(master)
    # A slave descriptor of the relay's own keeps the master from seeing a
    # hang-up each time the program closes its port.
    name = os.ttyname(slave)
    os.set_blocking(master, False)
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    os.symlink(name, path)
    print(f"port {name}", flush=True)

    pending = bytearray()  # the program's bytes not yet on the far end
    next_due = 0.0         # when the first of them arrives there
    free_at = 0.0          # when the last byte sent arrived: the line is free again
    try:
        while True:
            now = time.monotonic()
            timeout = max(0.0, next_due - now) if pending else None
            readable, _, _ = select.select([master, sim], [], [], timeout)
            if master in readable:
                try:
                    data = os.read(master, 4096)
                except BlockingIOError:
                    data = b""
                except OSError:
                    data = b""  # no program on the slave just now
                if data:
                    if not pending:
                        next_due = max(time.monotonic(), free_at) + BYTE_S
                    pending += data
            if sim in readable:
                try:
                    data = os.read(sim, 4096)
                except BlockingIOError:
                    data = b"?"
                except OSError:
                    return 0  # the receiver is gone
                if not data:
                    return 0
                if data != b"?":
                    try:
                        os.write(master, data)
                    except OSError:
                        pass  # no program on the slave: the bytes are lost, as on a wire
            now = time.monotonic()
            while pending and now >= next_due:
                try:
                    os.write(sim, bytes(pending[:1]))
                except OSError:
                    return 0
                del pending[:1]
                free_at = next_due
                next_due += BYTE_S
    finally:
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
        os.close(master)
        os.close(slave)


if __name__ == "__main__":
    sys.exit(main())
