#!/usr/bin/env python3
"""`brisalven --rooms --columns` as a user runs it: the wrong command lines (status 2, a
message, nothing written), the chosen columns of the example house as its whole CSV has them,
its JSON lines valid by docs/rooms.schema.json, and what it writes read back.

    rooms_columns.py --brisalven PATH --docs DIR
"""

import argparse
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

import jsonschema


def run(brisalven, *arguments):
    return subprocess.run([brisalven, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--docs", required=True)
    args = parser.parse_args()
    house = os.path.join(args.docs, "house.csv")
    failures = 0

    wrong = [
        (["--rooms=" + house, "--columns=room,Tonnage"], "unknown column 'Tonnage'"),
        (["--rooms=" + house, "--columns="], "needs column names"),
        (["--rooms=" + house, "--columns=room,,status"], "needs column names"),
        (["--rooms=" + house, "--output=worksheet", "--columns=summary"], "csv or json output"),
        (["--columns=summary"], "csv or json output"),
    ]
    for arguments, message in wrong:
        result = run(args.brisalven, *arguments)
        errors = result.stderr.decode()
        if result.returncode != 2 or message not in errors or result.stdout:
            print(f"FAIL {arguments}: status {result.returncode}, {errors!r}")
            failures += 1

    whole = list(csv.reader(io.StringIO(run(args.brisalven, "--rooms=" + house).stdout.decode())))
    for columns, names in (("summary", whole[0][:6]),
                           ("kilowatts,room,floorGain", ["room", "kilowatts", "floorGain"])):
        result = run(args.brisalven, "--rooms=" + house, "--columns=" + columns)
        chosen = list(csv.reader(io.StringIO(result.stdout.decode())))
        expected = [[row[whole[0].index(name)] for name in names] for row in whole]
        if result.returncode != 0 or chosen != expected:
            print(f"FAIL --columns={columns}: {chosen}, expected {expected}")
            failures += 1

    with open(os.path.join(args.docs, "rooms.schema.json")) as f:
        rooms = json.load(f)
    # A whole record's worksheet is its own schema's; none is here.
    rooms["oneOf"][0]["properties"]["worksheet"] = {"type": "object"}
    validator = jsonschema.Draft202012Validator(rooms)
    for columns in ("summary", "answers", "room,end.kind,end.message,sunGain.N"):
        result = run(args.brisalven, "--rooms=" + house, "--output=json", "--columns=" + columns)
        lines = result.stdout.decode().splitlines()
        for line in lines:
            try:
                validator.validate(json.loads(line))
            except jsonschema.ValidationError as error:
                print(f"FAIL --columns={columns}: {error.message}\n{line}")
                failures += 1
        if len(lines) != len(whole) - 1:  # no header
            print(f"FAIL --columns={columns}: {len(lines)} lines")
            failures += 1

    # What it writes with --columns it reads back: the answers (with the room) give the same
    # rooms and house, and --check agrees with the values written beside them; results alone
    # hold no room, and each room says so.
    work = tempfile.TemporaryDirectory()
    summary = run(args.brisalven, "--rooms=" + house, "--columns=summary").stdout
    for columns in ("answers", "answers,kilowatts,end.kind,wallGain.Inside", "all"):
        for output in ("csv", "json"):
            written = run(args.brisalven, "--rooms=" + house, "--output=" + output,
                          "--columns=" + columns).stdout
            path = os.path.join(work.name, f"columns.{output}")
            with open(path, "wb") as f:
                f.write(written)
            again = run(args.brisalven, "--rooms=" + path, "--check", "--columns=summary")
            if again.returncode != 0 or again.stdout != summary or again.stderr:
                print(f"FAIL --columns={columns} --output={output} read back: status "
                      f"{again.returncode}\n{again.stdout.decode()}{again.stderr.decode()}")
                failures += 1
    for output in ("csv", "json"):
        path = os.path.join(work.name, f"summary.{output}")
        with open(path, "wb") as f:
            f.write(run(args.brisalven, "--rooms=" + house, "--output=" + output,
                        "--columns=summary").stdout)
        again = run(args.brisalven, "--rooms=" + path, "--columns=summary")
        rows = list(csv.reader(io.StringIO(again.stdout.decode())))
        if (again.returncode != 1 or [row[4] for row in rows[1:]] != ["error"] * 5 + ["total"]
                or rows[-1][1] != "0" or "none of the answers" not in again.stderr.decode()
                and "no column names an answer" not in again.stderr.decode()):
            print(f"FAIL a summary read back ({output}): status {again.returncode}\n"
                  f"{again.stdout.decode()}{again.stderr.decode()}")
            failures += 1

    if failures:
        sys.exit(f"{failures} failures")
    print("ok --columns")


if __name__ == "__main__":
    main()
