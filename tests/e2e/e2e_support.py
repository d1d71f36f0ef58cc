"""What the end-to-end cases share: starting a program in a tmux pane, the checks of a run and
of the terminal handed back, the program's options."""

import argparse
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

from tmux_pane import Pane


# Curses colour indexes of the PC colours the program shows.
WHITE, YELLOW, RED, BLACK = 15, 11, 1, 0


# Answers for a whole run: every prompt gets the next one, menus included (NE, SE, the north and
# the other outside walls are not zero, so four menus follow them).
WHOLE_RUN_ANSWERS = ["3", "10", "2", "0", "5", "1", "0", "0", "0", "0", "4", "10", "0", "12", "1",
                     "20", "2", "0", "0", "0", "100", "0", "0", "150", "2", "500"]


# The programs under test, set from the command line before a case runs.
ARGS = argparse.Namespace(brisalven=None, probe=None)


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


def prompt_line(pane):
    return pane.text()[pane.cursor()[0] - 1]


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


# LeakSanitizer cannot work under ptrace: off for the runs under strace.
UNDER_STRACE = {"ASAN_OPTIONS": "detect_leaks=0"}
