#!/usr/bin/env python3
"""default_job_signals.py PROGRAM [ARGS...]: PROGRAM with SIGTTOU and SIGTTIN at their defaults.

A non-interactive bash with job control (the job-control wrapper of tmux_pane) starts its jobs with
them ignored; an interactive shell, whose jobs stop when they take the terminal from the background,
does not.
"""

import os
import signal
import sys

signal.signal(signal.SIGTTOU, signal.SIG_DFL)
signal.signal(signal.SIGTTIN, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])
