#!/usr/bin/env python3
"""A file of rooms is data, through every output form (csv, json, worksheet):

- hostile names and a hostile file name reach a pseudo-terminal with no control byte and no
  bidirectional override, and a file or a pipe unchanged;
- the lines inside a long quoted cell are no rows;
- a record of 65,536 bytes passes and one of 65,537 or 100,000 fails, from a file and from a
  pipe written a byte or 4 KiB at a time, the same every way;
- Latin-1, Windows-1252 and UTF-16 files: the warning, --encoding, and valid UTF-8 everywhere;
- control codes in cells fail their row;
- every column and key named once; the house total exact, the same for the file reversed;
- a read error in the middle of the batch says after how many rooms and at which line.

    rooms_as_data.py --brisalven PATH
"""

import argparse
import csv
import io
import json
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import threading
import tty

FORMATS = ("csv", "json", "worksheet")
failures = 0


def check(condition, message):
    global failures
    if not condition:
        failures += 1
        print(f"FAIL {message}")
    return condition


def run(brisalven, path, form, *options, stdin=None):
    return subprocess.run([brisalven, f"--rooms={path}", f"--output={form}", *options],
                          input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)


def at_terminal(brisalven, path, form):
    """Standard output and error a pseudo-terminal: all the bytes it was sent."""
    terminal, side = pty.openpty()
    process = subprocess.Popen([brisalven, f"--rooms={path}", f"--output={form}"],
                               stdin=subprocess.DEVNULL, stdout=side, stderr=side)
    os.close(side)
    shown = b""
    while True:
        try:
            ready, _, _ = select.select([terminal], [], [], 30)
            if not ready:
                break
            piece = os.read(terminal, 65536)
        except OSError:  # EIO: every side closed
            break
        if not piece:
            break
        shown += piece
    process.wait(timeout=30)
    os.close(terminal)
    return shown


# Whatever could act on a terminal: C0 but the line ends the terminal's own output makes, DEL,
# C1 as a byte or in UTF-8, and the bidirectional embeddings, overrides and isolates.
ACTING = re.compile(rb"[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80[\xaa-\xae]|"
                    rb"\xe2\x81[\xa6-\xa9]")
ACTING_RAW = re.compile(rb"[\x80-\x9f]")  # a C1 byte that is no part of a UTF-8 character

HOSTILE = {
    "CSI": b"a\x1b[2J\x1b[41mb",
    "OSC 0": b"\x1b]0;PWNED\x07title",
    "OSC 52": b"\x1b]52;c;cHduZWQ=\x07clip",
    "DCS": b"\x1bPq#0;2;0;0;0\x1b\\dcs",
    "raw 0x9B": b"\x9b31mraw",
    "U+009B": b"\xc2\x9b31mutf",
    "U+202E": b"abc\xe2\x80\xaedef",
}


def acts(shown):
    without_utf8 = re.sub(rb"[\xc0-\xff][\x80-\xbf]+", b"", shown)
    return ACTING.search(shown) or ACTING_RAW.search(without_utf8)


def hostile_names(brisalven, work):
    name = os.path.join(work, "rooms \x1b]2;PWNED\x07 \xe2\x80\xae.csv".encode().decode(
        "utf-8", "surrogateescape"))
    with open(name, "wb") as f:
        f.write(b"room,floorArea\r\n")
        for cell in HOSTILE.values():
            f.write(b'"' + cell + b'",10\r\n')
        f.write(b"bad \x1b[31m,x\r\n")  # a message quotes its name and the file's
    for form in FORMATS:
        shown = at_terminal(brisalven, name, form)
        found = acts(shown)
        check(not found, f"{form} at a terminal: {found and found.group()!r} reached it")
        check(b"PWNED" in shown and b"dcs" in shown, f"{form} at a terminal: the names not shown")
    # In a file or a pipe, the names are data, as they were.
    result = run(brisalven, name, "csv")
    rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"))))
    for (label, cell), row in zip(HOSTILE.items(), rows[1:]):
        expected = cell.decode("utf-8", "replace")
        check(row[0] == expected, f"csv in a file, {label}: {row[0]!r}")
    lines = result.stdout.decode("utf-8")
    result = run(brisalven, name, "json")
    for (label, cell), line in zip(HOSTILE.items(), result.stdout.decode("utf-8").splitlines()):
        room = json.loads(line)["room"]
        check(room == cell.decode("utf-8", "replace"), f"json in a file, {label}: {room!r}")
        check(not ACTING_RAW.search(re.sub(rb"[\xc0-\xff][\x80-\xbf]+", b"",
                                           line.encode())) and b"\xc2\x9b" not in line.encode(),
              f"json in a file, {label}: a C1 code not escaped")
    check(b"\x1b" not in result.stderr, "standard error holds the file name's escape")
    del lines


