#!/usr/bin/env python3
"""brisalven --compare A B as a user runs it, over the example house and changed copies of it.

    compare_outputs.py --brisalven PATH --docs DIR

A house with itself: nothing, exit 0. One room's shading menu changed: that answer, the gains
and totals it moves and the house, exit 1, the same in the table, CSV and JSON. A room added and
one removed. Standard input for one file. Wrong command lines and missing files: exit 2.
"""

import argparse
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

ARGS = None


def run(*options, stdin=b""):
    result = subprocess.run([ARGS.brisalven, *options], input=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def rows_of(text):
    return list(csv.reader(io.StringIO(text, newline="")))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--docs", required=True)
    ARGS = parser.parse_args()
    house = os.path.join(ARGS.docs, "house.csv")
    with open(house, newline="") as f:
        lines = f.read().splitlines(keepends=True)
    header = rows_of(lines[0])[0]
    kitchen = next(i for i, line in enumerate(lines) if line.startswith("Kitchen,"))

    with tempfile.TemporaryDirectory() as directory:
        def write(name, text):
            path = os.path.join(directory, name)
            with open(path, "w", newline="") as f:
                f.write(text)
            return path

        # The same house: nothing, in every output.
        for options, expected in [((), ""), (("--output=csv",), "room,status,aLine,bLine,item,a,b,change\r\n")]:
            status, out, err = run("--compare", house, house, *options)
            check((status, out, err) == (0, expected, ""), f"the house with itself {options}: {status} {out!r} {err!r}")
        status, out, _ = run("--output=json", "--compare", house, house)
        check(status == 0 and json.loads(out)["differs"] is False and json.loads(out)["rooms"] == [],
              f"the house with itself as JSON: {out}")

        # The kitchen's E shading from 2 (40 a square foot) to 1 (80): 15 square feet more by 600.
        cells = rows_of(lines[kitchen])[0]
        choice = header.index("shadingChoice.E")
        check(cells[choice] == "2", f"the kitchen's shading is {cells[choice]!r}")
        cells[choice] = "1"
        shaded = write("shaded.csv", "".join(lines[:kitchen]) + ",".join(cells) + "\r\n" + "".join(lines[kitchen + 1:]))
        status, out, err = run("--compare", house, shaded, "--output=csv")
        check(status == 1 and err == "", f"a changed menu: status {status}, {err!r}")
        rows = rows_of(out)
        line = str(kitchen + 1)
        items = [(r[0], r[1], r[2], r[3], r[4]) for r in rows[1:]]
        kitchen_items = ["shadingChoice.E", "sunGain.E", "sunTotal", "structureTotal", "totalBtuPerHour",
                         "tonnage", "kilowatts"]
        check(items == [("Kitchen", "changed", line, line, i) for i in kitchen_items]
              + [("", "house", "", "", i) for i in ["totalBtuPerHour", "tonnage", "kilowatts"]],
              f"the differences: {items}")
        check(rows[1][5:] == ["2", "1", ""] and rows[2][5:] == ["600", "1200", "600"],
              f"the answer and the gain: {rows[1:3]}")
        check(rows[8][5:] == ["41783.5", "42383.5", "600"], f"the house: {rows[8]}")

        # The same in JSON and in the table.
        status, out, _ = run("--compare", house, shaded, "--output=json")
        document = json.loads(out, parse_float=str, parse_int=str)
        check(status == 1 and document["differs"] is True, "JSON: differs")
        from_json = [d["item"] for d in document["rooms"][0]["differences"]]
        check(from_json == kitchen_items and document["rooms"][0]["room"] == "Kitchen", f"JSON: {from_json}")
        check([d.get("change") for d in document["house"]][0] == "600", f"JSON's house: {document['house']}")
        status, table, _ = run("--compare", house, shaded)
        check(status == 1 and all(len(l) <= 80 for l in table.splitlines()), "the table's width")
        check("ROOM Kitchen (A line %s, B line %s)\n  shadingChoice.E " % (line, line) in table
              and "\nHOUSE\n" in table and table.endswith("Rooms: 1 changed, 0 added, 0 removed\n"), table)

        # A room removed (the study) and one added (a den), A from standard input.
        study = next(i for i, l in enumerate(lines) if l.startswith("Study,"))
        den = "Den,3,0,,0,,0,,0,0,0,0,,0,,0,,100,100,1,0\r\n"
        moved = write("moved.csv", "".join(lines[:study] + lines[study + 1:]) + den)
        with open(house, "rb") as f:
            status, out, err = run("--compare", "-", moved, "--output=csv", stdin=f.read())
        rows = rows_of(out)
        check(status == 1 and ["Study", "removed", str(study + 1), "", "", "", "", ""] in rows
              and ["Den", "added", "", str(len(lines)), "", "", "", ""] in rows, f"added and removed: {rows}")

        # Trouble: exit 2, as cmp and diff.
        for options in [("--compare", house), ("--compare", "-", "-"), ("--compare", house, house, "--output=worksheet"),
                        ("--compare", house, house, "--strict"), ("--compare", house, os.path.join(directory, "none.csv")),
                        ("--compare", house, write("nothing.csv", "bogus\r\n"))]:
            status, out, err = run(*options)
            check(status == 2 and out == "" and err.startswith("brisalven: "), f"{options}: {status} {out!r} {err!r}")
    print("compare: all checks passed")


if __name__ == "__main__":
    sys.exit(main())
