#!/usr/bin/env python3
"""End-to-end tests of the terminal host: the built programs in a pseudo-terminal of tmux.

    terminal_e2e.py CASE --brisalven PATH --probe PATH

Each case starts its own tmux server, runs the program, types through tmux, reads the screen back
with capture-pane (colours included) and checks that the terminal's modes are handed back. The
cases stand in one module a concern: e2e_runs (the dialogue), e2e_sizes, e2e_signals,
e2e_outputs and e2e_terminals (what the terminal can do, and the fallbacks); e2e_support holds
what they share.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_outputs  # noqa: E402
import e2e_runs  # noqa: E402
import e2e_signals  # noqa: E402
import e2e_sizes  # noqa: E402
import e2e_terminals  # noqa: E402
from e2e_support import ARGS  # noqa: E402

CASES = {name[len("case_"):]: f
         for module in (e2e_runs, e2e_sizes, e2e_signals, e2e_outputs, e2e_terminals)
         for name, f in vars(module).items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--brisalven")
    parser.add_argument("--probe")
    vars(ARGS).update(vars(parser.parse_args()))
    started = time.monotonic()
    CASES[ARGS.case]()
    print(f"{ARGS.case}: passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
