#!/usr/bin/env python3
"""End-to-end tests of the terminal host: the built programs in a pseudo-terminal of tmux.

    terminal_e2e.py CASE --brisalven PATH --probe PATH

Each case starts its own tmux server, runs the program, types through tmux, reads the screen back
with capture-pane (colours included) and checks that the terminal's modes are handed back.
"""

import argparse
import array
import fcntl
import os
import random
import re
import select
import shlex
import signal
import struct
import subprocess
import sys
import termios
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_pane import Pane  # noqa: E402

# Curses colour indexes of the PC colours the program shows.
WHITE, YELLOW, RED, BLACK = 15, 11, 1, 0

# Answers for a whole run: every prompt gets the next one, menus included (NE, SE, the north and
# the other outside walls are not zero, so four menus follow them).
WHOLE_RUN_ANSWERS = ["3", "10", "2", "0", "5", "1", "0", "0", "0", "0", "4", "10", "0", "12", "1",
                     "20", "2", "0", "0", "0", "100", "0", "0", "150", "2", "500"]

ARGS = None


def check(condition, message, pane=None):
    if not condition:
        if pane is not None:
            message += "\nscreen:\n" + "\n".join(f"{i + 1:2} |{row}" for i, row in enumerate(pane.text()))
        raise AssertionError(message)


def start(command, columns=80, rows=25, env=None, name="e2e", job_control=False):
    pane = Pane(command, columns, rows, env, name, job_control)
    pane.go()
    return pane


def check_handed_back(pane, expected_status):
    status = pane.wait_for_end()
    check(status == expected_status, f"exit status {status}, expected {expected_status}", pane)
    check(pane.stty("before") == pane.stty("after"), "termios modes not restored:\n"
          f"{pane.stty('before')}\n{pane.stty('after')}")
    after = pane.modes()
    check(after == pane.modes_before, f"terminal modes {after}, before the run {pane.modes_before}",
          pane)


def first_question_row(pane):
    """Waits until the first question waits for its answer; the row it is on."""
    pane.wait_for_key_wait()
    return pane.cursor()[0]


def check_break(pane):
    """Ctrl+C ends the run with status 3 and the terminal handed back."""
    pane.send("C-c")
    check_handed_back(pane, 3)


def row_of(pane, text):
    for i, row in enumerate(pane.text()):
        if text in row:
            return i + 1
    check(False, f"no row shows {text!r}", pane)


def check_title_box(pane):
    cells = pane.cells()
    for row in range(5):
        for column in range(24, 58):
            cell = cells[row][column]
            check(cell.bg == RED, f"row {row + 1} column {column + 1} background {cell.bg}", pane)
            if cell.char != " ":
                check(cell.fg == WHITE, f"row {row + 1} column {column + 1} foreground {cell.fg}",
                      pane)
        for column in (23, 58):
            check(cells[row][column].bg != RED, f"row {row + 1} column {column + 1} is red", pane)
    text = pane.text()
    for row, word in ((2, "BRISALVEN"), (3, "BY"), (4, "TORVAMEL")):
        check(word in text[row - 1][24:58], f"{word} not in the box at row {row}", pane)


def check_yellow_on_black(pane, row):
    cells = pane.cells()[row - 1]
    for column, cell in enumerate(cells):
        if cell.char != " ":
            check(cell.fg == YELLOW and cell.bg == BLACK,
                  f"row {row} column {column + 1}: {cell}", pane)


def answer_all(pane, answers):
    for answer in answers:
        pane.wait_for_key_wait()
        pane.type(answer)
        pane.send("Enter")


def text_host_final_screen(answers):
    """The final screen rows as the text host writes them for the same answers."""
    result = subprocess.run([ARGS.brisalven], input="".join(a + "\n" for a in answers),
                            capture_output=True, text=True, timeout=30)
    return result.stdout.rstrip("\n").split("\n")


# The cases.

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



def piped_output(answers, *options):
    """What a piped run of the same answers writes on standard output."""
    return subprocess.run([ARGS.brisalven, *options], input="".join(a + "\n" for a in answers).encode(),
                          capture_output=True, timeout=30).stdout


def into_file(command, path):
    """The command with its standard output sent to `path`, the wrapper's own output not."""
    return ["sh", "-c", shlex.quote("exec " + shlex.join(command) + " > " + shlex.quote(path))]


def case_output_to_a_file():
    """`brisalven > file`: the screen on the terminal itself, the transcript in the file."""
    for options in ([], ["--output=json"]):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "run.out")
            with start(into_file([ARGS.brisalven, *options], path), name="tofile") as pane:
                # The first question shows before any key is typed.
                question = first_question_row(pane)
                check(pane.text()[question - 1].endswith("UNCOOLED ROOM?"), "no first question", pane)
                check_title_box(pane)
                check(os.path.getsize(path) == 0, "output written before the run ended", pane)
                answer_all(pane, WHOLE_RUN_ANSWERS)
                check_handed_back(pane, 0)
                check(row_of(pane, "TONNAGE SIZE =") > 0, "no result on the terminal", pane)
                with open(path, "rb") as f:
                    written = f.read()
                expected = piped_output(WHOLE_RUN_ANSWERS, *options)
                check(written == expected, f"{path} holds\n{written.decode()}\nnot the piped run's\n"
                      f"{expected.decode()}", pane)


def case_output_to_a_file_after_a_break():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "run.out")
        with start(into_file([ARGS.brisalven], path), name="tofilebreak") as pane:
            answer_all(pane, WHOLE_RUN_ANSWERS[:3])
            pane.wait_for_key_wait()
            check_break(pane)
            with open(path, "rb") as f:
                written = f.read()
            expected = piped_output(WHOLE_RUN_ANSWERS[:3])
            check(written == expected and written.endswith(b"*Break*\n"),
                  f"{path} holds\n{written.decode()}", pane)


