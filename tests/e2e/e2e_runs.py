"""The dialogue on the terminal: whole runs, the title, editing, keys and escape
sequences, breaks, overflow, typed-ahead and pasted keys."""

import os
import random
import signal
import tempfile
import time

from e2e_support import (
    ARGS, BLACK, WHOLE_RUN_ANSWERS, YELLOW, answer_all, check, check_break, check_handed_back,
    check_title_box, first_question_row, row_of, start, text_host_final_screen)


def check_yellow_on_black(pane, row):
    cells = pane.cells()[row - 1]
    for column, cell in enumerate(cells):
        if cell.char != " ":
            check(cell.fg == YELLOW and cell.bg == BLACK,
                  f"row {row} column {column + 1}: {cell}", pane)


def case_title_and_questions():
    with start([ARGS.brisalven], name="title") as pane:
        pane.wait_for_key_wait()
        check_title_box(pane)
        question = row_of(pane, "WIDTH IN FT. OF DOORS")
        check_yellow_on_black(pane, question)
        check(pane.text()[question - 1].endswith("UNCOOLED ROOM?"), "no prompt", pane)
        check(pane.cursor() == (question, len(pane.text()[question - 1]) + 2),
              f"cursor at {pane.cursor()}", pane)
        check_break(pane)


def whole_run(rows):
    with start([ARGS.brisalven], rows=rows, name=f"run{rows}") as pane:
        answer_all(pane, WHOLE_RUN_ANSWERS)
        check_handed_back(pane, 0)
        text = pane.text()
        last = max(i for i, row in enumerate(text) if row) + 1
        expected = text_host_final_screen(WHOLE_RUN_ANSWERS)
        check(text[:last] == expected[-last:], "final screen differs from the model's rows:\n"
              + "\n".join(expected[-last:]), pane)
        tonnage = row_of(pane, "TONNAGE SIZE =")
        check(row_of(pane, "TOTAL B.T.U. PER HOUR ARE") == tonnage - 3, "result rows apart", pane)
        check(text[tonnage] == "", "no empty row after the results", pane)
        check(pane.cursor() == (tonnage + 2, 1), f"cursor at {pane.cursor()}", pane)
        check_yellow_on_black(pane, tonnage)


def case_whole_run():
    whole_run(25)


def case_whole_run_24_rows():
    whole_run(24)


def case_whole_run_small_terminals():
    # Rows the terminal never showed are written after the run, above the prompt: the results
    # stand there however few rows it has.
    for rows in (21, 12):
        whole_run(rows)


def case_editing():
    with start([ARGS.brisalven], name="edit") as pane:
        prompt = first_question_row(pane)
        question = pane.text()[prompt - 1]
        origin = len(question) + 2  # the column behind "? "

        def expect(entry, column, what):
            line = (question + " " + entry).rstrip()
            cursor = (prompt, origin + column - 3)
            pane.wait_for(lambda: pane.text()[prompt - 1] == line and pane.cursor() == cursor,
                          f"{line!r} with the cursor at {cursor} after {what}", timeout=10)
            pane.wait_for_key_wait()

        pane.type("123")
        expect("123", 6, "typing")
        pane.send("Left", "Left")
        expect("123", 4, "two lefts")
        pane.type("9")
        expect("193", 5, "overwriting")
        before_insert = len(pane.output_bytes())
        pane.send("IC")
        pane.type("8")
        expect("1983", 6, "inserting")
        check(b"\x1b[2 q" in pane.output_bytes()[before_insert:], "no insert cursor shape sent")
        pane.send("DC")
        expect("198", 6, "Del")
        pane.send("BSpace")
        expect("19", 5, "Backspace")
        bells = pane.output_bytes().count(b"\x07")
        before_refusal = len(pane.output_bytes())
        pane.send("Home")
        expect("19", 5, "Home")
        pane.wait_for(lambda: pane.output_bytes().count(b"\x07") >= bells + 2, "the refusal beep")
        time.sleep(0.2)
        check(pane.output_bytes()[before_refusal:] == b"\x07\x07",
              f"a refusal wrote {pane.output_bytes()[before_refusal:]!r}")
        pane.send("Left", "Left", "End")
        expect("19", 5, "End")
        pane.send("Escape")
        expect("", 3, "Esc")
        pane.type("7")
        pane.send("Enter")
        pane.wait_for_key_wait()
        check(pane.text()[prompt - 1] == question + " 7", "entered line", pane)
        check(pane.cursor()[0] > prompt, "no next question", pane)
        check_break(pane)


# Keys through tmux, and the line they leave: the same under every TERM, whether its terminfo
# entry names their sequences or not.
SEQUENCE_SCRIPTS = [
    ([["-l", "1"], ["C-End"], ["-l", "9"]], "19"),
    ([["-l", "1"], ["IC"], ["Left"], ["-l", "9"]], "9"),
    ([["-l", "123"], ["Left"], ["Left"], ["C-End"], ["-l", "9"], ["IC"], ["Left"], ["-l", "8"],
      ["DC"], ["End"], ["-l", "4"], ["C-Left"], ["Home"], ["-l", "5"]], "1845"),
]


