#!/usr/bin/env python3
"""The figures of `brisalven --rooms`: a file of realistic rooms, its rows going to /dev/null.

1. time for 10^5 rooms against a plain C program that reads the same CSV with strtof, forms
   the same products and sums in binary32 and writes a row a room (bench/rooms_peer.c), as a
   ratio of medians over interleaved runs (target <= 2), and rooms per second;
   and, for comparison, against the same program writing only each room's three results;
2. peak memory (maximum resident set) for 10^5 and 10^6 rooms (target <= 8 MB, and flat).

    bench/rooms_figures.py [--build DIR] [--runs N]
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "rooms"))
from room_entries import ENTRIES  # noqa: E402

COLUMNS = ["room"] + ENTRIES


def room_cells(rng, number):
    """A room as a survey would list it: most windows and walls absent, sizes in feet, some
    with a fraction."""
    cells = [f"room {number}"]
    for name in COLUMNS[1:]:
        if "Choice" in name:
            cells.append(str(rng.choice((1, 2, 3)) if "shading" in name else rng.choice((1, 2))))
        elif name.startswith(("sunArea", "wallLength", "ceilingArea")) and rng.random() < 0.6:
            cells.append("0")
        elif name == "persons":
            cells.append(str(rng.randint(1, 6)))
        elif name == "watts":
            cells.append(str(rng.choice((150, 300, 600, 1200, 1500))))
        else:
            cells.append(str(rng.randint(1, 400)) + rng.choice(("", "", ".5", ".25")))
    return cells


def make_input(directory, rooms):
    path = os.path.join(directory, f"rooms-{rooms}.csv")
    rng = random.Random(rooms)
    with open(path, "w", newline="") as f:
        f.write(",".join(COLUMNS) + "\r\n")
        for number in range(1, rooms + 1):
            f.write(",".join(room_cells(rng, number)) + "\r\n")
    return path


def seconds(command):
    with open(os.devnull, "wb") as stdout:
        started = time.perf_counter()
        subprocess.run(command, stdout=stdout, check=True)
        return time.perf_counter() - started


def peak_memory(command):
    """The maximum resident set in KiB, taken by GNU time: a child of this script would count
    the interpreter's own memory from before its exec."""
    with open(os.devnull, "wb") as stdout:
        report = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=stdout,
                                stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(report.split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    brisalven = os.path.join(args.build, "brisalven")
    peer = os.path.join(args.build, "bench", "rooms_peer")

    with tempfile.TemporaryDirectory() as directory:
        path = make_input(directory, 100_000)
        ours, theirs, totals = [], [], []
        for _ in range(args.runs):
            ours.append(seconds([brisalven, f"--rooms={path}"]))
            theirs.append(seconds([peer, path]))
            totals.append(seconds([peer, "--totals", path]))
        ours, theirs = statistics.median(ours), statistics.median(theirs)
        totals = statistics.median(totals)
        print(f"10^5 rooms: {ours * 1000:.1f} ms, {100_000 / ours:,.0f} rooms per second; "
              f"C peer {theirs * 1000:.1f} ms; ratio {ours / theirs:.2f} (target <= 2)")
        print(f"  the C peer writing only each room's total, tonnage and kilowatts: "
              f"{totals * 1000:.1f} ms; ratio {ours / totals:.2f}")
        print(f"peak memory, 10^5 rooms: {peak_memory([brisalven, f'--rooms={path}'])} KiB")
        os.remove(path)
        path = make_input(directory, 1_000_000)
        print(f"peak memory, 10^6 rooms: {peak_memory([brisalven, f'--rooms={path}'])} KiB "
              f"(target <= 8192)")


if __name__ == "__main__":
    main()
