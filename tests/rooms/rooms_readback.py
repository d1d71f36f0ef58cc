#!/usr/bin/env python3
"""What Brisalven writes, `brisalven --rooms` reads:

- round trips: (a single run's CSV, its JSON, the --rooms CSV, its JSON Lines) x (the example
  house, 1,000 random rooms with failing ones, made from a fixed seed): --rooms of each gives
  the first run's records of --rooms (a room that failed fails again: its message names its
  place in the file it was read from; one that stopped early at a refused cell cannot be
  computed again, as its answers after that cell are not in the file);
- `brisalven --rooms=out.csv` of its own output reproduces out.csv (cmp);
- --check of an untouched output: status 0; one gain changed in the CSV and one in the JSON:
  exactly those cells told, status 1;
- --carry and the command line's wrong uses of it and of --check.

    rooms_readback.py --brisalven PATH --docs DIR
"""

import argparse
import csv
import filecmp
import io
import json
import os
import random
import subprocess
import sys
import tempfile

import jsonschema

from room_entries import ENTRIES, answer_lines

failures = 0
DOCS = ""


def check(condition, message):
    global failures
    if not condition:
        failures += 1
        print(f"FAIL {message}")
    return condition


def run(brisalven, *arguments, cwd=None, stdin=None):
    return subprocess.run([brisalven, *arguments], cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def random_rooms(path, count, seed):
    """Rooms of random answers, some failing: a model's Overflow, a cell that is not one number,
    a menu answer that selects no row, a name beyond ASCII."""
    rng = random.Random(seed)
    rows = []
    for i in range(count):
        row = {"room": f"Room {i}" if i % 17 else f"Salle \u00e0 manger {i}"}
        for at, key in enumerate(ENTRIES):
            if "Choice" in key:
                row[key] = str(rng.choice([1, 2, 3])) if float(row[ENTRIES[at - 1]] or 0) else ""
            else:
                # Eighths, whose digits the program prints name the same number again; see
                # check_printed_digits for one whose digits do not.
                row[key] = rng.choice(["", "0", str(rng.randint(1, 400)),
                                       repr(rng.randint(0, 480) / 8)])
        kind = i % 50
        if kind == 7:
            row["doorWidth"] = "1E37"  # the door's gain overflows
        elif kind == 19:
            row["floorArea"] = "3 ft"  # not one number
        elif kind == 31 and float(row["sunArea.E"] or 0):
            row["shadingChoice.E"] = "9"  # selects no shading row
        rows.append(row)
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=["room", *ENTRIES], lineterminator="\r\n")
        writer.writeheader()
        writer.writerows(rows)
    return rows


def single_runs(brisalven, rows, directory):
    """Each room as a piped run saves it: the CSV (one header, a row a run) and the JSON
    worksheets one after another."""
    csv_text, json_text = "", ""
    for row in rows:
        typed = "".join(line + "\n" for line in answer_lines(row)).encode()
        piped_csv = run(brisalven, "--output=csv", stdin=typed).stdout.decode()
        piped_json = run(brisalven, "--output=json", stdin=typed).stdout.decode()
        csv_text += piped_csv if not csv_text else piped_csv.split("\r\n", 1)[1]
        json_text += piped_json
    paths = (os.path.join(directory, "single.csv"), os.path.join(directory, "single.json"))
    for path, text in zip(paths, (csv_text, json_text)):
        with open(path, "w", newline="", encoding="utf-8") as f:
            f.write(text)
    return paths


def records(text):
    return list(csv.reader(io.StringIO(text, newline="")))


def comparable(rows, names=True):
    """Records as the round trip keeps them: a failed room's message names a place in the file
    it was read from, and a room stopped early has no worksheet to compute again."""
    header = rows[0]
    status, message, kind = (header.index(n) for n in ("status", "message", "end.kind"))
    out = []
    for row in rows[1:]:
        row = list(row)
        if not names:
            row[0] = ""
        if row[status] == "error":
            row[message] = ""
            if row[kind] == "break":
                row = row[:status + 1]
        out.append(row)
    return out