def ghost_rooms(brisalven, work):
    path = os.path.join(work, "ghosts.csv")
    with open(path, "w") as f:
        f.write("room,watts\nKitchen,100\n\"" + "Ghost,1000\n" * 20000 + "\",200\nBedroom,300\n")
    result = run(brisalven, path, "csv")
    rows = list(csv.DictReader(io.StringIO(result.stdout.decode())))
    check([(r["room"], r["status"]) for r in rows] ==
          [("Kitchen", "done"), ("", "error"), ("Bedroom", "done"), ("", "total")],
          f"ghosts: {[(r['room'], r['status']) for r in rows][:6]}")
    check(rows[-1]["totalBtuPerHour"] == "1364", f"ghosts: the house {rows[-1]['totalBtuPerHour']}")
    check(b"ghosts.csv:3:1: quote not closed within 65536 bytes" in result.stderr,
          f"ghosts: {result.stderr[:200]!r}")
    for form in ("json", "worksheet"):
        out = run(brisalven, path, form).stdout.decode()
        check(out.count("Ghost") == 0 and "1364" in out, f"ghosts, {form}")


def write_in_pieces(process, data, piece):
    def writer():
        for at in range(0, len(data), piece):
            process.stdin.write(data[at:at + piece])
            process.stdin.flush()
        process.stdin.close()
    thread = threading.Thread(target=writer)
    thread.start()
    return thread


