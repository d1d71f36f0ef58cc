"""Where the output goes: a file, another terminal, a closed or blocked or non-blocking
output, the worksheet after the screen, piped runs."""

import array
import fcntl
import json
import os
import select
import shlex
import signal
import struct
import subprocess
import sys
import termios
import tempfile
import time

from e2e_support import (
    ARGS, RawPty, UNDER_STRACE, WHOLE_RUN_ANSWERS, answer_all, check, check_break,
    check_handed_back, check_title_box, first_question_row, row_of, start)


def piped_output(answers, *options):
    """What a piped run of the same answers writes on standard output."""
    return subprocess.run([ARGS.brisalven, *options], input="".join(a + "\n" for a in answers).encode(),
                          capture_output=True, timeout=30).stdout


def check_written_as_piped(path, options, pane):
    """The file holds what a piped run of the whole run's answers writes with those options."""
    with open(path, "rb") as f:
        written = f.read()
    expected = piped_output(WHOLE_RUN_ANSWERS, *options)
    check(written == expected,
          f"{path} holds\n{written.decode()}\nnot the piped run's\n{expected.decode()}", pane)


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
                check_written_as_piped(path, options, pane)


def case_refused_line_at_a_terminal():
    """Typed at the terminal, a refused line is seen there ("?Redo from start"): kept in the
    JSON, not told on standard error."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "run.json")
        errors = os.path.join(folder, "errors")
        command = shlex.join([ARGS.brisalven, "--output=json"])
        shell = f"exec {command} > {shlex.quote(path)} 2> {shlex.quote(errors)}"
        with start(["sh", "-c", shlex.quote(shell)], name="refused") as pane:
            answer_all(pane, ["3 ft"] + WHOLE_RUN_ANSWERS)
            check_handed_back(pane, 0)
        with open(errors, "rb") as f:
            told = f.read()
        check(told == b"", f"standard error {told!r}")
        with open(path) as f:
            first = json.load(f)["answers"][0]
        check(first == {"key": "doorWidth", "prompt": "", "typed": "3 ft", "refused": "not one number"},
              f"the first answer {first!r}")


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
                    check_written_as_piped(path, options, pane)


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
    # Only the refused lines are told.
    check(all(l.endswith(b'"x" is not one number; the question is asked again')
              for l in stderr.splitlines()), f"standard error {stderr[-200:]!r}")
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
    # Standard error, which tells each refused line, in a file: a pipe of it would fill unread.
    errors = tempfile.TemporaryFile()
    run = subprocess.Popen([ARGS.brisalven], stdin=subprocess.PIPE, stdout=write_end,
                           stderr=errors)
    os.close(write_end)
    run.stdin.write(PIPED_ANSWERS)
    run.stdin.close()
    time.sleep(0.3)  # the pipe full, the output waited for
    output = read_all(read_end)
    run.wait(timeout=30)
    os.close(read_end)
    errors.seek(0)
    check(run.returncode == status, f"exit status {run.returncode}: {errors.read()[-200:]!r}")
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