def check_round_trips(brisalven, house, name, directory, rows):
    first = run(brisalven, f"--rooms={house}")
    expected = records(first.stdout.decode())
    jsonl = os.path.join(directory, "out.jsonl")
    out_csv = os.path.join(directory, "out.csv")
    with open(out_csv, "wb") as f:
        f.write(first.stdout)
    with open(jsonl, "wb") as f:
        f.write(run(brisalven, f"--rooms={house}", "--output=json").stdout)
    sources = {"--rooms CSV": (out_csv, True), "--rooms JSON Lines": (jsonl, True)}
    # The single runs of the rooms a pipe answers as the file does: one whose cell the entry
    # refuses asks again there, and the lines after it answer other questions.
    typed_rows = [r for r in rows if "3 ft" not in r.values()]
    single_csv, single_json = single_runs(brisalven, typed_rows, directory)
    sources["a single run's CSV"] = (single_csv, False)
    sources["a single run's JSON"] = (single_json, False)
    typed_house = os.path.join(directory, "typed.csv")
    with open(typed_house, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=["room", *ENTRIES], lineterminator="\r\n")
        writer.writeheader()
        writer.writerows({k: r.get(k, "") for k in ["room", *ENTRIES]} for r in typed_rows)
    typed_first = run(brisalven, f"--rooms={typed_house}")
    for source, (path, named) in sources.items():
        again = run(brisalven, f"--rooms={path}")
        want = expected if named else records(typed_first.stdout.decode())
        status = first.returncode if named else typed_first.returncode
        check(again.returncode == status,
              f"{name}, {source}: status {again.returncode}, expected {status}")
        got = records(again.stdout.decode())
        check(got[0] == want[0], f"{name}, {source}: the header")
        got_rows, want_rows = comparable(got, named), comparable(want, named)
        check(len(got_rows) == len(want_rows),
              f"{name}, {source}: {len(got_rows)} records, expected {len(want_rows)}")
        for number, (a, b) in enumerate(zip(got_rows, want_rows), 1):
            if not check(a == b, f"{name}, {source}, record {number}:\n{a}\n{b}"):
                break
        check(got[-1] == want[-1], f"{name}, {source}: the house row\n{got[-1]}")

    # Its own output, by the same name: cmp says the same bytes. A house whose rooms failed
    # reads its own output again first: the messages then name out.csv's places, and the
    # column of a place after a message moves with the message's length, until it stands.
    fixed = os.path.join(directory, "fixed")
    os.makedirs(fixed, exist_ok=True)
    text = first.stdout
    for _ in range(5):
        with open(os.path.join(fixed, "out.csv"), "wb") as f:
            f.write(text)
        again = run(brisalven, "--rooms=out.csv", cwd=fixed)
        with open(os.path.join(fixed, "again.csv"), "wb") as f:
            f.write(again.stdout)
        same = filecmp.cmp(os.path.join(fixed, "out.csv"), os.path.join(fixed, "again.csv"),
                           shallow=False)
        if same:
            break
        text = again.stdout
    check(same, f"{name}: --rooms=out.csv of its own output is not out.csv")
    print(f"{name}: {len(expected) - 2} rooms, {len(sources)} sources read back")
    return out_csv, jsonl


def cell_change(text, room, column, value):
    rows = records(text)
    index = rows[0].index(column)
    for row in rows:
        if row[0] == room:
            row[index] = value
    out = io.StringIO(newline="")
    csv.writer(out, lineterminator="\r\n").writerows(rows)
    return out.getvalue()


