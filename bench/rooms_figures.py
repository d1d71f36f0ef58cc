#!/usr/bin/env python3
"""The figures of `brisalven --rooms`: a file of realistic rooms, its rows going to /dev/null.

1. time for 10^5 rooms against a plain C program that reads the same CSV with strtof, forms
   the same products and sums in binary32 and writes a row a room (bench/rooms_peer.c), as a
   ratio of medians over interleaved runs (target <= 2), and rooms per second;
   and, for comparison, against the same program writing only each room's three results;
2. the JSON and worksheet outputs against the CSV, for 10^5 and 10^6 rooms, interleaved with
   it (targets: JSON <= 1.3, worksheet <= 1.2);
3. --columns=summary against the C program writing each room's three results, for 10^5 rooms
   (target <= 1.5);
4. peak memory (maximum resident set) for 10^5 and 10^6 rooms (target <= 8 MB, and flat).

    bench/rooms_figures.py [--build DIR] [--runs N] [--large-runs N]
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


def medians(commands, runs):
    """The median time of each command, the commands run in turn `runs` times."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for command, taken in zip(commands, times):
            taken.append(seconds(command))
    return [statistics.median(taken) for taken in times]


def formats(brisalven, path, rooms, runs):
    csv, json, worksheet = medians([[brisalven, f"--rooms={path}"],
                                    [brisalven, f"--rooms={path}", "--output=json"],
                                    [brisalven, f"--rooms={path}", "--output=worksheet"]], runs)
    print(f"{rooms} rooms: CSV {csv * 1000:.0f} ms; JSON {json * 1000:.0f} ms, "
          f"ratio {json / csv:.2f} (target <= 1.3); worksheet {worksheet * 1000:.0f} ms, "
          f"ratio {worksheet / csv:.2f} (target <= 1.2)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--large-runs", type=int, default=3)
    args = parser.parse_args()
    brisalven = os.path.join(args.build, "brisalven")
    peer = os.path.join(args.build, "bench", "rooms_peer")

    with tempfile.TemporaryDirectory() as directory:
        path = make_input(directory, 100_000)
        ours, theirs, totals, summary = medians(
            [[brisalven, f"--rooms={path}"], [peer, path], [peer, "--totals", path],
             [brisalven, f"--rooms={path}", "--columns=summary"]], args.runs)
        print(f"10^5 rooms: {ours * 1000:.1f} ms, {100_000 / ours:,.0f} rooms per second; "
              f"C peer {theirs * 1000:.1f} ms; ratio {ours / theirs:.2f} (target <= 2)")
        print(f"  the C peer writing only each room's total, tonnage and kilowatts: "
              f"{totals * 1000:.1f} ms; ratio {ours / totals:.2f}")
        print(f"  --columns=summary: {summary * 1000:.1f} ms; ratio to that peer "
              f"{summary / totals:.2f} (target <= 1.5)")
        formats(brisalven, path, "10^5", args.runs)
        print(f"peak memory, 10^5 rooms: {peak_memory([brisalven, f'--rooms={path}'])} KiB")
        os.remove(path)
        path = make_input(directory, 1_000_000)
        formats(brisalven, path, "10^6", args.large_runs)
        print(f"peak memory, 10^6 rooms: {peak_memory([brisalven, f'--rooms={path}'])} KiB "
              f"(target <= 8192); JSON "
              f"{peak_memory([brisalven, f'--rooms={path}', '--output=json'])} KiB")


if __name__ == "__main__":
    main()
