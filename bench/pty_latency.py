#!/usr/bin/env python3
"""Latency of what a terminal paints, as the user's own terminal sees it: each program under
test runs on a pseudo-terminal of its own (100x30) whose outer side this harness holds.

  start: from just before the program is started to the first screen it paints (nelmo's notice
         screen, the shell prompt of tmux and of a bare shell), each round a fresh process.
  echo:  from a key written to the outer side to its echo through the shell painted there,
         nelmo beside tmux and a bare shell, with idle gaps between the keys.

The programs take turns sample by sample, so a change in the machine's load falls on all alike.
Prints each program's median, 90th and 99th percentile and worst time in milliseconds, and
fails when nelmo's figure named by --goal-of is above --goal."""
import argparse
import fcntl
import os
import random
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 30, 100
PROMPT = "ready$ "
# The prompt as painted: a painter that skips the cells already right leaves out its blank.
MARK = PROMPT.strip()
# Escape and control sequences, so that text painted between cursor moves reads as one.
SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[ -/]*[0-~]")
# Keys whose echo no sequence of the three programs ends with.
KEYS = b"vwxyzjk"
CTRL_U = b"\x15"
F1 = b"\x1bOP"


def visible(data):
    return SEQUENCE.sub(b"", data)


class Program:
    def __init__(self, name, argv, env, marker, answer=None):
        self.name, self.argv, self.env = name, argv, env
        self.marker, self.answer = marker, answer
        self.pid = None
        self.fd = None
        self.cleanup = None

    def spawn(self):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        started = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.execvpe(self.argv[0], self.argv, self.env)
        os.close(slave)
        self.pid, self.fd = pid, master
        return started

    def read_until(self, wanted, limit, seen=b""):
        """Reads until `wanted` is in the visible text; the moment it came, or None."""
        deadline = time.perf_counter() + limit
        while True:
            left = deadline - time.perf_counter()
            if left <= 0:
                return None, seen
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return None, seen
            now = time.perf_counter()
            seen += chunk
            if wanted in visible(seen):
                return now, seen

    def drain(self, quiet=0.0):
        """Reads what is there, and then until the program has been quiet for `quiet` s."""
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return
            try:
                if not os.read(self.fd, 65536):
                    return
            except OSError:
                return

    def cpu_time(self):
        """Seconds the process has run on a CPU (for tmux: its client's)."""
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9

    def start_until_ready(self, limit=20.0):
        started = self.spawn()
        when, seen = self.read_until(self.marker.encode(), limit)
        if when is None:
            raise SystemExit(f"{self.name}: no '{self.marker}' within {limit} s: {visible(seen)[-300:]!r}")
        self.cpu_until_ready = self.cpu_time()
        if self.answer:
            os.write(self.fd, self.answer)
            when2, seen = self.read_until(MARK.encode(), limit, b"")
            if when2 is None:
                raise SystemExit(f"{self.name}: no prompt after the notice: {visible(seen)[-300:]!r}")
        return when - started

    def stop(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
        if self.pid is not None:
            for _ in range(200):
                done, _ = os.waitpid(self.pid, os.WNOHANG)
                if done:
                    break
                time.sleep(0.01)
            else:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            self.pid = None
        if self.cleanup:
            self.cleanup()


def programs(args, work, round_number, for_echo):
    base = dict(os.environ, TERM="xterm-256color", PS1=PROMPT, SHELL="/bin/sh",
                XDG_CONFIG_HOME=os.path.join(work, "xdg"), HOME=work)
    base.pop("TMUX", None)
    socket = f"nelmo-latency-{os.getpid()}-{round_number}"
    config = os.path.join(work, "tmux.conf")
    with open(config, "w") as f:
        f.write("set -g status off\n")
    tmux = Program("tmux", ["tmux", "-L", socket, "-f", config, "new-session", "/bin/sh"], base, MARK)
    tmux.cleanup = lambda: subprocess.run(["tmux", "-L", socket, "kill-server"],
                                          stderr=subprocess.DEVNULL, check=False)
    # The notice screen stands first; for the echo it is answered, and the prompt waited for.
    nelmo = Program("nelmo", [args.nelmo], base, "continue", F1 if for_echo else None)
    shell = Program("shell", ["/bin/sh"], base, MARK)
    return [nelmo, tmux, shell]


def percentile(values, p):
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(p / 100 * len(ordered) + 0.5) - 1))
    return ordered[index]


def report(samples, unit_scale=1000.0):
    print(f"{'':8}{'samples':>8}{'median':>9}{'p90':>9}{'p99':>9}{'worst':>9}{'best':>9}   (ms)")
    figures = {}
    for name, values in samples.items():
        ms = [v * unit_scale for v in values]
        figures[name] = {"median": percentile(ms, 50), "p90": percentile(ms, 90),
                         "p99": percentile(ms, 99), "worst": max(ms), "best": min(ms)}
        f = figures[name]
        print(f"{name:8}{len(ms):8d}{f['median']:9.3f}{f['p90']:9.3f}{f['p99']:9.3f}{f['worst']:9.3f}{f['best']:9.3f}")
    return figures


def run_start(args, work):
    samples, cpu = {}, {}
    for round_number in range(args.rounds):
        for program in programs(args, work, round_number, False):
            try:
                samples.setdefault(program.name, []).append(program.start_until_ready())
                cpu.setdefault(program.name, []).append(program.cpu_until_ready)
            finally:
                program.stop()
            time.sleep(args.gap / 1000)
    print("CPU time of the process until then (for tmux, its client's):")
    report(cpu)
    print("Time until the first screen is painted:")
    return samples


def run_echo(args, work):
    running = programs(args, work, 0, True)
    samples = {p.name: [] for p in running}
    missed = {p.name: 0 for p in running}
    try:
        for program in running:
            program.start_until_ready()
            program.drain(0.5)
        for i in range(args.samples):
            for program in running:
                if i > 0 and i % 40 == 0:
                    os.write(program.fd, CTRL_U)
                    program.drain(0.05)
                key = KEYS[i % len(KEYS):i % len(KEYS) + 1]
                program.drain()
                sent = time.perf_counter()
                os.write(program.fd, key)
                when, _ = program.read_until(key, 1.0)
                if when is None:
                    missed[program.name] += 1
                else:
                    samples[program.name].append(when - sent)
                time.sleep(random.uniform(args.gap / 2, args.gap * 1.5) / 1000)
    finally:
        for program in running:
            program.stop()
    for name, count in missed.items():
        if count:
            print(f"{name}: {count} keys not echoed within 1 s")
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["start", "echo"])
    parser.add_argument("--nelmo", required=True)
    parser.add_argument("--rounds", type=int, default=20, help="start: rounds")
    parser.add_argument("--samples", type=int, default=400, help="echo: keys for each program")
    parser.add_argument("--gap", type=float, default=25.0, help="ms between two samples")
    parser.add_argument("--goal", type=float, help="ms that nelmo's figure may reach")
    parser.add_argument("--goal-of", default="p99", choices=["median", "p90", "p99", "worst", "best"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        samples = run_start(args, work) if args.mode == "start" else run_echo(args, work)
    figures = report(samples)
    if args.goal is not None and figures["nelmo"][args.goal_of] > args.goal:
        print(f"FAIL: nelmo's {args.goal_of} {figures['nelmo'][args.goal_of]:.3f} ms is above {args.goal} ms",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
