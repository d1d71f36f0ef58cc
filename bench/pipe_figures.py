#!/usr/bin/env python3
"""The text host's figures for bulk piped input: answers that are not numbers, each one echoed,
refused with "?Redo from start" and asked again, the transcript going to /dev/null; and answers
of digits too large for a number, each refused with "Overflow" as well.

1. time against a plain C program that reads each line and writes it wrapped at 80 columns
   with a redo line (bench/line_wrap_baseline.c), on the same input, in the same run, as a
   ratio of medians over interleaved runs (target <= 5; <= 3 for the overflowing lines);
2. linearity: the time for twice the lines, and for lines twice as long, against the first
   case (2.0 is linear);
3. peak memory (maximum resident set) of each case.

    bench/pipe_figures.py [--build DIR] [--runs N]
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

# Neither a number nor anything the line editor acts on: every line is typed, refused, asked again.
PATTERN = "1,000 SQ FT AND MORE "
# A number too large for a Single: every line is refused with "Overflow" and asked again.
DIGITS = "9"


def make_input(directory, lines, length, pattern=PATTERN):
    path = os.path.join(directory, f"lines-{lines}x{length}-{len(pattern)}.txt")
    line = (pattern * (length // len(pattern) + 1))[:length] + "\n"
    with open(path, "w") as f:
        f.write(line * lines)
    return path


def seconds(program, input_path):
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        started = time.perf_counter()
        # Standard error, where brisalven tells each refused line, to /dev/null as well.
        subprocess.run([program], stdin=stdin, stdout=stdout, stderr=stdout)
        return time.perf_counter() - started


def peak_memory(program, input_path):
    """The maximum resident set in KiB, taken by GNU time: a child of this script would count
    the interpreter's own memory from before its exec."""
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        report = subprocess.run(["/usr/bin/time", "-f", "%M", program], stdin=stdin,
                                stdout=stdout, stderr=subprocess.PIPE, text=True).stderr
    return int(report.split()[-1])


def measure(brisalven, baseline, input_path, runs):
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(seconds(brisalven, input_path))
        theirs.append(seconds(baseline, input_path))
    return statistics.median(ours), statistics.median(theirs), peak_memory(brisalven, input_path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    brisalven = os.path.join(args.build, "brisalven")
    baseline = os.path.join(args.build, "bench", "line_wrap_baseline")

    cases = [
        ("10^4 lines of 250 characters", 10_000, 250),
        ("2x10^4 lines of 250 characters", 20_000, 250),
        ("10^4 lines of 125 characters", 10_000, 125),
        ("10^5 lines of 3 characters", 100_000, 3),
    ]
    overflowing = ("10^4 overflowing lines of 250 digits", 10_000, 250)
    with tempfile.TemporaryDirectory() as directory:
        results = {}
        for name, lines, length in cases:
            path = make_input(directory, lines, length)
            ours, theirs, peak = measure(brisalven, baseline, path, args.runs)
            results[name] = ours
            print(f"{name}: {ours * 1000:.1f} ms; C program {theirs * 1000:.2f} ms; "
                  f"ratio {ours / theirs:.2f} (target <= 5); peak memory {peak} KiB")
        name, lines, length = overflowing
        path = make_input(directory, lines, length, DIGITS)
        ours, theirs, peak = measure(brisalven, baseline, path, args.runs)
        print(f"{name}: {ours * 1000:.1f} ms; C program {theirs * 1000:.2f} ms; "
              f"ratio {ours / theirs:.2f} (target <= 3); peak memory {peak} KiB")
    first = results[cases[0][0]]
    print(f"twice the lines: {results[cases[1][0]] / first:.2f}x the time (2.0 is linear)")
    print(f"lines twice as long: {first / results[cases[2][0]]:.2f}x the time (2.0 is linear)")


if __name__ == "__main__":
    main()
