"""Signals and job control: suspend and resume, the ending signals, the ignored ones, a
terminal that goes away."""

import os
import shlex
import signal
import sys
import termios
import tempfile
import time

from e2e_support import (
    ARGS, RawPty, check, check_break, check_handed_back, check_title_box, first_question_row,
    row_of, start)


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