def case_closed_standard_output():
    # `brisalven >&-`: the terminal opened to draw on does not take the closed output's number,
    # so that what was to be written there is a write error, as in a pipe, not text on the
    # terminal; a closed standard error, likewise, puts no message on the terminal.
    for options in ([], ["--output=csv"]):
        script = "exec " + shlex.join([ARGS.brisalven, *options]) + " >&-"
        with start(["sh", "-c", shlex.quote(script)], name="closedout") as pane:
            pane.wait_for_key_wait()
            check_title_box(pane)
            pane.send("C-c")
            check_handed_back(pane, 4)
            text = pane.text()
            check(row_of(pane, "*Break*") > row_of(pane, "UNCOOLED ROOM?"), "no last screen", pane)
            check("brisalven: write error: Bad file descriptor" in text,
                  f"{options}: no write error told", pane)
            check(not any("doorWidth" in row for row in text), "the CSV went to the terminal", pane)
    script = "exec " + shlex.quote(ARGS.brisalven) + " >/dev/full 2>&-"
    with start(["sh", "-c", shlex.quote(script)], name="closederr") as pane:
        pane.wait_for_key_wait()
        pane.send("C-c")
        check_handed_back(pane, 4)
        check(not any("brisalven:" in row for row in pane.text()),
              "a message on the terminal for the closed standard error", pane)


def case_line_mode_output_to_a_file():
    """Without a usable TERM, `brisalven > file`: the lines on the terminal itself, each question
    before its answer, and the chosen output in the file."""
    for term in (["-u", "TERM"], ["TERM=dumb"]):
        for options in ([], ["--output=json"]):
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "run.out")
                command = into_file(["env", *term, ARGS.brisalven, *options], path)
                with start(command, name="linesfile") as pane:
                    pane.wait_for(lambda: any(row.endswith("UNCOOLED ROOM?") for row in pane.text()),
                                  f"{term} {options}: the first question before any key")
                    answer_all(pane, WHOLE_RUN_ANSWERS)
                    check_handed_back(pane, 0)
                    text = "\n".join(pane.text())
                    check(text.count("TOTAL WATTS? 500\n") == 1 and "TONNAGE SIZE =" in text,
                          f"{term} {options}: the run is not on the terminal", pane)
                    with open(path, "rb") as f:
                        written = f.read()
                    expected = piped_output(WHOLE_RUN_ANSWERS, *options)
                    check(written == expected, f"{path} holds\n{written.decode()}\nnot the piped "
                          f"run's\n{expected.decode()}", pane)


def case_worksheet_below_the_screen():
    """--output=worksheet at a terminal: the worksheet below the last screen, after the hand-back."""
    with start([ARGS.brisalven, "--output=worksheet"], name="sheet") as pane:
        answer_all(pane, WHOLE_RUN_ANSWERS)
        check_handed_back(pane, 0)
        sheet = piped_output(WHOLE_RUN_ANSWERS, "--output=worksheet").decode().rstrip("\n").split("\n")
        text = pane.text()
        last = max(i for i, row in enumerate(text) if row) + 1
        shown = min(last, len(sheet))
        check(text[last - shown:last] == sheet[-shown:], "the worksheet's last rows are not shown:\n"
              + "\n".join(sheet[-shown:]), pane)
        check(pane.cursor() == (last + 1, 1), f"cursor at {pane.cursor()}", pane)

def case_whole_run_24_rows():
    whole_run(24)


def case_whole_run_small_terminals():
    # Rows the terminal never showed are written after the run, above the prompt: the results
    # stand there however few rows it has.
    for rows in (21, 12):
        whole_run(rows)
        


def prompt_line(pane):
    return pane.text()[pane.cursor()[0] - 1]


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


def case_resize_mid_entry():
    with start([ARGS.brisalven], columns=60, rows=20, name="resize") as pane:
        # Zeros until the questions stand below the terminal's last row.
        answer_all(pane, ["0"] * 6)
        pane.wait_for_key_wait()
        check("at least 80" in pane.text()[19], "no notice on the last row", pane)
        pane.type("12")
        # The entry stands below the last row; the cursor, kept on the screen, shows the echo.
        pane.wait_for(lambda: pane.cursor()[1] == len("SUN THRU WINDOW FACING W.? 12") + 1,
                      "the echo")
        pane.wait_for_key_wait()
        pane.resize(80, 25)
        pane.wait_for(lambda: "FACING W.? 12" in "".join(pane.text()), "the redraw")
        pane.wait_for_key_wait()
        text = pane.text()
        prompt = row_of(pane, "FACING W.? 12")
        check(prompt > 20, f"the entry is on row {prompt}", pane)
        check(pane.cursor() == (prompt, len(text[prompt - 1]) + 1), f"cursor at {pane.cursor()}",
              pane)
        check_title_box(pane)
        expected = text_host_final_screen(["0"] * 6)  # ends in a break at the same entry
        check(text[:prompt - 1] == expected[-prompt - 1:-2],
              "the screen differs from the model's rows", pane)
        check_break(pane)


def case_small_terminal_notice_gone_at_the_end():
    # Without an alternate screen the last screen stays where it is: the notice must not.
    for term in ("vt100", "linux"):
        for end in ("break", "signal"):
            with start([ARGS.brisalven], columns=79, rows=20, env={"TERM": term},
                       name="notice") as pane:
                pane.wait_for_key_wait()
                check("at least 80" in pane.text()[19], f"TERM={term}: no notice", pane)
                pane.type("9")
                pane.wait_for(lambda: "ROOM? 9" in "".join(pane.text()), "the echo")
                pane.wait_for_key_wait()
                if end == "break":
                    check_break(pane)
                else:
                    os.kill(pane.program_pid(), signal.SIGTERM)
                    check_handed_back(pane, 128 + signal.SIGTERM)
                check(not any("at least 80" in row for row in pane.text()),
                      f"TERM={term}, {end}: the notice is left on the screen", pane)
                check(any(row.endswith("ROOM? 9") for row in pane.text()),
                      f"TERM={term}, {end}: the last screen is not left standing", pane)


def case_suspend_and_resume():
    with start([ARGS.brisalven], name="suspend", job_control=True) as pane:
        _, screen = suspended(pane)
        check(pane.stty("suspended") == pane.stty("before"), "termios not handed back on Ctrl+Z")
        check(pane.modes() == pane.modes_before, f"modes while suspended {pane.modes()}", pane)
        pane.go()  # fg
        pane.wait_for(lambda: pane.text() == screen, "the redraw on resume")
        pane.wait_for_key_wait()
        pane.type("6")
        pane.wait_for(lambda: "ROOM? 456" in "".join(pane.text()), "the entry going on")
        check_break(pane)


