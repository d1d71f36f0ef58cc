"""A program in a pseudo-terminal of its own tmux server, read back through tmux's terminal emulator.

Each Pane starts a private tmux server (its own socket in a temporary folder), runs the program
under a small shell wrapper that records the terminal's modes (stty -g) before and after it and its
exit status, and waits for `go()` before starting it, so that the pane's modes can be read first.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

# The pane's flags that a program may change and must hand back.
MODE_FLAGS = ("alternate_on", "cursor_flag", "keypad_flag", "keypad_cursor_flag", "insert_flag",
              "origin_flag", "wrap_flag", "mouse_any_flag")

WRAPPER = r"""#!/bin/sh
dir=$1; shift
# Ctrl+C and Ctrl+\ reach the whole foreground group: the wrapper outlives them (and the program,
# whose handlers are reset on exec, gets them as usual).
trap : INT QUIT
printf '\033[H\033[2J'
stty -g > "$dir/before"
: > "$dir/ready"
read go < "$dir/go"
if [ -n "$JOB_CONTROL" ]; then
    # Like an interactive shell: the program in a process group of its own, which Ctrl+Z
    # stops; each line on the fifo then continues it in the foreground.
    set -m
    "$@"
    status=$?
    while [ "$status" -gt 128 ] && jobs %1 >/dev/null 2>&1; do
        stty -g > "$dir/suspended"
        : > "$dir/stopped"
        read again < "$dir/go"
        rm -f "$dir/stopped"
        fg %1 >/dev/null
        status=$?
    done
else
    "$@"
    status=$?
fi
echo $status > "$dir/status.tmp"
stty -g > "$dir/after"
mv "$dir/status.tmp" "$dir/status"
# Stay, so that tmux writes no "Pane is dead" line (which would scroll the screen).
exec sleep 3600
"""


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "blink")

    def __init__(self, char=" ", fg=None, bg=None, bold=False, blink=False):
        self.char, self.fg, self.bg, self.bold, self.blink = char, fg, bg, bold, blink

    def __repr__(self):
        return f"Cell({self.char!r}, fg={self.fg}, bg={self.bg}, bold={self.bold}, blink={self.blink})"


def parse_capture(text, columns):
    """The rows of `capture-pane -p -e` as lists of Cells (colours as 0-255 indexes, None default)."""
    rows = []
    fg = bg = None
    bold = blink = False
    for line in text.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
                if not m:
                    i += 1
                    continue
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg = bg = None
                        bold = blink = False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        if p == 38:
                            fg = params[j + 2]
                        else:
                            bg = params[j + 2]
                        j += 2
                    j += 1
                i += len(m.group(0))
                continue
            row.append(Cell(line[i], fg, bg, bold, blink))
            i += 1
        while len(row) < columns:
            row.append(Cell())  # tmux leaves out the cells never written
        rows.append(row)
    return rows


class Pane:
    def __init__(self, command, columns=80, rows=25, env=None, name="e2e", job_control=False):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is missing (scripts/install-deps installs it)")
        self.dir = tempfile.mkdtemp(prefix=f"brisalven-{name}-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        self.columns, self.rows = columns, rows
        wrapper = os.path.join(self.dir, "run.sh")
        with open(wrapper, "w") as f:
            f.write(WRAPPER)
        os.mkfifo(os.path.join(self.dir, "go"))
        here = os.path.dirname(os.path.abspath(__file__))
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                       "LSAN_OPTIONS": f"suppressions={here}/lsan.supp:print_suppressions=0"}
        environment.update(env or {})
        exports = " ".join(f"{k}={v}" for k, v in environment.items())
        shell = "JOB_CONTROL=1 bash" if job_control else "sh"
        shell_command = f"env {exports} {shell} {wrapper} {self.dir} " + " ".join(command)
        tmux_env = dict(os.environ, TERM="xterm-256color")
        tmux_env.pop("TMUX", None)
        self._env = tmux_env
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  shell_command)
        self.tmux("set-option", "-g", "window-size", "manual")
        self.tmux("pipe-pane", "-o", f"cat > {self.dir}/output")
        self.wait_for(lambda: os.path.exists(os.path.join(self.dir, "ready")), "the wrapper")
        self.modes_before = self.modes()

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-S", self.socket, *args], env=self._env,
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def go(self):
        with open(os.path.join(self.dir, "go"), "w") as f:
            f.write("go\n")

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def display(self, fmt):
        return self.tmux("display-message", "-p", fmt).rstrip("\n")

    def modes(self):
        return dict(zip(MODE_FLAGS, self.display(" ".join(f"#{{{f}}}" for f in MODE_FLAGS)).split()))

    def cursor(self):
        x, y = self.display("#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1  # row, column from 1

    def cursor_shown(self):
        return self.display("#{cursor_flag}") == "1"

    def text(self):
        """The visible rows, trailing blanks removed."""
        return [line.rstrip() for line in self.tmux("capture-pane", "-p").split("\n")[: self.rows]]

    def cells(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N"), self.columns)[: self.rows]

    def resize(self, columns, rows):
        self.tmux("resize-window", "-x", str(columns), "-y", str(rows))
        self.columns, self.rows = columns, rows

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def send_hex(self, data):
        for start in range(0, len(data), 200):
            self.tmux("send-keys", "-H", *[f"{b:02x}" for b in data[start:start + 200]])

    def output_bytes(self):
        with open(os.path.join(self.dir, "output"), "rb") as f:
            return f.read()

    def status(self):
        path = os.path.join(self.dir, "status")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return int(f.read())

    def stty(self, which):
        with open(os.path.join(self.dir, which)) as f:
            return f.read().strip()

    def wait_for(self, condition, what, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(self.text()))

    def wait_for_key_wait(self, timeout=30.0):
        """Until the program waits for a key: the cursor shown and the screen still for a moment."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            if self.status() is not None:
                raise AssertionError("the program ended; screen:\n" + "\n".join(self.text()))
            if self.cursor_shown() and any(self.text()):
                now = (self.text(), self.cursor())
                if now == last:
                    return
                last = now
            time.sleep(0.03)
        raise AssertionError("timed out waiting for a key wait; screen:\n" + "\n".join(self.text()))

    def program_pid(self):
        """The program's process: the wrapper's child."""
        shell = self.display("#{pane_pid}")
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None

    def wait_for_end(self, timeout=30.0):
        self.wait_for(lambda: self.status() is not None, "the end of the run", timeout)
        return self.status()
