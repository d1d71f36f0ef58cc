#!/usr/bin/env python3
"""brisalven --rooms with standard error a terminal: after a second the progress line (rooms
done, rooms per second), a message about a bad row on a line of its own with the progress line
blanked before it, and the last progress line ended.

    rooms_progress.py --brisalven PATH
"""

import argparse
import os
import pty
import re
import subprocess
import sys
import time

PROGRESS = rb"\rbrisalven: (\d+) rooms, \d+ rooms per second *"


def fail(message):
    sys.exit(f"FAIL {message}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    args = parser.parse_args()
    terminal, side = pty.openpty()
    process = subprocess.Popen([args.brisalven, "--rooms=-"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=side)
    os.close(side)
    rows = "".join(f"r{i},{i % 300}\n" for i in range(4095))
    process.stdin.write(("room,floorArea\n" + rows).encode())
    process.stdin.flush()
    # The 4096th room, the first the line may be shown at, comes after more than a second.
    time.sleep(1.5)
    process.stdin.write(b"r4096,1\nbad,x\nlast,2\n")
    process.stdin.close()
    status = process.wait(timeout=60)
    errors = b""
    while True:
        try:
            chunk = os.read(terminal, 65536)
        except OSError:  # the terminal's other side closed
            break
        if not chunk:
            break
        errors += chunk
    os.close(terminal)
    if status != 1:
        fail(f"status {status}, expected 1 for the bad row; {errors!r}")
    message = b'brisalven: standard input:4098:5: floorArea: "x" is not one number\r\n'
    expected = re.compile(
        PROGRESS + rb"\r( +)\r" + re.escape(message) + PROGRESS + rb"\r\n", re.S)
    found = expected.fullmatch(errors)
    if found is None:
        fail(f"standard error {errors!r}")
    first, blanks, last = found.group(1), found.group(2), found.group(3)
    if int(first) != 4096 or int(last) != 4098:
        fail(f"the progress at {first} and {last} rooms, expected 4096 and 4098")
    if len(blanks) < len(found.group(0).split(b"\r")[1]):
        fail(f"{len(blanks)} blanks do not cover the progress line: {errors!r}")
    print("ok the progress line, blanked for a message, and ended")


if __name__ == "__main__":
    main()