def terminating_signal(number):
    with start([ARGS.brisalven], name=f"signal{number}") as pane:
        pane.wait_for_key_wait()
        pane.type("9")
        pane.wait_for(lambda: "ROOM? 9" in "".join(pane.text()), "the echo")
        pane.wait_for_key_wait()
        os.kill(pane.program_pid(), number)
        check_handed_back(pane, 128 + number)
        check(any(row.endswith("ROOM? 9") for row in pane.text()),
              "the last screen is not left standing", pane)
        check_title_box(pane)


def case_sigterm():
    terminating_signal(signal.SIGTERM)


def case_sighup():
    terminating_signal(signal.SIGHUP)


def case_ctrl_backslash_moves_right():
    # Ctrl+\\ is code 28, the cursor-right key, while the run has the terminal; SIGQUIT sent
    # from outside still ends the run as its own.
    with start([ARGS.brisalven], name="ctrlbackslash") as pane:
        prompt = first_question_row(pane)
        question = pane.text()[prompt - 1]
        pane.type("123")
        pane.send("Left", "Left", "Left")
        pane.send("C-\\")
        pane.type("9")
        pane.wait_for(lambda: pane.text()[prompt - 1] == question + " 193", "the line 193")
        pane.wait_for_key_wait()
        check(pane.status() is None, "the run ended", pane)
        os.kill(pane.program_pid(), signal.SIGQUIT)
        check_handed_back(pane, 128 + signal.SIGQUIT)
        check(row_of(pane, "ROOM? 193") == prompt, "the last screen is not left standing", pane)


def case_other_ending_signals():
    # Every signal that ends the run hands the terminal back first, with the signal's status.
    for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                   signal.SIGXCPU, signal.SIGRTMIN + 3):
        terminating_signal(number)


def case_ignored_signals():
    # SIGPIPE and SIGXFSZ are ignored: what they tell comes back as a write error.
    with start([ARGS.brisalven], name="ignored") as pane:
        pane.wait_for_key_wait()
        for number in (signal.SIGPIPE, signal.SIGXFSZ):
            os.kill(pane.program_pid(), number)
        pane.type("7")
        pane.wait_for(lambda: "ROOM? 7" in "".join(pane.text()), "the run going on")
        check_break(pane)
    # An ending signal ignored from the start (nohup's SIGHUP) stays ignored.
    script = f"trap '' HUP; exec {shlex.quote(ARGS.brisalven)}"
    with start(["sh", "-c", shlex.quote(script)], name="nohup") as pane:
        pane.wait_for_key_wait()
        os.kill(pane.program_pid(), signal.SIGHUP)
        pane.type("7")
        pane.wait_for(lambda: "ROOM? 7" in "".join(pane.text()), "the run going on")
        check_break(pane)


def process_state(pid):
    """The state letter of a process ("T" stopped, "Z" ended), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def wait_for_process_end(pid, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process_state(pid) in (None, "Z"):
            return
        time.sleep(0.02)
    state = process_state(pid)
    try:
        os.kill(pid, signal.SIGKILL)  # ours, left behind by the fault
    except ProcessLookupError:
        pass
    raise AssertionError(f"{what}: the program is still there (state {state})")


def case_terminal_gone_without_sighup():
    # In a session of its own the program gets no SIGHUP when the terminal closes: it reads
    # the end of the input, and ends, instead of spinning on a terminal that stays readable;
    # as its last screen cannot be written, with a write error. A shell in the same session
    # outlives the terminal and keeps the status and standard error.
    with tempfile.TemporaryDirectory(prefix="brisalven-gone-") as kept:
        stderr, status = os.path.join(kept, "stderr"), os.path.join(kept, "status")
        script = f'{shlex.quote(ARGS.brisalven)} 2>"$1"; echo $? >"$2"'
        command = ["setsid", "sh", "-c", shlex.quote(script), "sh", stderr, status]
        with start(command, name="gone") as pane:
            pane.wait_for_key_wait()
            pid = pane.program_pid()
            pane.tmux("kill-server")
            wait_for_process_end(pid, "the terminal closed")
        with open(status) as f:
            code = int(f.read())
        with open(stderr) as f:
            message = f.read()
        check(code == 4, f"exit status {code}, expected 4 (a write error)")
        check(message == "brisalven: write error: Input/output error\n",
              f"standard error {message!r}")


def as_shell_job(program):
    """The program as an interactive shell's job starts: stopped when it takes the terminal from
    the background."""
    here = os.path.dirname(os.path.abspath(__file__))
    return [sys.executable, os.path.join(here, "default_job_signals.py"), program]


def suspended(pane):
    """Types an answer, then Ctrl+Z: the program's pid and its screen right before the stop."""
    pane.wait_for_key_wait()
    pane.type("45")
    pane.wait_for(lambda: "ROOM? 45" in "".join(pane.text()), "the echo")
    pane.wait_for_key_wait()
    pid = pane.program_pid()
    screen = pane.text()
    pane.send("C-z")
    pane.wait_for(lambda: os.path.exists(os.path.join(pane.dir, "stopped")), "the stop")
    return pid, screen


def case_sigterm_while_suspended():
    # As the shell's `kill %1` does: SIGTERM, then SIGCONT. The terminal is the shell's by then,
    # and stays as it is.
    with start(as_shell_job(ARGS.brisalven), name="killstopped", job_control=True) as pane:
        pid, _ = suspended(pane)
        shell_screen = pane.text()
        os.kill(pid, signal.SIGTERM)
        os.kill(pid, signal.SIGCONT)
        wait_for_process_end(pid, "SIGTERM while suspended")
        check(pane.text() == shell_screen, "the shell's screen was written over", pane)
        check(pane.stty("suspended") == pane.stty("before"), "termios modes changed")
        check(pane.modes() == pane.modes_before, f"modes {pane.modes()}", pane)
        pane.go()  # the wrapper finds no job to bring back
        pane.wait_for_end()