def check_check(brisalven, out_csv, jsonl, directory, label):
    for path in (out_csv, jsonl):
        untouched = run(brisalven, f"--rooms={path}", "--check")
        check(untouched.returncode == 0,
              f"{label}: --check of untouched {os.path.basename(path)}: status "
              f"{untouched.returncode}\n{untouched.stderr.decode()}")
        check(b"differs" not in untouched.stderr, f"{label}: untouched told as differing")
    with open(out_csv, encoding="utf-8", newline="") as f:
        text = f.read()
    rows = records(text)
    status = rows[0].index("status")
    done = [r for r in rows[1:-1] if r[status] == "done"]
    room = done[len(done) // 2][0]
    held = done[len(done) // 2][rows[0].index("wallGain.Inside")]
    changed = os.path.join(directory, "changed.csv")
    with open(changed, "w", encoding="utf-8", newline="") as f:
        f.write(cell_change(text, room, "wallGain.Inside", "420.5"))
    result = run(brisalven, f"--rooms={changed}", "--check")
    told = result.stderr.decode().splitlines()
    differs = [line for line in told if " holds " in line]
    check(result.returncode == 1, f"{label}: --check of a changed CSV: status {result.returncode}")
    check(len(differs) == 1 and differs[0].endswith(
        f"\"{room}\": wallGain.Inside holds 420.5, computes {held}"),
          f"{label}: --check of a changed CSV told {differs}")
    out = records(result.stdout.decode())
    marked = [r for r in out[1:] if r[status] == "differs"]
    check([r[0] for r in marked] == [room], f"{label}: the records marked differs: {marked}")
    check(marked and marked[0][status + 1] == "differs from the file: wallGain.Inside",
          f"{label}: the message of the record that differs")

    with open(jsonl, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for at, line in enumerate(lines):
        document = json.loads(line)
        if document["status"] == "done" and document["worksheet"]["doorGain"] != 0:
            document["worksheet"]["doorGain"] += 1
            lines[at] = json.dumps(document, ensure_ascii=False)
            break
    edited = os.path.join(directory, "changed.jsonl")
    with open(edited, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    result = run(brisalven, f"--rooms={edited}", "--check", "--output=json")
    differs = [line for line in result.stderr.decode().splitlines() if " holds " in line]
    check(result.returncode == 1, f"{label}: --check of a changed JSON: status {result.returncode}")
    check(len(differs) == 1 and f"{edited}:{at + 1}: " in differs[0] and "doorGain holds" in
          differs[0], f"{label}: --check of a changed JSON told {differs}")
    statuses = [json.loads(line)["status"] for line in result.stdout.decode().splitlines()]
    check(statuses.count("differs") == 1, f"{label}: {statuses.count('differs')} marked differs")
    check_schema(result.stdout, f"{label}: --check's JSON Lines")


def check_schema(output, label):
    """Every line valid by docs/rooms.schema.json (the worksheets are rooms_outputs.py's)."""
    with open(os.path.join(DOCS, "rooms.schema.json")) as f:
        schema = json.load(f)
    schema["oneOf"][0]["properties"]["worksheet"] = {"type": "object"}
    validator = jsonschema.Draft202012Validator(schema)
    for number, line in enumerate(output.decode().splitlines(), 1):
        try:
            validator.validate(json.loads(line))
        except jsonschema.ValidationError as error:
            check(False, f"{label}, line {number}: {error.message}")
            return


def check_printed_digits(brisalven, directory):
    """8.52 is printed 8.520001, the 7 digits of the program's own print, which the number
    entry reads as the next number up: from the CSV, which holds the printed answer, the room
    computes its last digit otherwise, and --check says so; JSON keeps the answer as typed."""
    house = os.path.join(directory, "glass.csv")
    with open(house, "w", encoding="utf-8", newline="") as f:
        f.write("room,doubleGlassArea\r\nA,8.52\r\n")
    first = run(brisalven, f"--rooms={house}").stdout
    check(b",8.520001,0,59.64,59.64," in first, "8.52 printed as the program prints it")
    jsonl = os.path.join(directory, "glass.jsonl")
    with open(jsonl, "wb") as f:
        f.write(run(brisalven, f"--rooms={house}", "--output=json").stdout)
    check(run(brisalven, f"--rooms={jsonl}").stdout == first, "8.52 read back from JSON")
    out_csv = os.path.join(directory, "glass.out.csv")
    with open(out_csv, "wb") as f:
        f.write(first)
    checked = run(brisalven, f"--rooms={out_csv}", "--check")
    check(checked.returncode == 1 and
          b"\"A\": doubleGlassGain holds 59.64, computes 59.64001" in checked.stderr,
          f"8.52 read back from the CSV: {checked.stderr.decode()}")


def check_command_line(brisalven, house, directory):
    carried = os.path.join(directory, "carried.csv")
    with open(carried, "w", encoding="utf-8", newline="") as f:
        f.write(" room , notes,floorArea\r\nHall,\"north, cold\",100\r\n")
    result = run(brisalven, f"--rooms={carried}", "--carry=notes")
    check(result.returncode == 0, f"--carry: status {result.returncode} {result.stderr}")
    check(result.stdout.decode().splitlines()[1].startswith("Hall,\"north, cold\",300,"),
          f"--carry: {result.stdout.decode().splitlines()[1][:40]}")
    check_schema(run(brisalven, f"--rooms={carried}", "--carry=notes", "--output=json").stdout,
                 "--carry's JSON Lines")
    for arguments, message in (
            (["--check"], "brisalven: --carry and --check read the file of --rooms"),
            (["--carry=notes"], "brisalven: --carry and --check read the file of --rooms"),
            ([f"--rooms={house}", "--carry=floorArea"],
             "brisalven: --carry names extra columns; floorArea is one that Brisalven reads or "
             "writes"),
            ([f"--rooms={house}", "--carry=notes,"], "brisalven: option '--carry' has an empty name"),
            ([f"--rooms={house}", "--carry=notes"],
             f"brisalven: {house}:1: no column \"notes\" to carry")):
        result = run(brisalven, *arguments, stdin=b"")
        check(result.returncode == 2, f"{arguments}: status {result.returncode}")
        check(result.stderr.decode().splitlines()[:1] == [message],
              f"{arguments}: told {result.stderr.decode()!r}")


def check_refused_lines(brisalven, directory):
    """A saved run with a line its entry refused reads back as the run it was: the refused line
    is kept in the JSON's answers (marked) and counted in the CSV's end.refused, neither an
    answer."""
    lines = "3 ft\n3\n" + "\n" * 21
    single = run(brisalven, "--output=json", stdin=lines.encode()).stdout
    expected = run(brisalven, "--rooms=-", stdin=b"doorWidth\r\n3\r\n").stdout
    for form in ("json", "csv"):
        saved = os.path.join(directory, f"refused.{form}")
        with open(saved, "wb") as f:
            f.write(run(brisalven, f"--output={form}", stdin=lines.encode()).stdout)
        read = run(brisalven, f"--rooms={saved}")
        check(read.returncode == 0 and comparable(records(read.stdout.decode())) ==
              comparable(records(expected.decode())), f"a run with a refused line, saved as {form}: "
              f"{read.stdout.decode()} {read.stderr.decode()}")
        check(run(brisalven, f"--rooms={saved}", "--check").returncode == 0,
              f"--check of a run with a refused line, saved as {form}")
    check(b'"refused"' in single, "the refused line is not in the JSON")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--docs", required=True)
    args = parser.parse_args()
    global DOCS
    DOCS = args.docs
    brisalven = os.path.abspath(args.brisalven)
    example = os.path.join(args.docs, "house.csv")
    with tempfile.TemporaryDirectory() as directory:
        with open(example, newline="", encoding="utf-8") as f:
            house_rows = list(csv.DictReader(f))
        for name, make in (("the example house", None), ("1,000 random rooms", 1000)):
            place = os.path.join(directory, name.replace(" ", "_").replace(",", ""))
            os.makedirs(place)
            if make:
                house = os.path.join(place, "rooms.csv")
                rows = random_rooms(house, make, seed=29)
            else:
                house, rows = example, house_rows
            out_csv, jsonl = check_round_trips(brisalven, house, name, place, rows)
            check_check(brisalven, out_csv, jsonl, place, name)
        check_printed_digits(brisalven, directory)
        check_refused_lines(brisalven, directory)
        check_command_line(brisalven, example, directory)
    if failures:
        sys.exit(f"{failures} failures")
    print("every file read back")


if __name__ == "__main__":
    main()
