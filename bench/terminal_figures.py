#!/usr/bin/env python3
"""The terminal host's figures, measured through a pseudo-terminal of 80x25:

1. bytes written to the terminal per typed character, over a 60-character answer (target <= 4);
2. wakeups of the process (context switches of all its threads) over 5 s of waiting at a
   prompt (target 0);
3. time from start to the first prompt on the screen, as a ratio against a program that only
   starts and ends ncurses, in the same run (target <= 1.5);
4. bytes written to the terminal per refused key, each typed alone (target: its two bells);
5. wakeups of the process while a refused key is held (its repeats 33 ms apart for 3 s), against
   the bells rung (target: only at the keys and the tone edges, about three a beep).

    bench/terminal_figures.py [--build DIR] [--runs N]
"""

import argparse
import fcntl
import glob
import os
import pty
import select
import signal
import statistics
import struct
import termios
import time

PROMPT = b"UNCOOLED ROOM?"


class Pty:
    def __init__(self, program):
        self.started = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            os.execv(program, [program])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.output = bytearray()
        self.ended = False

    def read(self, timeout):
        """Reads what arrives within `timeout` seconds of quiet."""
        while not self.ended:
            before = len(self.output)
            self.read_some(time.perf_counter() + timeout)
            if len(self.output) == before:
                return

    def read_until(self, pattern, limit=10.0):
        deadline = time.perf_counter() + limit
        while pattern not in self.output and not self.ended:
            if time.perf_counter() > deadline:
                raise RuntimeError(f"no {pattern!r} within {limit} s")
            self.read_some(deadline)
        return time.perf_counter()

    def read_some(self, deadline):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.perf_counter()))
        if ready:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                self.ended = True
            self.output += data

    def write(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.read(0.05)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def switches(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        with open(status) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def bytes_per_character(brisalven):
    term = Pty(brisalven)
    term.read_until(PROMPT)
    term.read(0.2)
    answer = b"1234567890" * 6
    before = len(term.output)
    for ch in answer:
        term.write(bytes([ch]))
        term.read(0.03)
    written = len(term.output) - before
    term.close()
    return written / len(answer)


def wakeups(brisalven, seconds=5.0):
    term = Pty(brisalven)
    term.read_until(PROMPT)
    term.read(0.3)
    before = switches(term.pid)
    threads = len(glob.glob(f"/proc/{term.pid}/task/*"))
    time.sleep(seconds)
    after = switches(term.pid)
    term.close()
    return after - before, threads


HOME = b"\x1b[H"  # refused with the beep


def bytes_per_refused_key(brisalven, keys=20):
    term = Pty(brisalven)
    term.read_until(PROMPT)
    term.read(0.2)
    before = len(term.output)
    for _ in range(keys):
        term.write(HOME)
        term.read(0.3)  # past the beep's two tones: the next one is typed alone
    written = term.output[before:]
    term.close()
    return len(written) / keys, written.count(b"\a") / keys


def held_refused_key(brisalven, seconds=3.0, repeat=0.033):
    term = Pty(brisalven)
    term.read_until(PROMPT)
    term.read(0.3)
    before = switches(term.pid)
    output_before = len(term.output)
    keys = 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        term.write(HOME)
        keys += 1
        term.read_some(time.perf_counter() + repeat)
    term.read(0.3)
    wakeups = switches(term.pid) - before
    bells = term.output[output_before:].count(b"\a")
    term.close()
    return wakeups, keys, bells


def start_ratio(brisalven, baseline, runs):
    program_times, baseline_times = [], []
    for _ in range(runs):
        term = Pty(brisalven)
        shown = term.read_until(PROMPT)
        program_times.append(shown - term.started)
        term.close()
        term = Pty(baseline)
        while not term.ended:
            term.read(1.0)
        baseline_times.append(time.perf_counter() - term.started)
        term.close()
    program, base = statistics.median(program_times), statistics.median(baseline_times)
    return program, base, program / base


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--runs", type=int, default=30)
    args = parser.parse_args()
    brisalven = os.path.join(args.build, "brisalven")
    baseline = os.path.join(args.build, "tests", "ncurses_start_baseline")

    per_character = bytes_per_character(brisalven)
    print(f"bytes per typed character (60-character answer): {per_character:.2f}  (target <= 4)")
    count, threads = wakeups(brisalven)
    print(f"wakeups over 5 s at a prompt: {count} ({threads} threads)  (target 0)")
    per_refusal, bells = bytes_per_refused_key(brisalven)
    print(f"bytes per refused key, typed alone: {per_refusal:.2f}, of which bells {bells:.2f}  "
          f"(target: the bells alone)")
    wakeups_held, keys, bells = held_refused_key(brisalven)
    print(f"wakeups while a refused key is held 3 s: {wakeups_held} for {keys} keys and {bells} "
          f"bells  (target: about the keys plus the tone edges)")
    program, base, ratio = start_ratio(brisalven, baseline, args.runs)
    print(f"start to first prompt: {program * 1000:.2f} ms; ncurses start and end alone: "
          f"{base * 1000:.2f} ms; ratio {ratio:.2f}  (target <= 1.5)")


if __name__ == "__main__":
    main()
