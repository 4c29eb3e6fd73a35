#!/usr/bin/env python3
"""A noisy serial line for the end-to-end tests: runs a program and relays bytes between it and
this process's terminal, corrupting about RATE of them in each direction, in bursts of BURST
bytes as line noise comes. The same seed corrupts the same bytes of each stream.

noisy_relay.py STATS SEED TO_RATE TO_BURST FROM_RATE FROM_BURST -- PROGRAM [ARG...]

TO is the way from this terminal to the program, FROM the way back. STATS is a file that gets
one line per direction at the end: the name, the bytes relayed and the bytes corrupted.
"""

import os
import random
import select
import socket
import subprocess
import sys
import termios
import tty


class Noise:
    def __init__(self, rate, burst, seed):
        self.burst = int(burst)
        self.start_chance = float(rate) / self.burst
        self.random = random.Random(seed)
        self.left = 0
        self.relayed = 0
        self.corrupted = 0

    def apply(self, data):
        out = bytearray(data)
        for i in range(len(out)):
            if self.left == 0 and self.random.random() < self.start_chance:
                self.left = self.burst
            if self.left > 0:
                self.left -= 1
                out[i] ^= self.random.randrange(1, 256)
                self.corrupted += 1
        self.relayed += len(out)
        return bytes(out)


def main():
    stats, seed, to_rate, to_burst, from_rate, from_burst = sys.argv[1:7]
    assert sys.argv[7] == "--"
    to_program = Noise(to_rate, to_burst, int(seed))
    from_program = Noise(from_rate, from_burst, int(seed) + 1)
    ours, theirs = socket.socketpair()
    with open(stats + ".err", "wb") as log:
        child = subprocess.Popen(sys.argv[8:], stdin=theirs, stdout=theirs, stderr=log)
    theirs.close()
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        relay(ours, to_program, from_program, child)
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
        with open(stats, "w") as out:
            for name, noise in (("to", to_program), ("from", from_program)):
                out.write(f"{name} {noise.relayed} {noise.corrupted}\n")
    return child.wait()


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def relay(program, to_program, from_program, child):
    while True:
        ready, _, _ = select.select([0, program], [], [], 0.5)
        if 0 in ready:
            data = os.read(0, 4096)
            if not data:
                return
            program.sendall(to_program.apply(data))
        if program in ready:
            data = program.recv(4096)
            if not data:
                return
            write_all(1, from_program.apply(data))
        if not ready and child.poll() is not None:
            return


if __name__ == "__main__":
    sys.exit(main())