def case_continued_in_background():
    # As the shell's `bg` does: the run stops again when it would take the terminal, before it
    # writes anything to the shell's screen; `fg` then brings it back.
    with start(as_shell_job(ARGS.brisalven), name="bg", job_control=True) as pane:
        pid, _ = suspended(pane)
        written = len(pane.output_bytes())
        os.kill(pid, signal.SIGCONT)  # running ("R") from here until it stops again
        pane.wait_for(lambda: process_state(pid) == "T", "the stop in the background")
        check(pane.output_bytes()[written:] == b"",
              f"written in the background: {pane.output_bytes()[written:]!r}", pane)
        pane.go()  # fg
        pane.wait_for(lambda: "ROOM? 45" in "".join(pane.text()), "the redraw on resume")
        pane.wait_for_key_wait()
        check_break(pane)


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


class RawPty:
    """The program in a pseudo-terminal of its own, without tmux: for sizes tmux cannot make."""

    def __init__(self, program, columns, rows, env=None, stdout=None):
        # The size is the terminal's before the program starts.
        self.fd, terminal = os.openpty()
        self.resize(columns, rows)
        # Read before the fork: once the child runs, the program may already have set its own.
        self.modes_before = termios.tcgetattr(self.fd)
        self.pid = os.fork()
        if self.pid == 0:
            os.close(self.fd)
            os.login_tty(terminal)
            if stdout is not None:
                os.dup2(stdout, 1)
            here = os.path.dirname(os.path.abspath(__file__))
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                              LSAN_OPTIONS=f"suppressions={here}/lsan.supp:print_suppressions=0")
            os.environ.update(env or {})
            os.execv(program, [program])
        os.close(terminal)
        self.ended = False
        self.output = bytearray()

    def resize(self, columns, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def drain(self, seconds=0.0):
        deadline = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                return
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def write(self, data):
        os.write(self.fd, data)

    def wait_for(self, pattern, what, timeout=30.0):
        deadline = time.monotonic() + timeout
        while pattern not in self.output:
            check(time.monotonic() < deadline, f"timed out waiting for {what}")
            self.drain(0.05)

    def wait_for_end(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.drain(0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.ended = True
                self.drain()
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        raise AssertionError("the program did not end")

    def close(self):
        if not self.ended:  # left behind by a failure
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def case_resize_storm():
    # Every size, 0 and 1 included, at start and on each resize: the top left and the notice,
    # never a cell beyond the screen's 25 rows and 80 columns.
    rng = random.Random(20261224)
    crash_prone = [(40, 30), (79, 27), (79, 200), (0, 30), (30, 0), (0, 0), (1, 1), (1, 40),
                   (80, 24), (80, 25), (81, 26), (200, 60)]
    # No Enter: the run stays at its first question, whose line wraps and scrolls.
    keys = [b"1", b"2", b"0", b"\x1b[D", b"\x1b[C", b"\x7f", b"\x1b[2~", b"\x1b[1;5F",
            b"\x1b[H", b"\x1b[200~"]
    for columns, rows in [(40, 30), (0, 0), (79, 200)]:
        term = RawPty(ARGS.brisalven, columns, rows)
        try:
            term.drain(0.3)
            for step in range(1500):
                if rng.random() < 0.3:
                    columns, rows = rng.choice(crash_prone)
                else:
                    columns, rows = rng.randrange(0, 120), rng.randrange(0, 60)
                term.resize(columns, rows)
                if rng.random() < 0.3:
                    term.write(rng.choice(keys))
                term.drain(0.001)
            term.resize(80, 25)
            term.drain(0.3)
            term.write(b"\x03")
            status = term.wait_for_end()
            check(status == 3, f"exit status {status}; last output {bytes(term.output[-400:])!r}")
            check(termios.tcgetattr(term.fd) == term.modes_before, "termios modes not restored")
            check(b"*Break*" in term.output, "no *Break* at the end")
        finally:
            term.close()



def case_output_to_another_terminal():
    # `brisalven > /dev/pts/N`: drawn where the keys are typed, as with the output in a file,
    # which that other terminal then is: it gets the transcript at the end. Both terminals keep
    # their modes.
    screen_fd, other_terminal = os.openpty()
    fcntl.ioctl(screen_fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    other_modes = termios.tcgetattr(screen_fd)
    term = RawPty(ARGS.brisalven, 80, 25, stdout=other_terminal)
    os.close(other_terminal)
    written = bytearray()

    def read_other(seconds):
        deadline = time.monotonic() + seconds
        while select.select([screen_fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
            try:
                written.extend(os.read(screen_fd, 65536))
            except OSError:  # EIO: closed by the program, and all read
                return

    try:
        term.wait_for(b"UNCOOLED ROOM?", "the first question")
        term.write(b"12\r")
        term.wait_for(b"FACING N.E.?", "the next question")
        read_other(0.1)
        check(written == b"", f"written on the other terminal during the run: {bytes(written)!r}")
        term.write(b"\x03")
        status = term.wait_for_end()
        check(status == 3, f"exit status {status}")
        check(termios.tcgetattr(term.fd) == term.modes_before, "the keys' terminal's modes not restored")
        check(termios.tcgetattr(screen_fd) == other_modes, "the other terminal's modes changed")
        check(b"*Break*" in term.output[term.output.rfind(b"\x1b[?1049l"):],
              "no last screen after the hand-back")
        read_other(0.5)
        expected = piped_output(["12"])
        check(bytes(written).replace(b"\r\n", b"\n") == expected,
              f"the other terminal got {bytes(written)!r}, not the transcript {expected!r}")
    finally:
        term.close()
        os.close(screen_fd)


def peak_memory_kb(pid):
    """The process's peak resident memory (VmHWM) in kB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


HUGE_SIZES = [(32767, 32767), (32768, 32768), (65535, 65535), (10000, 10000), (32768, 24),
              (80, 65535)]
PEAK_MEMORY_KB = 16 * 1024


def run_at_first_question(columns, rows, resize_to=None):
    """Starts at the size, waits for the first question, optionally resizes and waits for the
    redraw; the peak memory then, after which Ctrl+C must end the run with the modes back."""
    term = RawPty(ARGS.brisalven, columns, rows)
    try:
        term.wait_for(b"UNCOOLED ROOM?", f"the first question at {columns}x{rows}")
        if resize_to is not None:
            titles = term.output.count(b"BRISALVEN")
            term.resize(*resize_to)
            deadline = time.monotonic() + 30
            while term.output.count(b"BRISALVEN") == titles:
                check(time.monotonic() < deadline, f"no redraw after the resize to {resize_to}")
                term.drain(0.05)
            term.drain(0.2)
        peak = peak_memory_kb(term.pid)
        term.write(b"\x03")
        status = term.wait_for_end()
        check(status == 3, f"{columns}x{rows} -> {resize_to}: exit status {status}")
        check(termios.tcgetattr(term.fd) == term.modes_before,
              f"{columns}x{rows} -> {resize_to}: termios modes not restored")
        check(term.output.rfind(b"\x1b[?1049l") > term.output.rfind(b"\x1b[?1049h"),
              f"{columns}x{rows} -> {resize_to}: still on the alternate screen")
        check(b"*Break*" in term.output[term.output.rfind(b"\x1b[?1049l"):],
              f"{columns}x{rows} -> {resize_to}: no last screen after the hand-back")
        return peak
    finally:
        term.close()


def case_huge_terminals():
    # ncurses is handed no more than the screen it draws: any size the terminal may report, at
    # start or mid-run, costs what 80x25 costs. (A sanitizer's own memory comes on top of that
    # of the program: the bound is then the one of 80x25 with some room.)
    baseline = run_at_first_question(80, 25)
    bound = PEAK_MEMORY_KB if baseline < PEAK_MEMORY_KB * 3 // 4 else baseline + 4096
    for columns, rows in HUGE_SIZES:
        for start, resize_to in (((columns, rows), None), ((80, 25), (columns, rows))):
            peak = run_at_first_question(*start, resize_to=resize_to)
            print(f"{start} -> {resize_to}: peak {peak} kB (80x25: {baseline} kB)")
            check(peak < bound, f"{start} -> {resize_to}: peak memory {peak} kB, bound {bound}")



def case_ending_signal_while_output_blocked():
    # A terminal that reads none of the output (a stopped emulator): the run, blocked in a
    # write, still ends on an ending signal or a break, after a short wait for the terminal,
    # with the signal's own status and the modes back.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGINT):
        term = RawPty(ARGS.brisalven, 80, 25)
        try:
            term.wait_for(b"UNCOOLED ROOM?", "the first question")
            # Each resize redraws the whole screen, until the terminal's buffer is full.
            for i in range(400):
                term.resize(80 + i % 2, 25)
                time.sleep(0.002)
            time.sleep(0.5)
            if os.uname().machine == "x86_64":
                with open(f"/proc/{term.pid}/syscall") as f:
                    check(f.read().split()[0] == "1", "the run is not blocked in a write")
            started = time.monotonic()
            os.kill(term.pid, number)
            while True:
                pid, status = os.waitpid(term.pid, os.WNOHANG)
                if pid != 0:
                    term.ended = True
                    break
                check(time.monotonic() - started < 5, f"signal {number}: the run did not end")
                time.sleep(0.01)
            print(f"signal {number}: ended after {time.monotonic() - started:.2f} s")
            check(os.waitstatus_to_exitcode(status) == -number,
                  f"signal {number}: ended with {os.waitstatus_to_exitcode(status)}")
            term.drain(0.2)
            check(termios.tcgetattr(term.fd) == term.modes_before,
                  f"signal {number}: termios modes not restored")
        finally:
            term.close()


# The key probe: what each key arrives as.

PROBE_KEYS = [
    (["Left"], "K 0 4B"), (["Right"], "K 0 4D"), (["Up"], "K 0 48"), (["Down"], "K 0 50"),
    (["Home"], "K 0 47"), (["End"], "K 0 4F"), (["IC"], "K 0 52"), (["DC"], "K 0 53"),
    (["C-Left"], "K 0 73"), (["C-Right"], "K 0 74"), (["C-Home"], "K 0 77"),
    (["C-End"], "K 0 75"), (["C-NPage"], "K 0 76"), (["F1"], "K 0 3B"), (["F10"], "K 0 44"),
    (["F12"], "K 0 86"), (["PPage"], "K 0 49"), (["NPage"], "K 0 51"), (["M-a"], "K 0 1E"),
    (["M-m"], "K 0 32"), (["Enter"], "K 13 0"), (["C-j"], "K 10 0"), (["Tab"], "K 9 0"),
    (["BSpace"], "K 8 0"), (["C-h"], "K 8 0"), (["C-e"], "K 5 0"), (["C-s"], "K 19 0"),
    (["-l", "é"], "K 130 0"), (["-l", "ü"], "K 129 0"), (["-l", "£"], "K 156 0"),
    (["-l", "½"], "K 171 0"), (["-l", "€"], "K 0 FF"), (["-l", "7"], "K 55 0"),
    (["C-\\"], "K 28 0"), (["C-]"], "K 29 0"), (["C-Space"], "K 0 FF"),
]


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


def case_probe_keys():
    with start([ARGS.probe], name="keys") as pane:
        for keys, expected in PROBE_KEYS:
            pane.wait_for_key_wait()
            before = pane.cursor()[0]
            pane.send(*keys)
            pane.wait_for(lambda: pane.cursor()[0] != before or before == 24, f"key {keys}")
            pane.wait_for_key_wait()
            shown = pane.text()[pane.cursor()[0] - 2]
            check(shown == expected, f"{keys} arrived as {shown!r}, expected {expected!r}", pane)
        # Esc alone, at once.
        pane.send("Escape")
        pane.wait_for(lambda: "K 27 0" in pane.text(), "Esc")
        pane.send("q")
        check_handed_back(pane, 0)


def case_probe_bell_and_cursor_shapes():
    with start([ARGS.probe], name="bell") as pane:
        pane.wait_for_key_wait()
        pane.type("b")
        pane.wait_for(lambda: b"\x07" in pane.output_bytes(), "the bell")
        pane.type("i")
        pane.wait_for(lambda: b"\x1b[2 q" in pane.output_bytes(), "the insert cursor")
        pane.type("o")
        pane.wait_for(lambda: b"\x1b[4 q" in pane.output_bytes(), "the overwrite cursor")
        pane.type("q")
        check_handed_back(pane, 0)
        written = pane.output_bytes()
        last_shape = written[written.rindex(b" q") - 3:written.rindex(b" q") + 2]
        check(last_shape == b"\x1b[0 q", f"the cursor left as {last_shape!r}, not its own shape")


def case_probe_eight_colours():
    with start([ARGS.probe], env={"TERM": "xterm"}, name="eight") as pane:
        pane.wait_for_key_wait()
        pane.type("7")
        pane.wait_for(lambda: "K 55 0" in pane.text(), "the key")
        cells = pane.cells()
        for cell in cells[0][:9]:  # "KEY PROBE", white on red: bright as bold
            check((cell.fg, cell.bold, cell.bg) == (7, True, RED), f"title cell {cell}", pane)
        for cell in cells[1][:6]:  # "K 55 0", yellow on black
            if cell.char != " ":
                check((cell.fg, cell.bold, cell.bg) == (3, True, BLACK), f"key cell {cell}", pane)
        check(b"\x1b[9" not in pane.output_bytes(), "a colour beyond the eight was sent")
        pane.type("q")
        check_handed_back(pane, 0)


def case_bright_colours_without_sixteen():
    # Eight colours whose colour reset also resets the attributes (xterm-color): bright as bold
    # from the first line on. NO_COLOR: the attributes of a monochrome terminal, no colour.
    with start([ARGS.brisalven], env={"TERM": "xterm-color"}, name="xtermcolor") as pane:
        pane.wait_for_key_wait()
        pane.type("3")
        pane.send("Enter")
        pane.wait_for(lambda: "FACING N.E.?" in "".join(pane.text()), "the next question")
        pane.wait_for_key_wait()
        cells = pane.cells()
        for row in (2, 3, 4):
            for cell in cells[row - 1][24:58]:
                if cell.char != " ":
                    check((cell.fg, cell.bold, cell.bg) == (7, True, RED),
                          f"title row {row}: {cell}", pane)
        for row in (row_of(pane, "UNCOOLED ROOM?"), row_of(pane, "FACING N.E.?")):
            for cell in cells[row - 1]:
                if cell.char != " ":
                    check((cell.fg, cell.bold, cell.bg) == (3, True, BLACK), f"row {row}: {cell}",
                          pane)
        check_break(pane)
    with start([ARGS.brisalven], env={"NO_COLOR": "1"}, name="nocolor") as pane:
        pane.wait_for_key_wait()
        check("BRISALVEN" in pane.text()[1], "no title", pane)
        for cell in pane.cells()[1][24:58]:
            check(cell.fg is None and cell.bg is None, f"a colour in the title: {cell}", pane)
            if cell.char != " ":
                check(cell.bold, f"title cell {cell}", pane)
        written = pane.output_bytes()
        check(re.search(rb"\x1b\[(?:[0-9]+;)*7m", written), "no reverse for the title's background")
        check(not any(f"\x1b[{n}".encode() in written for n in (31, 33, 37, 41, 93, 97, "38;5")),
              "a colour was sent")
        check_break(pane)


def case_probe_ascii_locale():
    with start([ARGS.probe], env={"LANG": "C", "LC_ALL": "C"}, name="ascii") as pane:
        pane.wait_for_key_wait()
        first = pane.text()[0]
        check(first.startswith("KEY PROBE@@**+*.#o.>..d*><|!PS_|^v><..^v"), f"row 1 {first!r}", pane)
        check(all(b < 0x80 for b in pane.output_bytes()), "a byte beyond ASCII was written")
        pane.type("q")
        check_handed_back(pane, 0)


def case_probe_input_not_accepted():
    # Read but no character: refused (the unknown key), never dropped without a word; what cut
    # a character short is a key of its own.
    for env, data, expected in (({"LANG": "C", "LC_ALL": "C"}, b"\xe9", ["K 0 FF"]),
                                ({}, b"\xff", ["K 0 FF"]),
                                ({}, b"\xc3A", ["K 0 FF", "K 65 0"]),
                                ({}, b"\xc3\xa9\x1b[1;5F", ["K 130 0", "K 0 75"])):
        with start([ARGS.probe], env=env, name="notaccepted") as pane:
            pane.wait_for_key_wait()
            pane.send_hex(data + b"7")
            pane.wait_for(lambda: "K 55 0" in pane.text(), f"{data!r}: the key after it")
            shown = [row for row in pane.text() if row.startswith("K ")]
            check(shown == expected + ["K 55 0"], f"{data!r} arrived as {shown}", pane)
            pane.type("q")
            check_handed_back(pane, 0)


def case_unknown_and_dumb_terminal():
    for term, words in (("no-such-terminal", "unknown to terminfo"), ("dumb", "cannot place")):
        with start([ARGS.probe], env={"TERM": term}, name="unknown") as pane:
            status = pane.wait_for_end()
            check(status == 2, f"TERM={term}: status {status}", pane)
            notice = [row for row in pane.text() if row and not row.startswith("Pane is dead")]
            check(len(notice) == 1 and words in notice[0] and term in notice[0],
                  f"TERM={term}: notice {notice}", pane)


def case_line_mode_without_term():
    # Without a usable TERM the plain text host writes lines; at a terminal each question stands
    # there before its answer is typed, and the answers follow in order.
    for command in (["env", "-u", "TERM", ARGS.brisalven], ["env", "TERM=dumb", ARGS.brisalven]):
        with start(command, name="lines") as pane:
            pane.wait_for(lambda: any(row.endswith("UNCOOLED ROOM?") for row in pane.text()),
                          f"{command[1]}: the first question before any key")
            text = pane.text()
            check(row_of(pane, "BRISALVEN") < row_of(pane, "UNCOOLED ROOM?"), "the title", pane)
            check(text.count("") < len(text), "blank screen", pane)
            for answer, next_question in (("3", "FACING N.E.?"), ("x", "?Redo from start"),
                                          ("10", "ENTER (1-2-3)?")):
                pane.type(answer)
                pane.send("Enter")
                pane.wait_for(lambda: next_question in "\n".join(pane.text()), next_question)
            text = "\n".join(pane.text())
            check(text.index("ROOM? 3") < text.index("FACING N.E.?") < text.index("? x")
                  < text.index("?Redo from start"), "the order of questions and answers", pane)
            check(text.count("ROOM? 3") == 1 and text.count("? x\n") == 1,
                  "an answer written twice", pane)
            check_break(pane)
            check("*Break*" in pane.text(), "no *Break*", pane)



def line_mode_run(pane, notice):
    """The notice on the first row, then a line-mode run that the break ends."""
    pane.wait_for(lambda: any(row.endswith("UNCOOLED ROOM?") for row in pane.text()),
                  "the first question")
    shown = "".join(pane.text()[:2])  # a long notice wraps
    check(shown.startswith("brisalven: " + notice) and shown.find("; plain text screen") > 0,
          f"the notice {shown!r}, expected {notice!r}", pane)
    pane.type("3")
    pane.send("Enter")
    pane.wait_for(lambda: "FACING N.E.?" in "".join(pane.text()), "the next question")
    check_break(pane)


# LeakSanitizer cannot work under ptrace: off for the runs under strace.
UNDER_STRACE = {"ASAN_OPTIONS": "detect_leaks=0"}


def sanitized(program):
    """Whether the program was built with the sanitizers."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def case_modes_unreadable():
    # A terminal whose modes cannot be read is not taken over (they could not be given back):
    # the line mode, with the cause, and the modes left as they are.
    with tempfile.TemporaryDirectory(prefix="brisalven-modes-") as kept:
        trace = os.path.join(kept, "trace")
        # The read of the modes is the ioctl right before the first look at the terminal's size
        # (for ncurses), after those that tell which terminal is which.
        with start(["strace", "-o", trace, "-e", "trace=ioctl", ARGS.brisalven],
                   env=UNDER_STRACE, name="modes") as pane:
            pane.wait_for_key_wait()
            check_break(pane)
        with open(trace) as f:
            calls = [line for line in f if line.startswith("ioctl(")]
        read = next(i for i, line in enumerate(calls) if "TIOCGWINSZ" in line)
        check(calls[read - 1].startswith("ioctl(1, TCGETS"), f"not the read of the modes: {calls[read - 1]}")
        command = ["strace", "-o", trace, "-e", "trace=ioctl", "-e",
                   f"inject=ioctl:error=EIO:when={read}", ARGS.brisalven]
        with start(command, env=UNDER_STRACE, name="modes") as pane:
            line_mode_run(pane, "cannot read the terminal's modes: Input/output error")
        with open(trace) as f:
            injected = [line for line in f if "INJECTED" in line]
        check(len(injected) == 1 and injected[0].startswith("ioctl(1, TCGETS"),
              f"the error went to {injected}")


def case_cause_of_plain_text_fallback():
    # The cause that was met: no descriptor for the terminfo entry, or none for the wake pipe.
    for limit, notice in ((5, "cannot start the terminal: Too many open files"),
                          (4, "cannot make the signal pipe: Too many open files")):
        if limit == 4 and sanitized(ARGS.brisalven):
            print("left out: the sanitizers' own checks need a pipe")
            continue
        script = f"ulimit -n {limit}; exec {shlex.quote(ARGS.brisalven)}"
        with start(["sh", "-c", shlex.quote(script)], name="fds") as pane:
            line_mode_run(pane, notice)




def case_terminal_reads_failing():
    # Every read of the terminal fails from the first key on (strace's fault injection): the run
    # ends as at the end of the input, and names the error, instead of polling without end.
    with tempfile.TemporaryDirectory(prefix="brisalven-reads-") as kept:
        trace = os.path.join(kept, "trace")
        with start(["strace", "-o", trace, "-e", "trace=read", ARGS.brisalven],
                   env=UNDER_STRACE, name="reads") as pane:
            pane.wait_for_key_wait()
            pane.type("5")
            pane.wait_for(lambda: "ROOM? 5" in "".join(pane.text()), "the echo")
            check_break(pane)
        with open(trace) as f:
            first = next(i for i, line in enumerate(f, 1) if line.startswith("read(0,"))
        command = ["strace", "-o", "/dev/null", "-e", "trace=read", "-e",
                   f"inject=read:error=EIO:when={first}+", ARGS.brisalven]
        with start(command, env=UNDER_STRACE, name="reads") as pane:
            pane.wait_for_key_wait()
            pane.type("5")
            check_handed_back(pane, 3)
            text = pane.text()
            check("*Break*" in text, "no *Break*", pane)
            check("brisalven: cannot read the terminal: Input/output error" in text,
                  "the error is not named", pane)



def case_hand_back_write_failing():
    # The write that leaves the alternate screen fails (strace's fault injection, at the same
    # write of a second, identical run): a write error like any other, status 4.
    with tempfile.TemporaryDirectory(prefix="brisalven-handback-") as kept:
        trace = os.path.join(kept, "trace")
        writes = ["strace", "-o", trace, "-s", "4096", "-e", "trace=write"]
        with start(writes + [ARGS.brisalven], env=UNDER_STRACE, name="handback") as pane:
            pane.wait_for_key_wait()
            check_break(pane)
        with open(trace) as f:
            calls = [line for line in f if line.startswith("write(")]
        # curses leaves the alternate screen first; the program's own hand-back is the last.
        leaving = [i for i, line in enumerate(calls, 1) if "\\33[?1049l" in line]
        check(len(leaving) == 2, f"{len(leaving)} writes leave the alternate screen")
        injected = writes + ["-e", f"inject=write:error=EIO:when={leaving[-1]}"]
        with start(injected + [ARGS.brisalven], env=UNDER_STRACE, name="handback") as pane:
            pane.wait_for_key_wait()
            pane.send("C-c")
            status = pane.wait_for_end()
            check(status == 4, f"exit status {status}", pane)
            check("brisalven: write error: Input/output error" in pane.text(),
                  "no write error told", pane)


# Piped runs whose output is interrupted or blocked.

PIPED_ANSWERS = b"x\n" * 3000  # each a "?Redo from start" and the question again


def piped_reference(answers):
    result = subprocess.run([ARGS.brisalven], input=answers, capture_output=True, timeout=60)
    return result.returncode, result.stdout


def read_all(fd):
    data = bytearray()
    while chunk := os.read(fd, 65536):
        data += chunk
    return bytes(data)


def case_piped_break_while_output_blocked():
    # The break (SIGINT) interrupts a write into a full pipe: the write is made again, and the
    # break is taken at the next entry, as always.
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    filler = b"F" * 4096
    os.write(write_end, filler)  # full: the run's first write waits with nothing written
    input_read, input_write = os.pipe()
    run = subprocess.Popen([ARGS.brisalven], stdin=input_read, stdout=write_end,
                           stderr=subprocess.PIPE)
    os.close(write_end)
    os.close(input_read)
    os.write(input_write, PIPED_ANSWERS)  # and no end of the input
    time.sleep(0.5)
    if os.uname().machine == "x86_64":
        with open(f"/proc/{run.pid}/syscall") as f:
            check(f.read().split()[0] == "1", "the run is not blocked in a write")
    run.send_signal(signal.SIGINT)
    output = read_all(read_end)
    run.wait(timeout=30)
    os.close(read_end)
    os.close(input_write)
    stderr = run.stderr.read()
    check(run.returncode == 3, f"exit status {run.returncode}, standard error {stderr!r}")
    check(stderr == b"", f"standard error {stderr!r}")
    check(output.startswith(filler), "the pipe's first bytes")
    lines = output[len(filler):].decode().split("\n")
    reference = piped_reference(PIPED_ANSWERS)[1].decode().split("\n")
    check(lines[-2:] == ["*Break*", ""], f"the transcript ends {lines[-4:]}")
    # Up to the question where the break was taken, whose answer it is instead.
    whole = len(lines) - 3
    check(lines[:whole] == reference[:whole], "the transcript up to the break differs")
    check(reference[whole].startswith(lines[whole]), f"the row before the break {lines[whole]!r}")


def case_piped_writes_interrupted():
    # Every other write fails with EINTR (strace's fault injection): the transcript is the same.
    answers = "".join(a + "\n" for a in WHOLE_RUN_ANSWERS).encode() + PIPED_ANSWERS[:600]
    status, expected = piped_reference(answers)
    with tempfile.TemporaryFile() as output:
        result = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                                 "inject=write:error=EINTR:when=1+2", ARGS.brisalven],
                                input=answers, stdout=output, stderr=subprocess.PIPE, timeout=60,
                                env=dict(os.environ, **UNDER_STRACE))
        output.seek(0)
        written = output.read()
    check(result.returncode == status, f"exit status {result.returncode}: {result.stderr!r}")
    check(written == expected, f"the transcript differs:\n{written[-300:]!r}")


def case_piped_output_non_blocking():
    # A standard output left non-blocking by another process: waited for, not a write error.
    status, expected = piped_reference(PIPED_ANSWERS)
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
    run = subprocess.Popen([ARGS.brisalven], stdin=subprocess.PIPE, stdout=write_end,
                           stderr=subprocess.PIPE)
    os.close(write_end)
    run.stdin.write(PIPED_ANSWERS)
    run.stdin.close()
    time.sleep(0.3)  # the pipe full, the output waited for
    output = read_all(read_end)
    run.wait(timeout=30)
    os.close(read_end)
    check(run.returncode == status, f"exit status {run.returncode}: {run.stderr.read()!r}")
    check(output == expected, f"the transcript differs: {len(output)} bytes of {len(expected)}")


def case_output_non_blocking_at_a_terminal():
    # Drawn on the terminal, with standard output a pipe left non-blocking by another process:
    # the output written at the end waits for its reader, as in a piped run.
    answers = ["x"] * 300 + ["3"]  # a transcript longer than the pipe holds
    expected = piped_output(answers)
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    capacity = fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ)
    check(len(expected) > capacity, f"a transcript of {len(expected)} bytes fits the pipe")
    fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
    term = RawPty(ARGS.brisalven, 80, 25, stdout=write_end)
    os.close(write_end)
    try:
        term.wait_for(b"UNCOOLED ROOM?", "the first question")
        term.write("".join(a + "\r" for a in answers).encode())
        term.wait_for(b"FACING N.E.?", "the question after the answers")
        term.write(b"\x03")
        # Read once the pipe is full: the rest of the output waits for it, not an error.
        queued = array.array("i", [0])
        deadline = time.monotonic() + 30
        while True:
            fcntl.ioctl(read_end, termios.FIONREAD, queued)
            if queued[0] >= capacity or term.ended:
                break
            check(time.monotonic() < deadline, f"the pipe holds {queued[0]} bytes")
            term.drain(0.02)
            if os.waitpid(term.pid, os.WNOHANG)[0] != 0:
                term.ended = True
                check(False, "the program ended with the pipe not full")
        output = read_all(read_end)
        status = term.wait_for_end()
        check(status == 3, f"exit status {status}")
        check(output == expected, f"the output differs: {len(output)} bytes of {len(expected)}")
        check(termios.tcgetattr(term.fd) == term.modes_before, "termios modes not restored")
    finally:
        term.close()
        os.close(read_end)


NON_BLOCKING = ("import fcntl, os, sys; "
                "fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK); "
                "os.execvp(sys.argv[1], sys.argv[1:])")


def case_non_blocking_input():
    # A terminal left non-blocking by another program: the run waits for its keys all the same,
    # with the terminal host and in line mode.
    for command in ([ARGS.brisalven], ["env", "-u", "TERM", ARGS.brisalven]):
        with start([sys.executable, "-c", shlex.quote(NON_BLOCKING)] + command,
                   name="nonblocking") as pane:
            pane.wait_for(lambda: any(r.endswith("UNCOOLED ROOM?") for r in pane.text()),
                          "the first question")
            time.sleep(0.3)
            check(pane.status() is None, f"{command}: the run ended by itself", pane)
            pane.type("3")
            pane.send("Enter")
            pane.wait_for(lambda: "FACING N.E.?" in "".join(pane.text()), "the next question")
            check_break(pane)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--brisalven")
    parser.add_argument("--probe")
    ARGS = parser.parse_args()
    started = time.monotonic()
    CASES[ARGS.case]()
    print(f"{ARGS.case}: passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
