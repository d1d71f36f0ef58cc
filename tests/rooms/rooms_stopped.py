#!/usr/bin/env python3
"""brisalven --rooms stopped by a signal: at a record's edge, every record written whole, no
house row, where it stopped on standard error, and the signal's own end. A second signal ends a
batch whose output waits on a reader that takes nothing.

    rooms_stopped.py --brisalven PATH
"""

import argparse
import csv
import io
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

HEADER = "room,floorArea,persons,watts\n"


def rooms(first, count):
    return "".join(f"r{i},{i % 500},{i % 7},{i % 3000}\n" for i in range(first, first + count))


def fail(message):
    sys.exit(f"FAIL {message}")


def check_whole(output, form, what):
    """The records written, each whole; none of them the house row."""
    text = output.decode()
    if form == "json":
        lines = text.splitlines()
        for line in lines:
            try:
                record = json.loads(line)
            except ValueError:
                fail(f"{what}: a JSON line cut short: {line[-80:]!r}")
            if record["status"] == "total":
                fail(f"{what}: a house row")
        return len(lines)
    if not text.endswith("\r\n"):
        fail(f"{what}: the CSV ends in the middle of a record: {text[-80:]!r}")
    records = list(csv.reader(io.StringIO(text)))
    widths = {len(record) for record in records}
    if len(widths) != 1:
        fail(f"{what}: records of {sorted(widths)} cells")
    if any(record[4] == "total" for record in records[1:]):
        fail(f"{what}: a house row")
    return len(records) - 1


def check_stopped(process, number, output, errors, form, what):
    status = process.wait(timeout=30)
    errors = errors.decode()
    if status != -number:
        fail(f"{what}: status {status}, expected the signal's end; {errors!r}")
    written = check_whole(output, form, what)
    expected = f"stopped by a signal ({signal.strsignal(number)}) after {written} rooms"
    if expected not in errors or "no house row" not in errors:
        fail(f"{what}: standard error {errors!r}, expected {expected!r}")
    print(f"ok {what}: {written} rooms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    args = parser.parse_args()
    # A job started in the background (or under nohup) inherits these ignored, and the program
    # leaves an ignored one so: the runs here get them at their defaults.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)
    with tempfile.TemporaryDirectory(prefix="brisalven-stopped-") as work:
        big = os.path.join(work, "big.csv")
        with open(big, "w") as f:
            f.write(HEADER + rooms(0, 400_000))
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for form in ("csv", "json"):
                # While it waits for more input: the rooms so far, then the stop at once.
                what = f"{signal.Signals(number).name} while reading, {form}"
                process = subprocess.Popen([args.brisalven, "--rooms=-", f"--output={form}"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE)
                process.stdin.write((HEADER + rooms(0, 10)).encode())
                process.stdin.flush()
                # The records are written before the program waits for more.
                output = b"".join(process.stdout.readline()
                                  for _ in range(10 + (form == "csv")))
                process.send_signal(number)
                rest, errors = process.communicate(timeout=30)
                check_stopped(process, number, output + rest, errors, form, what)
                if check_whole(output + rest, form, what) != 10:
                    fail(f"{what}: not the 10 rooms read")
                # In the middle of a long file, into a file.
                what = f"{signal.Signals(number).name} while computing, {form}"
                kept = os.path.join(work, "out")
                with open(kept, "wb") as out:
                    process = subprocess.Popen([args.brisalven, f"--rooms={big}",
                                                f"--output={form}"],
                                               stdout=out, stderr=subprocess.PIPE)
                    started = time.monotonic()
                    while os.path.getsize(kept) == 0 and time.monotonic() < started + 30:
                        time.sleep(0.01)
                    process.send_signal(number)
                    _, errors = process.communicate(timeout=30)
                with open(kept, "rb") as f:
                    check_stopped(process, number, f.read(), errors, form, what)
        # The output waits on a reader that takes nothing: the first signal cannot finish the
        # record being written; a second one ends it.
        process = subprocess.Popen([args.brisalven, f"--rooms={big}"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdout.read(1)  # under way
        time.sleep(0.5)  # the pipe full again, the program waiting on it
        process.send_signal(signal.SIGINT)
        time.sleep(0.3)
        if process.poll() is not None:
            fail(f"blocked output: ended at the first signal, status {process.returncode}")
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=30)
        if status != -signal.SIGINT:
            fail(f"blocked output: status {status} after the second signal")
        print("ok blocked output: a second signal ends it")


if __name__ == "__main__":
    main()
