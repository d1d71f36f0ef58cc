"""Terminal sizes: resizing during an entry and in storms, a terminal too small, huge ones."""

import os
import random
import signal
import termios
import time

from e2e_support import (
    ARGS, RawPty, answer_all, check, check_break, check_handed_back, check_title_box, row_of,
    start, text_host_final_screen)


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
