#!/usr/bin/env python3
"""The outputs of many random piped runs, checked against each other and the JSON Schema.

    worksheet_outputs.py --brisalven PATH --schema PATH [--runs N] [--seed N]

Each answer script is run with every --output: the transcript named is the plain transcript,
byte for byte; the JSON document is valid by the schema, its numbers are the transcript's result
lines and the CSV row's fields, and its answers are the lines typed, each refused one marked and
told on standard error; the worksheet keeps to 80 columns and ends as the run did; the HTML
report is well-formed (read by a strict XML parser), loads nothing, and holds the JSON's results
and answers. A fixture with a refused line checks --strict.
"""

import argparse
import csv
import io
import json
import random
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import jsonschema

SHADED = 7  # the window facings with a shading menu come first
WALLS = 3

ARGS = None


def answer(rng):
    """One answer line: mostly plain numbers, some in the other forms of number entry."""
    kind = rng.random()
    if kind < 0.25:
        return ""
    if kind < 0.55:
        return str(rng.randint(0, 400))
    if kind < 0.65:
        return str(-rng.randint(1, 50))
    if kind < 0.75:
        return rng.choice([".5", "2.25", "-.75", "1.5E2", "12.5", "0.0001", "3e-3", "7D1"])
    if kind < 0.82:
        return rng.choice(["&H10", "&O17", " 12 ", "+4", "1 000"])
    if kind < 0.86:
        return rng.choice(["1E37", "9E37", "1.7E38", "-1E38", "5E36", "3E35"])
    return str(rng.randint(1, 99) / 8)


def menu_answer(rng, offered):
    return rng.choice([str(c) for c in range(1, offered + 1)] * 3 + ["0", "4", "1.5", "-1", ""])


def is_zero(text):
    """Whether the program reads the line as 0 (a menu follows only a non-zero answer)."""
    digits = text.replace(" ", "")
    if digits.startswith("&"):
        return int(digits[2:], 16 if digits[1] == "H" else 8) == 0
    return digits == "" or float(digits.replace("D", "E")) == 0.0


def script(rng):
    """The lines of one run: 22 questions with their menus, sometimes cut short (a break),
    sometimes with a line the entry refuses first."""
    lines = []
    for question in range(22):
        line = answer(rng)
        if rng.random() < 0.02:
            lines.append(rng.choice(["12x", "1,2", "1E39"]))  # ?Redo from start, then again
        lines.append(line)
        menu = 3 if 1 <= question <= SHADED else 2 if 11 <= question < 11 + WALLS else 0
        if menu and not is_zero(line):
            lines.append(menu_answer(rng, menu))
    if rng.random() < 0.15:
        lines = lines[:rng.randint(0, len(lines) - 1)]
    return lines