def long_records(brisalven, work):
    for length, fails in ((65536, False), (65537, True), (100000, True)):
        record = b"n" * (length - 3) + b",10"
        data = b"room,floorArea\n" + b"1,2\n" * 777 + record + b"\nlast,1\n"
        path = os.path.join(work, f"long{length}.csv")
        with open(path, "wb") as f:
            f.write(data)
        for form in FORMATS:
            expected = run(brisalven, path, form).stdout.replace(path.encode(), b"FILE")
            status = b"error" if fails else b"done"
            if form == "csv":
                row = expected.split(b"\r\n")[778]
                check(row.split(b",")[4] == status, f"{length} bytes: {row[-80:]!r}")
            for piece in (1, 4096):
                process = subprocess.Popen([brisalven, "--rooms=-", f"--output={form}"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL)
                thread = write_in_pieces(process, data, piece)
                got = process.stdout.read().replace(b"standard input", b"FILE")
                thread.join()
                process.wait(timeout=60)
                check(got == expected, f"{length} bytes, {form}, a pipe in pieces of {piece}")


def encodings(brisalven, work):
    text = "room,floorArea\nB\u00fcro \u20ac,10\n"
    files = {
        "latin1": (text.replace("\u20ac", "E").encode("latin-1"), "LATIN1", "B\u00fcro E"),
        "cp1252": (text.encode("cp1252"), "CP1252", "B\u00fcro \u20ac"),
        "utf16": (text.encode("utf-16"), None, "B\u00fcro \u20ac"),  # with its mark
    }
    for label, (data, encoding, name) in files.items():
        path = os.path.join(work, f"{label}.csv")
        with open(path, "wb") as f:
            f.write(data)
        for form in FORMATS:
            if encoding:
                result = run(brisalven, path, form)
                out = result.stdout.decode("utf-8")  # valid UTF-8 everywhere
                check("\ufffd" in out, f"{label}, {form}, untold: no U+FFFD")
                check(result.stderr.count(b"not UTF-8") == 1 and
                      f"{label}.csv:2:".encode() in result.stderr and
                      b"--encoding" in result.stderr, f"{label}: the warning {result.stderr!r}")
            result = run(brisalven, path, form, *([f"--encoding={encoding}"] if encoding else []))
            out = result.stdout.decode("utf-8")
            check(name in out and result.returncode == 0 and not result.stderr,
                  f"{label}, {form}, read: {out[:40]!r} {result.stderr!r}")
    # Without its mark, UTF-16 is told what it may be, and read as told.
    path = os.path.join(work, "utf16le.csv")
    with open(path, "wb") as f:
        f.write(text.encode("utf-16-le"))
    result = run(brisalven, path, "csv")
    check(result.returncode == 2 and b"--encoding=UTF-16LE reads it" in result.stderr,
          f"UTF-16 without its mark: {result.stderr!r}")
    result = run(brisalven, path, "csv", "--encoding=UTF-16LE")
    check("B\u00fcro \u20ac" in result.stdout.decode(), f"UTF-16LE as told: {result.stderr!r}")
    result = run(brisalven, path, "csv", "--encoding=NO-SUCH")
    check(result.returncode == 2 and b"unknown encoding 'NO-SUCH'" in result.stderr,
          f"an unknown encoding: {result.returncode} {result.stderr!r}")


def control_codes(brisalven, work):
    path = os.path.join(work, "keys.csv")
    with open(path, "wb") as f:
        f.write(b"room,floorArea\nesc,12\x1b\nbackspace,5\x08\nc1,5\xc2\x85\ntab,\t7\n")
    for form in FORMATS:
        result = run(brisalven, path, form)
        for line, column, code in ((2, 5, "1B"), (3, 11, "08"), (4, 4, "85")):
            check(f"keys.csv:{line}:{column}: floorArea: ".encode() in result.stderr and
                  f"holds a control code (\\x{code})".encode() in result.stderr,
                  f"control codes, {form}, line {line}: {result.stderr!r}")
        check(result.returncode == 1, f"control codes, {form}: status {result.returncode}")
    rows = list(csv.DictReader(io.StringIO(run(brisalven, path, "csv").stdout.decode())))
    check([r["status"] for r in rows] == ["error", "error", "error", "done", "total"],
          f"control codes: {[r['status'] for r in rows]}")


def unique_names_and_exact_total(brisalven, work):
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "docs", "house.csv")) as f:
        header, living = f.readline(), f.readline()
    kitchen = "Kitchen,3,0,,0,,15,2,0,15,0,12,2,0,,10,1,150,150,2,2500\n"
    count = 100000
    path = os.path.join(work, "copies.csv")
    with open(path, "w") as f:
        f.write(header + living * count)
    rows = list(csv.DictReader(io.StringIO(run(brisalven, path, "csv").stdout.decode())))
    # 13873 * 10^5, rounded once to 24 bits.
    exact = 13873 * count
    drop = max(0, exact.bit_length() - 24)
    significand, rest = exact >> drop, exact & ((1 << drop) - 1)
    half = 1 << (drop - 1)
    if rest > half or (rest == half and significand & 1):
        significand += 1
    # Shown as the program shows it: seven digits.
    check(rows[-1]["totalBtuPerHour"] == format(significand << drop, ".7g") and
          float(rows[-1]["tonnage"]) == float(format((significand << drop) / 12000, ".7g")),
          f"10^5 copies: {rows[-1]['totalBtuPerHour']}, exact {exact}")
    # Another order, the same house.
    lines = [living, kitchen, "Odd,0.1,0,,0,,0,,0,0,0,0,,0,,0,,0,0,1,3\n"] * 3000
    forward, backward = os.path.join(work, "forward.csv"), os.path.join(work, "backward.csv")
    with open(forward, "w") as f:
        f.write(header + "".join(lines))
    with open(backward, "w") as f:
        f.write(header + "".join(reversed(lines)))
    for form in ("csv", "json", "worksheet"):
        ends = [run(brisalven, p, form).stdout.decode().rstrip("\r\n").split("\n")[-1]
                for p in (forward, backward)]
        check(ends[0] == ends[1], f"reversed, {form}: {ends}")
    # Every JSON key once in its object.
    def unique(pairs):
        keys = [k for k, _ in pairs]
        check(len(keys) == len(set(keys)), f"json keys named twice: {keys}")
        return dict(pairs)
    for line in run(brisalven, forward, "json").stdout.decode().splitlines()[:3]:
        json.loads(line, object_pairs_hook=unique)


def read_error(brisalven, work):
    """A pseudo-terminal's master side reads EIO once the other side is closed: a disk's error
    in the middle of a batch, as the reader meets it."""
    master, side = pty.openpty()
    tty.setraw(side)
    os.write(side, b"room,floorArea\nA,1\nB,2\n")
    process = subprocess.Popen([brisalven, "--rooms=-"], stdin=master, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    os.close(master)
    import time
    time.sleep(0.5)
    os.close(side)
    out, err = process.communicate(timeout=30)
    check(process.returncode == 2, f"a read error: status {process.returncode}")
    check(b"cannot read standard input: Input/output error, after 2 rooms, to line 3; "
          b"no house row" in err, f"a read error: {err!r}")
    check(out.count(b"\r\n") == 3 and b",total," not in out, f"a read error: {out!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        for test in (hostile_names, ghost_rooms, long_records, encodings, control_codes,
                     unique_names_and_exact_total, read_error):
            before = failures
            test(args.brisalven, work)
            print(("ok " if failures == before else "FAILED ") + test.__name__)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
