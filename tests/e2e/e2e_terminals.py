"""What the terminal can do: keys, bell, cursor shapes and colours through the key probe, the
locale, and the fallbacks to plain lines (no TERM, unreadable modes, failing reads and writes)."""

import os
import re
import shlex
import tempfile

from e2e_support import (
    ARGS, BLACK, RED, UNDER_STRACE, check, check_break, check_handed_back, row_of, start)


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