def run(lines, *options):
    result = subprocess.run([ARGS.brisalven, *options], input="".join(l + "\n" for l in lines).encode(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return result.returncode, result.stdout, result.stderr


def flat(document, prefix=""):
    """The JSON document's numbers by their dotted keys, as the CSV names them."""
    for key, value in document.items():
        if key in ("answers", "end"):
            continue
        if isinstance(value, dict):
            yield from flat(value, prefix + key + ".")
        else:
            yield prefix + key, value


def machine_form(printed):
    """A number as the screen prints it, in JSON's form: no sign blank, 0 before the point."""
    text = printed.strip()
    sign = "-" if text.startswith("-") else ""
    text = text.lstrip("-")
    if text.startswith("."):
        text = "0" + text
    return sign + text.replace("E", "e")


def result_line(transcript, label):
    for row in transcript.splitlines():
        if row.startswith(label):
            return machine_form(row[len(label):])
    return None


def check(condition, message, lines):
    if not condition:
        raise AssertionError(f"{message}\nanswers: {lines!r}")


def check_run(lines, validator):
    status, plain, _ = run(lines)
    named_status, named, _ = run(lines, "--output=transcript")
    check(named == plain and named_status == status, "--output=transcript differs from the plain run", lines)

    json_status, json_bytes, json_err = run(lines, "--output=json")
    check(json_status == status, f"--output=json: status {json_status}, expected {status}", lines)
    # Numbers as their text: the digits must be exactly the printed ones.
    document = json.loads(json_bytes, parse_float=str, parse_int=str)
    validator.validate(json.loads(json_bytes))
    check(int(document["end"]["status"]) == status, "end.status is not the exit status", lines)

    transcript = plain.decode()
    kind = document["end"]["kind"]
    last_row = transcript.rstrip("\n").splitlines()[-1]
    if kind == "done":
        check(result_line(transcript, "TOTAL B.T.U. PER HOUR ARE ") == document["totalBtuPerHour"],
              "the total differs from the transcript's", lines)
        check(result_line(transcript, "TONNAGE SIZE =") == document["tonnage"],
              "the tonnage differs from the transcript's", lines)
    else:
        check(last_row == document["end"]["message"], f"the end message is not {last_row!r}", lines)
        check(document["tonnage"] == "0" and document["kilowatts"] == "0",
              "an unfinished run has a tonnage", lines)
    # Every line the run took is among the answers, the refused ones marked.
    typed = [a["typed"] for a in document["answers"]]
    check(typed == lines[:len(typed)], f"the answers typed are {typed!r}", lines)
    # An error ends the run before its later answers are read; nothing else does.
    check(kind == "error" or len(typed) == len(lines), "answers were lost", lines)
    refused = [i + 1 for i, a in enumerate(document["answers"]) if "refused" in a]
    check(len(refused) == transcript.count("?Redo from start"), "a refused line is not marked", lines)
    told = [f'brisalven: input line {n}: "{lines[n - 1]}"' for n in refused]
    check([l[:len(t)] for l, t in zip(json_err.decode().splitlines(), told)] == told
          and json_err.count(b"\n") == len(told), f"standard error: {json_err!r}", lines)

    csv_status, csv_bytes, _ = run(lines, "--output=csv")
    check(csv_status == status, "--output=csv: another status", lines)
    check(csv_bytes.endswith(b"\r\n") and csv_bytes.count(b"\r\n") == 2, "CSV lines not ended by CR LF", lines)
    header, row = list(csv.reader(io.StringIO(csv_bytes.decode(), newline="")))
    numbers = dict(flat(document))
    check(header[:len(numbers)] == list(numbers), "the CSV header is not the JSON's keys", lines)
    # The count of refused lines only in the files of runs that refused one.
    count = ["end.refused"] if refused else []
    check(header[len(numbers):] == ["end.status", "end.kind", "end.message"] + count,
          "the CSV's end columns", lines)
    check(row[:len(numbers)] == list(numbers.values()), "a CSV field differs from the JSON's", lines)
    message = document["end"]["message"]
    check(row[len(numbers):] == [document["end"]["status"], kind, message or ""] + [str(len(refused))] * len(count),
          "the CSV's end", lines)

    sheet_status, sheet, _ = run(lines, "--output=worksheet")
    check(sheet_status == status, "--output=worksheet: another status", lines)
    sheet_lines = sheet.decode().splitlines()
    check(all(len(l) <= 80 for l in sheet_lines), "a worksheet line is wider than 80 columns", lines)
    check(sum(l.startswith("      refused (") for l in sheet_lines) == len(refused),
          "the worksheet's refused lines", lines)
    check(sheet_lines[-1 if kind == "done" else -2].startswith(f"End: {kind}, status {status}"),
          "the worksheet's end line", lines)
    check_report(lines, status, document)
    return kind


# A room whose door width was typed with its unit: refused, and every later line then answers
# the question after the one it was meant for (the blank line at the end answers the last).
ROOM = ["3", "0", "20", "2"] + ["0"] * 8 + ["12", "1", "0", "0", "0", "0", "0", "150", "0", "150", "2", "500", ""]
WITH_UNIT = ["3 ft"] + ROOM[1:]


def check_refused_lines(validator):
    """The refused line kept in the JSON and told on standard error; --strict stops at it."""
    status, out, err = run(WITH_UNIT, "--output=json")
    document = json.loads(out)
    validator.validate(document)
    check(status == 0 and err == b'brisalven: input line 1: "3 ft" is not one number; the question is asked again\n',
          f"status {status}, standard error {err!r}", WITH_UNIT)
    check(document["answers"][0] == {"key": "doorWidth", "prompt": "", "typed": "3 ft", "refused": "not one number"},
          f"the first answer is {document['answers'][0]!r}", WITH_UNIT)
    check(document["totalBtuPerHour"] != json.loads(run(ROOM, "--output=json")[1])["totalBtuPerHour"],
          "the fixture shows no fault", WITH_UNIT)

    status, out, err = run(WITH_UNIT, "--strict", "--output=json")
    document = json.loads(out)
    validator.validate(document)
    check(status == 5 and err == b'brisalven: input line 1: "3 ft" is not one number; --strict ends the run\n',
          f"--strict: status {status}, standard error {err!r}", WITH_UNIT)
    check(document["end"] == {"status": 5, "kind": "refused", "message": 'input line 1: "3 ft" is not one number'}
          and len(document["answers"]) == 1, f"--strict: {document['end']!r}", WITH_UNIT)
    status, out, _ = run(WITH_UNIT, "--strict")
    check(status == 5 and out.decode().rstrip("\n").endswith("?Redo from start"), "--strict's transcript", WITH_UNIT)

    overflow = ["12", "1E39"]
    status, _, err = run(overflow, "--strict", "--output=csv")
    check(status == 5 and err == b'brisalven: input line 2: "1E39" overflows; --strict ends the run\n',
          f"--strict at an overflow: {err!r}", overflow)
    # Answers that stand as they were typed run as without it.
    check(run(ROOM, "--strict") == run(ROOM), "--strict changes a run without a refused line", ROOM)
    check(run([], "--strict", "--rooms=-")[0] == 2, "--strict with --rooms", [])


LINK_BASE = "https://example.test/brisalven/"


def check_report(lines, status, document):
    html_status, html, _ = run(lines, "--output=html", "--link-base=" + LINK_BASE)
    check(html_status == status, "--output=html: another status", lines)
    check(html.startswith(b"<!DOCTYPE html>\n"), "the report is no HTML document", lines)
    root = ElementTree.fromstring(html.decode().split("\n", 1)[1])
    elements = list(root.iter())
    check(not any(e.tag in ("script", "img", "iframe", "object", "embed", "link") for e in elements),
          "the report has an element that runs or loads", lines)
    check(not any("src" in e.attrib for e in elements), "the report loads a file", lines)
    links = [e.attrib["href"] for e in elements if "href" in e.attrib]
    check(all(l.startswith("#") or l.startswith(LINK_BASE + "#lines=") for l in links),
          f"a link leaves the document: {links!r}", lines)
    text = lambda e: "".join(e.itertext())
    results = [e for e in elements if e.attrib.get("class") == "results"]
    if document["end"]["kind"] == "done":
        shown = [line.split(" ")[-1] for line in "\n".join(results[0].itertext()).split("\n")]
        check([machine_form(n) for n in shown] ==
              [document["totalBtuPerHour"], document["tonnage"], document["kilowatts"]],
              f"the report's results are {shown!r}", lines)
    else:
        check(not results, "an unfinished run shows results", lines)
    sheet = next(e for e in elements if e.tag == "table" and e.attrib.get("class") == "worksheet")
    read = [text(row.findall("td")[2]) for row in sheet.iter("tr")
            if len(row.findall("td")) == 5 and text(row.findall("td")[2])]
    check([machine_form(n) for n in read] == [a["value"] for a in document["answers"] if "refused" not in a],
          "the report's answers read differ from the JSON's", lines)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--schema", required=True)
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--seed", type=int, default=20261226)
    ARGS = parser.parse_args()
    with open(ARGS.schema) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    check_refused_lines(validator)
    rng = random.Random(ARGS.seed)
    kinds = {"done": 0, "break": 0, "error": 0}
    fixed = [[""] * 22, ["3", "10", "1"] + [""] * 20, ["1E37"], ["3"]]
    for lines in fixed + [script(rng) for _ in range(ARGS.runs)]:
        kinds[check_run(lines, validator)] += 1
    print(f"{ARGS.runs + len(fixed)} runs: {kinds}")
    # Every end shows up in the sample, or the checks above missed one.
    if min(kinds.values()) == 0:
        sys.exit(f"some end never came up: {kinds}")


if __name__ == "__main__":
    main()
