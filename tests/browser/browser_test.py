"""Tests of the web page: the WebAssembly run in headless chromium, read through window.brisalven.

    browser_test.py CASE --site DIR --brisalven PATH

An answer script typed into the page must leave the final rows that the text host's transcript
ends with for the same keys; the other cases check the colours, the cursor, the tones and the keys
that only a browser has.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_driver import Keys, Page, SiteServer, describe, final_rows  # noqa: E402

ARGS = None

# Every shading and construction menu: each window facing but the north and each wall has an area
# or a length, and a choice follows it.
EVERY_MENU_ANSWERS = ["3", "10", "1", "20", "2", "30", "3", "40", "1", "50", "2", "60", "3",
                      "70", "1", "80", "5", "6", "7", "1", "8", "2", "9", "1", "100", "110", "120",
                      "130", "140", "150", "4", "500"]
QUESTIONS = 22


def check(condition, message, screen=None):
    if not condition:
        if screen is not None:
            message += "\n" + describe(screen)
        raise AssertionError(message)


def text_host_run(keys):
    """The text host's transcript for the same keys, as lines, and its exit status."""
    done = subprocess.run([ARGS.brisalven], input=keys.encode(), stdout=subprocess.PIPE,
                          timeout=60)
    return done.stdout.decode().split("\n")[:-1], done.returncode


def open_page():
    server = SiteServer(ARGS.site)
    page = Page(server.origin)
    page.server = server
    page.wait_for_key_wait()
    return page


def close(page):
    page.close()
    page.server.close()


def check_final_rows(screen, keys):
    """The page's last screen is what the text host's transcript ends with."""
    rows = final_rows(screen)
    transcript, status = text_host_run(keys)
    check(screen["end"] == {"status": status}, f"the text host ended with status {status}", screen)
    check(len(rows) > 0 and transcript[-len(rows):] == rows,
          "final rows differ from the text host's transcript\ntranscript ends:\n" +
          "\n".join(transcript[-len(rows):]), screen)


# Answer scripts: the page's keys, the text host's keys, the end status and a row the end shows.
def answers(values):
    return "".join(value + "\n" for value in values)


SCRIPTS = {
    "all_zero": (answers([""] * QUESTIONS), None, 0, "TONNAGE SIZE = 0"),
    "every_menu": (answers(EVERY_MENU_ANSWERS), None, 0, "TONNAGE SIZE ="),
    "run_time_overflow": (answers(["1E37"]), None, 3, "Overflow at address "),
    "entry_overflow_and_redo": (answers(["1E39", "2"] + [""] * (QUESTIONS - 1)), None, 0,
                                "TONNAGE SIZE ="),
}


def run_script(name):
    keys, text_keys, status, shown = SCRIPTS[name]
    page = open_page()
    try:
        page.type(keys)
        screen = page.wait_for_end()
        check(screen["end"] == {"status": status}, f"end {screen['end']}, expected {status}",
              screen)
        check(any(row.startswith(shown) for row in screen["rows"]), f"no row shows {shown!r}",
              screen)
        check_final_rows(screen, text_keys or keys)
        return page, screen
    finally:
        close(page)


def case_all_zero():
    run_script("all_zero")


def case_every_menu():
    run_script("every_menu")


def case_run_time_overflow():
    run_script("run_time_overflow")


def case_entry_overflow_and_redo():
    keys = SCRIPTS["entry_overflow_and_redo"][0]
    page = open_page()
    try:
        page.type("1E39\n")
        question = "WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM?"
        # The question was printed before its entry, whose own prompt is empty: only "? " again.
        redo = [question + " 1E39", "Overflow", "?Redo from start", "?"]
        page.wait_for(lambda s: final_rows(s)[-4:] == redo and s["cursor"]["visible"],
                      "the overflow and the redo below the entry, and the entry again")
        page.type(keys[len("1E39\n"):])
        screen = page.wait_for_end()
        check(screen["end"] == {"status": 0}, "not a normal end", screen)
        check_final_rows(screen, keys)
    finally:
        close(page)


