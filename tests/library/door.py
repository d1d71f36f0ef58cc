#!/usr/bin/env python3
"""The Python module's doors as a command, with the arguments of door.c."""

import json
import sys

import brisalven


def written(out, sheet):
    """Writes the worksheet; the run's end status."""
    out.write(sheet)
    return json.loads(sheet)["end"]["status"]


def main():
    args = sys.argv[1:]
    out = sys.stdout.buffer
    try:
        if args == ["lines"]:
            lines = sys.stdin.buffer.read().decode("utf-8", "surrogateescape").split("\n")
            if lines and lines[-1] == "":
                lines.pop()
            return written(out, brisalven.estimate_json(lines))
        if args == ["keys"]:
            answers = dict(line.split("=", 1) for line in sys.stdin.read().splitlines() if "=" in line)
            return written(out, brisalven.estimate_json(answers))
        if len(args) == 3 and args[0] == "rooms":
            made, status = brisalven.records(args[1], args[2])
            out.write(b"".join(made))
            return status
    except brisalven.BrisalvenError as error:
        print(f"door.py: {error.code}: {error.message}", file=sys.stderr)
        return 5
    print("usage: door.py lines | door.py keys | door.py rooms FILE FORMAT", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
