#!/usr/bin/env python3
"""Every line of `brisalven --rooms --output=json` valid by docs/rooms.schema.json, whose
worksheets are docs/worksheet.schema.json's: the example house, and a file of rooms that fail
in every way. And each room of the example house as the program gives it to a pipe: the
worksheet's CSV row of `brisalven --output=csv` with the room's answers typed one a line.

    rooms_outputs.py --brisalven PATH --docs DIR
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

from room_entries import answer_lines

BAD_ROOMS = (
    "room,doorWidth,sunArea.E,shadingChoice.E,floorArea\r\n"
    "Hall,3,10,4,100\r\n"       # a menu answer that selects no factor
    "Attic,1E38,0,,\r\n"        # an overflow of the model
    "Porch,x,0,,\r\n"           # not one number
    "Cellar,1,2,3,4,5\r\n"      # more cells than the header
    "Loft,\"1,0,,\r\n"          # an unterminated quote
    "K\u00fcche,0,0,,50\r\n"    # beyond ASCII
)


def check_piped(brisalven, house):
    rooms = subprocess.run([brisalven, f"--rooms={house}"], stdout=subprocess.PIPE, check=True,
                           timeout=60).stdout.decode()
    header = next(csv.reader(io.StringIO(rooms)))
    if len(set(header)) != len(header):
        sys.exit(f"columns named twice: {sorted({n for n in header if header.count(n) > 1})}")
    # Every column once: a reader by names gets the house's total too.
    records = list(csv.DictReader(io.StringIO(rooms)))
    if records[-1]["status"] != "total" or records[-1]["totalBtuPerHour"] != "41783.5":
        sys.exit(f"the house row as csv.DictReader reads it: {records[-1]}")
    records = records[:-1]
    with open(house, newline="") as f:
        rows = list(csv.DictReader(f))
    if len(records) != len(rows):
        sys.exit(f"{len(records)} rooms written for {len(rows)} rows")
    for row, record in zip(rows, records):
        piped = subprocess.run([brisalven, "--output=csv"], stdout=subprocess.PIPE, check=True,
                               input="".join(l + "\n" for l in answer_lines(row)).encode(),
                               timeout=30).stdout.decode()
        worksheet = next(csv.DictReader(io.StringIO(piped)))
        # The worksheet's columns, its totals in the room's own columns.
        batch = {name: record[name] for name in header[6:]}
        for name in ("totalBtuPerHour", "tonnage", "kilowatts"):
            batch[name] = record[name]
        if batch != worksheet:
            sys.exit(f"{row['room']}: the batch's row\n{batch}\nthe piped run's\n{worksheet}")
    print(f"{len(rows)} rooms as piped runs give them")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--docs", required=True)
    args = parser.parse_args()
    with open(os.path.join(args.docs, "worksheet.schema.json")) as f:
        worksheet = json.load(f)
    with open(os.path.join(args.docs, "rooms.schema.json")) as f:
        rooms = json.load(f)
    # The worksheet inside a line is checked by its own schema, which the line's names by $id.
    reference = rooms["oneOf"][0]["properties"]["worksheet"]
    if reference != {"$ref": worksheet["$id"]}:
        sys.exit("rooms.schema.json does not refer to the worksheet's schema")
    rooms["oneOf"][0]["properties"]["worksheet"] = {"type": "object"}
    validator = jsonschema.Draft202012Validator(rooms)
    worksheet_validator = jsonschema.Draft202012Validator(worksheet)

    with tempfile.NamedTemporaryFile("w", suffix=".csv", encoding="utf-8", newline="") as bad:
        bad.write(BAD_ROOMS)
        bad.flush()
        checked = 0
        for path, status, rooms_expected in ((os.path.join(args.docs, "house.csv"), 0, 5),
                                             (bad.name, 1, 6)):
            result = subprocess.run([args.brisalven, f"--rooms={path}", "--output=json"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            if result.returncode != status:
                sys.exit(f"{path}: status {result.returncode}, expected {status}")
            lines = result.stdout.decode("utf-8").splitlines()
            if len(lines) != rooms_expected + 1:
                sys.exit(f"{path}: {len(lines)} lines, expected {rooms_expected + 1}")
            for number, line in enumerate(lines, 1):
                try:
                    document = json.loads(line)
                    validator.validate(document)
                    if "worksheet" in document:
                        worksheet_validator.validate(document["worksheet"])
                except jsonschema.ValidationError as error:
                    sys.exit(f"{path}, line {number} of the output: {error.message}\n{line}")
                checked += 1
    print(f"{checked} lines valid")
    check_piped(args.brisalven, os.path.join(args.docs, "house.csv"))


if __name__ == "__main__":
    main()