def case_sequences_under_other_terms():
    for term in ("xterm-256color", "screen-256color", "vt100", "linux"):
        with start([ARGS.brisalven], env={"TERM": term}, name="sequences") as pane:
            prompt = first_question_row(pane)
            question = pane.text()[prompt - 1]
            for script, line in SEQUENCE_SCRIPTS:
                pane.send("Escape")
                pane.wait_for(lambda: pane.text()[prompt - 1] == question, f"TERM={term}: Esc")
                time.sleep(0.1)  # longer than the Esc delay: not Alt with the next key
                for keys in script:
                    pane.send(*keys)
                    time.sleep(0.05)
                pane.wait_for(lambda: pane.text()[prompt - 1] == f"{question} {line}",
                              f"TERM={term}: the line {line!r} after {script}", timeout=10)
            pane.wait_for_key_wait()
            # Sequences no key of the PC has, or of a key the editor refuses: one beep each, and
            # nothing of them in the line.
            for sequence in (b"\x1b[200~", b"\x1b[1;7Q", b"\x1b[15~", b"\x1bO5D"):
                bells = pane.output_bytes().count(b"\x07")
                pane.send_hex(sequence)
                pane.wait_for(lambda: pane.output_bytes().count(b"\x07") >= bells + 2,
                              f"TERM={term}: the beep for {sequence!r}")
                pane.wait_for_key_wait()
                time.sleep(0.3)
                check(pane.output_bytes().count(b"\x07") == bells + 2,
                      f"TERM={term}: {sequence!r} beeped more than once", pane)
                check(pane.text()[prompt - 1] == f"{question} {SEQUENCE_SCRIPTS[-1][1]}",
                      f"TERM={term}: {sequence!r} changed the line", pane)
            # Esc alone still erases at once.
            pane.send("Escape")
            pane.wait_for(lambda: pane.text()[prompt - 1] == question, f"TERM={term}: Esc")
            check_break(pane)


def case_slow_escape_sequence():
    # Over a slow link an arrow's bytes come apart; ESCDELAY gives them the time.
    with start([ARGS.brisalven], env={"ESCDELAY": "300"}, name="escdelay") as pane:
        prompt = first_question_row(pane)
        question = pane.text()[prompt - 1]
        pane.type("12")
        pane.wait_for_key_wait()
        for byte in b"\x1b[D":
            pane.send_hex(bytes([byte]))
            time.sleep(0.06)
        pane.type("9")
        pane.wait_for(lambda: pane.text()[prompt - 1] == question + " 19", "the line", timeout=10)
        check_break(pane)


def break_at_first_question(rows):
    with start([ARGS.brisalven], rows=rows, name=f"break{rows}") as pane:
        prompt = first_question_row(pane)
        check_break(pane)
        text = pane.text()
        check(text[prompt - 1].endswith("ROOM?"), f"prompt row {text[prompt - 1]!r}", pane)
        check(text[prompt] == "*Break*", "no *Break* below the prompt", pane)
        check(pane.cursor() == (prompt + 2, 1), f"cursor at {pane.cursor()}", pane)
        check_title_box(pane) if rows >= 25 else None


def case_break():
    break_at_first_question(25)


def case_break_24_rows():
    break_at_first_question(24)


def case_break_signal_from_outside():
    with start([ARGS.brisalven], name="sigint") as pane:
        pane.wait_for_key_wait()
        pane.type("12")
        pane.wait_for(lambda: "ROOM? 12" in "".join(pane.text()), "the echo")
        pane.wait_for_key_wait()
        os.kill(pane.program_pid(), signal.SIGINT)
        check_handed_back(pane, 3)
        check(row_of(pane, "*Break*") == row_of(pane, "ROOM? 12") + 1, "*Break* not below the entry",
              pane)


# After the run, what a shell would read next, and what it would run.
THEN_SHELL = r"""#!/bin/sh
trap : INT
"$1"
echo $? > "$2/run-status"
stty -icanon min 0 time 5
dd bs=65536 count=1 2>/dev/null > "$2/leftover"
stty icanon
tr '\r' '\n' < "$2/leftover" | sh
: > "$2/done"
"""


def case_typeahead_dropped_after_break():
    folder = tempfile.mkdtemp(prefix="brisalven-typeahead-")
    script = os.path.join(folder, "then_shell.sh")
    with open(script, "w") as f:
        f.write(THEN_SHELL)
    somefile = os.path.join(folder, "SOMEFILE")
    with start(["sh", script, ARGS.brisalven, folder], name="typeahead") as pane:
        pane.wait_for_key_wait()
        # A paste, and Ctrl+C pressed while the characters past the 255th are refused: the rest
        # in one write, so that it is still waiting when the break is taken.
        pane.send_hex(b"x" * 300)
        pane.wait_for(lambda: "".join(pane.text()).count("x") == 255, "a full line")
        rest = b"x" * 300 + b"\x03\r" + f"touch {somefile}".encode() + b"\r"
        pane.tmux("send-keys", "-H", *[f"{b:02x}" for b in rest])
        pane.wait_for(lambda: os.path.exists(os.path.join(folder, "done")), "the shell's turn")
        with open(os.path.join(folder, "run-status")) as f:
            check(f.read().strip() == "3", "exit status", pane)
        check(row_of(pane, "*Break*") > 0, "no *Break*", pane)
        with open(os.path.join(folder, "leftover"), "rb") as f:
            leftover = f.read()
        check(leftover == b"", f"the shell got {len(leftover)} bytes: {leftover[-40:]!r}", pane)
        check(not os.path.exists(somefile), "the shell ran the rest of the paste", pane)