def case_ctrl_c():
    """Ctrl+C typed at the second entry ends the run with *Break*; Run again starts afresh."""
    page = open_page()
    try:
        page.type("3\n12")
        page.ctrl("c")
        screen = page.wait_for_end()
        check(screen["end"] == {"status": 3}, "not an error end", screen)
        check_final_rows(screen, "3\n12\x03")
        check(final_rows(screen)[-1] == "*Break*", "no *Break* on the last row", screen)
        check(screen["cursor"] == {"row": len(final_rows(screen)) + 1, "col": 1,
                                   "visible": True, "insert": False},
              "the cursor is not shown at the start of the row below", screen)
        page.click_run_again()
        screen = page.wait_for_key_wait()
        check(screen["end"] is None and "BRISALVEN" in screen["rows"][1] and
              screen["rows"][7].startswith("WIDTH IN FT."), "no fresh run", screen)
        check(page.tones() == [], "the new run inherited tones", screen)
    finally:
        close(page)


def case_break_button_during_refusal_beep():
    """The Break button while the refusal beep waits for its second tone: the second never
    starts, and the run ends with *Break*."""
    page = open_page()
    try:
        page.type("3\n7")
        page.wait_for(lambda s: s["rows"][7].rstrip().endswith("? 3") and
                      s["rows"][12].rstrip().endswith("? 7"), "the second answer typed")
        # The key is handled as soon as this script ends; the run then waits for the first tone
        # to end, and a timer queued now fires before that wait's own.
        started = page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            document.getElementById('keys').dispatchEvent(new KeyboardEvent('keydown',
                {key: 'Home', code: 'Home', bubbles: true, cancelable: true}));
            setTimeout(() => {
              const tones = window.brisalven.tones();
              document.getElementById('break').click();
              done(tones);
            }, 0);""")
        screen = page.wait_for_end()
        check(started == [{"hz": 1000, "ticks": 1}], f"tones before the break: {started}", screen)
        check(page.tones() == [{"hz": 1000, "ticks": 1}], f"tones after it: {page.tones()}",
              screen)
        check(screen["end"] == {"status": 3}, "not an error end", screen)
        # A refused key changes nothing on the screen; the text host refuses € the same way.
        check_final_rows(screen, "3\n7\u20ac\x03")
    finally:
        close(page)


def case_colours():
    """The title box white on red, a question yellow on black, and the page's own folder only."""
    page = open_page()
    try:
        screen = page.screen()
        for row in range(5):
            colors = screen["colors"][row]
            cells = [colors[i:i + 2] for i in range(0, len(colors), 2)]
            check(cells[24:58] == ["4F"] * 34, f"title box row {row + 1}: {cells[24:58]}", screen)
            check(set(cells[:24] + cells[58:]) == {"0E"}, f"beside the box, row {row + 1}", screen)
        question = screen["colors"][7]
        check(question[:2 * 64] == "0E" * 64, f"the question's colours: {question[:128]}", screen)
        outside = page.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".filter(n => !n.startsWith(location.origin + '/'))")
        check(outside == [], f"requests outside the page's folder: {outside}")
        read = page.driver.execute_script("return document.getElementById('reader').innerText")
        check(read.split("\n")[-1] == "WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & "
              "UNCOOLED ROOM?", f"the screen reader was told: {read!r}")
    finally:
        close(page)


def case_insert_cursor():
    page = open_page()
    try:
        check(page.screen()["cursor"]["insert"] is False, "insert mode at the start")
        page.type(Keys.INSERT)
        screen = page.wait_for(lambda s: s["cursor"]["insert"], "the insert cursor")
        check(screen["cursor"] == {"row": 8, "col": 66, "visible": True, "insert": True},
              "the insert cursor is not behind the prompt", screen)
        page.type("12" + Keys.HOME + Keys.INSERT)
        screen = page.wait_for(lambda s: not s["cursor"]["insert"], "overwrite mode again")
        page.type("\n")
        screen = page.wait_for(lambda s: s["rows"][12].startswith("SUN THRU WINDOW FACING N.E.?"),
                               "the next question")
        check(screen["cursor"]["insert"] is False, "the next entry is in insert mode", screen)
    finally:
        close(page)


def case_refused_key_tones():
    page = open_page()
    try:
        before = page.screen()
        page.type(Keys.HOME)
        page.wait_for(lambda s: len(page.tones()) == 2, "the refusal beep's two tones")
        check(page.tones() == [{"hz": 1000, "ticks": 1}, {"hz": 500, "ticks": 1}],
              f"tones: {page.tones()}")
        after = page.wait_for_key_wait()
        check(after["rows"] == before["rows"] and after["cursor"] == before["cursor"],
              "the refused key changed the screen", after)
        # Ctrl+G types code 7, whose echo is the bell.
        page.ctrl("g")
        page.wait_for(lambda s: len(page.tones()) == 3, "the bell")
        check(page.tones()[2] == {"hz": 800, "ticks": 4}, f"tones: {page.tones()}")
    finally:
        close(page)


