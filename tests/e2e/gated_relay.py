#!/usr/bin/env python3
"""A line that stops in the middle of a transfer, for the e2e tests of a cancel: runs a program
and relays bytes between it and this process's terminal; after LIMIT bytes one way it creates
DIR/held and stops that way until DIR/release exists. The other way is relayed all along.

gated_relay.py WAY LIMIT DIR -- PROGRAM [ARG...]

WAY "from": what the program sends beyond LIMIT is lost (so the program, never held back, goes
on to read what it is sent). WAY "to": what it is sent is held (read no further, so the sender
is held back too).
"""

import os
import select
import socket
import subprocess
import sys
import termios
import time
import tty


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def main():
    way, limit, where = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    assert sys.argv[4] == "--"
    ours, theirs = socket.socketpair()
    with open(os.path.join(where, "relay.err"), "wb") as log:
        child = subprocess.Popen(sys.argv[5:], stdin=theirs, stdout=theirs, stderr=log)
    theirs.close()
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    gated_fd = ours.fileno() if way == "from" else 0
    passed = 0
    end = time.monotonic() + 120
    try:
        while time.monotonic() < end:
            held = passed >= limit and not os.path.exists(os.path.join(where, "release"))
            if held and not os.path.exists(os.path.join(where, "held")):
                open(os.path.join(where, "held"), "w").close()
            watched = [fd for fd in (0, ours.fileno()) if not (held and way == "to" and fd == 0)]
            ready, _, _ = select.select(watched, [], [], 0.05)
            for fd in ready:
                room = limit - passed if fd == gated_fd and passed < limit else 4096
                data = os.read(fd, min(room, 4096))
                if not data:
                    return child.wait()
                if fd == gated_fd:
                    if held:
                        continue
                    passed += len(data)
                if fd == 0:
                    ours.sendall(data)
                else:
                    write_all(1, data)
            if child.poll() is not None and not ready:
                return child.wait()
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    return 1


if __name__ == "__main__":
    sys.exit(main())