def case_overflow():
    with start([ARGS.brisalven], name="overflow") as pane:
        prompt = first_question_row(pane)
        pane.type("1E37")
        pane.send("Enter")
        check_handed_back(pane, 3)
        text = pane.text()
        check(text[prompt - 1].endswith("ROOM? 1E37"), "entry row", pane)
        check(text[prompt] == "", "no empty row below the entry", pane)
        check(text[prompt + 1].startswith("Overflow at address "), "no Overflow message", pane)
        check(text[prompt + 2] == "", "no empty row below the message", pane)
        check(pane.cursor() == (prompt + 4, 1), f"cursor at {pane.cursor()}", pane)


def case_padded_terminal():
    # vt100's capabilities carry padding ("$<5>"), a delay and nothing to show.
    with start([ARGS.brisalven], env={"TERM": "vt100"}, name="vt100") as pane:
        prompt = first_question_row(pane)
        pane.type("12")
        pane.wait_for(lambda: "ROOM? 12" in "".join(pane.text()), "the echo")
        pane.wait_for_key_wait()
        check_break(pane)
        text = pane.text()
        check(not any("$<" in row for row in text), "padding shown on the screen", pane)
        check(b"$<" not in pane.output_bytes(), "padding written to the terminal")
        check(text[prompt - 1].endswith("ROOM? 12") and text[prompt] == "*Break*",
              "the last screen", pane)
        check(pane.cursor() == (prompt + 2, 1), f"cursor at {pane.cursor()}", pane)


def case_key_storm():
    rng = random.Random(20261222)
    # Mostly what the editor takes without a beep; a refusal costs its beep's time (55 ms).
    taken = [b"\x1b[D", b"\x1b[C", b"\x1b[2~", b"\x1b[3~", b"\x1b[F", b"\x1bOD", b"\x1bOC",
             b"\x7f", b"\x08", b"\r", b"\xc3\xa9", b"\xc2\xbd", b"Z", b"\t"]
    refused = [b"\x1b[H", b"\x1b[A", b"\x1b[B", b"\x1bOP", b"\x1b[15~", b"\x1b[5~", b"\x1b[1;5D",
               b"\x1ba", b"\x02", b"\x0b", b"\xe2\x82\xac", b"\x1b[", b"\x1b[1;", b"\x1bO",
               b"\x1b"]
    data = bytearray()
    for _ in range(10000):
        pick = rng.random()
        if pick < 0.75:
            data += bytes([rng.choice(b"0123456789.E+-DdeE, ")])
        elif pick < 0.994:
            data += rng.choice(taken)
        elif pick < 0.998:
            data += rng.choice(refused)
        else:
            # Stray bytes, none of which is a signal key (Ctrl+C, Ctrl+Z, Ctrl+\).
            data += bytes(b for b in (rng.randrange(256) for _ in range(3)) if b not in (3, 26, 28))
    with start([ARGS.brisalven], name="storm") as pane:
        pane.wait_for_key_wait()
        pane.send_hex(bytes(data))
        if pane.status() is None:
            pane.send("C-c")
        status = pane.wait_for_end(timeout=120)
        check(status in (0, 3), f"exit status {status}", pane)
        check(pane.stty("before") == pane.stty("after"), "termios modes not restored")
        check(pane.modes() == pane.modes_before, f"modes {pane.modes()}", pane)


def case_paste_past_the_limit():
    # A paste is one burst: the keys past the 255th are refused with one beep (two tones, two
    # bells) that nothing waits for, where each would otherwise cost the beep's 110 ms. The
    # Enter behind them is taken at once; so is Ctrl+C behind a second paste.
    with start([ARGS.brisalven], name="paste") as pane:
        prompt = first_question_row(pane)
        bells = pane.output_bytes().count(b"\x07")
        pane.type("0" * 1200)
        pane.send("Enter")
        pane.wait_for(lambda: any(row.endswith("FACING N.E.?") for row in pane.text()),
                      "the next question")
        pane.wait_for_key_wait()
        pane.wait_for(lambda: pane.output_bytes().count(b"\x07") >= bells + 2, "the refusal beep")
        text = pane.text()
        check("ROOM? 0" in text[prompt - 1], "the entry's first row", pane)
        check(sum(row.count("0") for row in text) == 255, "not 255 characters taken", pane)
        pane.type("x" * 600)
        check_break(pane)
        check("*Break*" in pane.text(), "no *Break*", pane)
        check(pane.output_bytes().count(b"\x07") <= bells + 4, "more than one beep a paste")
