#!/usr/bin/env python3
"""Every line of `brisalven --rooms --output=json` valid by docs/rooms.schema.json, whose
worksheets are docs/worksheet.schema.json's: the example house, and a file of rooms that fail
in every way.

    rooms_schema.py --brisalven PATH --docs DIR
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import jsonschema
import referencing

BAD_ROOMS = (
    "room,doorWidth,sunArea.E,shadingChoice.E,floorArea\r\n"
    "Hall,3,10,4,100\r\n"       # a menu answer that selects no factor
    "Attic,1E38,0,,\r\n"        # an overflow of the model
    "Porch,x,0,,\r\n"           # not one number
    "Cellar,1,2,3,4,5\r\n"      # more cells than the header
    "Loft,\"1,0,,\r\n"          # an unterminated quote
    "K\u00fcche,0,0,,50\r\n"    # beyond ASCII
)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--docs", required=True)
    args = parser.parse_args()
    with open(os.path.join(args.docs, "worksheet.schema.json")) as f:
        worksheet = json.load(f)
    with open(os.path.join(args.docs, "rooms.schema.json")) as f:
        rooms = json.load(f)
    registry = referencing.Registry().with_resource(
        worksheet["$id"], referencing.Resource.from_contents(worksheet))
    validator = jsonschema.Draft202012Validator(rooms, registry=registry)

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
                    validator.validate(json.loads(line))
                except jsonschema.ValidationError as error:
                    sys.exit(f"{path}, line {number} of the output: {error.message}\n{line}")
                checked += 1
    print(f"{checked} lines valid")


if __name__ == "__main__":
    main()