def case_non_ascii_keys():
    """é is in code page 437 and is typed; € is not and is refused with the beep."""
    page = open_page()
    try:
        page.dispatch_key("é", "KeyE")
        screen = page.wait_for(lambda s: s["rows"][7].rstrip().endswith("? é"), "é typed")
        check(page.tones() == [], "é beeped", screen)
        page.dispatch_key("€", "KeyE")
        page.wait_for(lambda s: len(page.tones()) == 2, "€ refused")
        check(page.tones() == [{"hz": 1000, "ticks": 1}, {"hz": 500, "ticks": 1}],
              f"tones: {page.tones()}")
        screen = page.wait_for_key_wait()
        check(screen["rows"][7].rstrip().endswith("? é") and screen["cursor"]["col"] == 67,
              "€ changed the entry", screen)
        # Text that comes through the text field (a phone's keyboard, composed characters).
        page.driver.execute_script(
            "document.getElementById('keys').dispatchEvent(new InputEvent('beforeinput',"
            " {inputType: 'insertText', data: 'ü', bubbles: true, cancelable: true}))")
        screen = page.wait_for(lambda s: s["rows"][7].rstrip().endswith("? éü"), "ü typed")
        # A dead key is the browser's; the character it composes comes at the composition's end.
        check(not page.dispatch_key("Dead", "BracketLeft"), "the program took a dead key")
        page.driver.execute_script(
            "document.getElementById('keys').dispatchEvent(new CompositionEvent('compositionend',"
            " {data: 'ñ', bubbles: true}))")
        page.wait_for(lambda s: s["rows"][7].rstrip().endswith("? éüñ"), "ñ typed")
    finally:
        close(page)


def case_ctrl_break():
    """Ctrl+Break (Ctrl+Pause) makes the break pending; the entry takes it as Ctrl+C typed."""
    page = open_page()
    try:
        page.type("3\n")
        page.wait_for_key_wait()
        page.dispatch_key("Cancel", "Pause", ctrlKey=True)
        screen = page.wait_for_end()
        check_final_rows(screen, "3\n\x03")
    finally:
        close(page)


def case_keys_left_to_the_browser():
    """The keys the program takes are kept from the browser; the browser's shortcuts, and the
    keys the program would only refuse or type as a control glyph, are the browser's."""
    page = open_page()
    try:
        for key, code, modifiers in [("F12", "F12", {}), ("F11", "F11", {}),
                                     ("1", "Digit1", {"ctrlKey": True}),
                                     ("c", "KeyC", {"metaKey": True}),
                                     ("I", "KeyI", {"ctrlKey": True, "shiftKey": True}),
                                     ("l", "KeyL", {"ctrlKey": True}),
                                     ("f", "KeyF", {"ctrlKey": True}),
                                     ("p", "KeyP", {"ctrlKey": True}),
                                     ("s", "KeyS", {"ctrlKey": True}),
                                     ("d", "KeyD", {"ctrlKey": True}),
                                     ("v", "KeyV", {"ctrlKey": True}),
                                     ("d", "KeyD", {"altKey": True}),
                                     ("ArrowLeft", "ArrowLeft", {"altKey": True}),
                                     ("F5", "F5", {}), ("F6", "F6", {}),
                                     ("Tab", "Tab", {"shiftKey": True}),
                                     ("Insert", "Insert", {"shiftKey": True})]:
            check(not page.dispatch_key(key, code, **modifiers), f"the program took {key} {modifiers}")
        for key, code, modifiers in [("Insert", "Insert", {}), ("F1", "F1", {}),
                                     ("Tab", "Tab", {}), ("ArrowLeft", "ArrowLeft", {}),
                                     ("Home", "Home", {}),
                                     ("r", "KeyR", {"ctrlKey": True}),
                                     ("e", "KeyE", {"ctrlKey": True}),
                                     ("n", "KeyN", {"ctrlKey": True})]:
            check(page.dispatch_key(key, code, **modifiers), f"the browser kept {key} {modifiers}")
    finally:
        close(page)


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--site", required=True)
    parser.add_argument("--brisalven", required=True)
    ARGS = parser.parse_args()
    CASES[ARGS.case]()


if __name__ == "__main__":
    main()
