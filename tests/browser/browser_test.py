"""Tests of the web page: the WebAssembly run in headless chromium, read through window.brisalven.

    browser_test.py CASE --site DIR --brisalven PATH

An answer script typed into the page must leave the final rows that the text host's transcript
ends with for the same keys; the other cases check the colours, the cursor, the tones and the keys
that only a browser has.
"""

import argparse
import base64
import gzip
import json
import os
import re
import shutil
import subprocess
import tempfile
import sys
import time
import urllib.request
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_driver import ActionChains, Keys, Page, SiteServer, describe, final_rows  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402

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


def open_page(setup=None, wait=True, **serving):
    """The page on a server of its own (`serving` as SiteServer takes it); `setup` is given the
    page before it is opened, to emulate a device or a setting."""
    server = SiteServer(ARGS.site, **serving)
    page = Page(server.origin, path=None)
    page.server = server
    try:
        if setup:
            setup(page)
        page.open("/")
        if wait:
            page.wait_for_key_wait()
    except BaseException:
        close(page)
        raise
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
    # In range by its power, over it once scaled: the entry's own catch, not the run's end.
    "entry_overflow_in_scaling": (answers(["9E38", "2"] + [""] * (QUESTIONS - 1)), None, 0,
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


def case_entry_overflow_in_scaling():
    run_script("entry_overflow_in_scaling")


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


# The page for everyone: keyboard users, screen readers, small and zoomed screens, slow links.

WIDTH_QUESTION = "WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM?"


def active_id(page):
    return page.driver.execute_script("return document.activeElement && document.activeElement.id")


def key_field(page):
    return page.driver.execute_script(
        "const keys = document.getElementById('keys');"
        "return [keys.value, keys.selectionStart, keys.selectionEnd]")


def case_keyboard_way_out():
    """Shift+Tab leaves the screen for the buttons and Tab comes back; the browser's shortcuts
    are not kept from it; Ctrl+V and Shift+Ins paste as typed keys; the help line says so."""
    page = open_page()
    try:
        check(active_id(page) == "keys", f"the screen does not have the keys: {active_id(page)}")
        page.record_keys()
        page.press(Keys.TAB, Keys.SHIFT)
        left_for = page.driver.execute_script(
            "const e = document.activeElement; return [e.id, e.tagName, !!e.closest('#bar')]")
        check(left_for[1] == "BUTTON" and left_for[2], f"Shift+Tab went to {left_for}")
        page.press(Keys.TAB)
        check(active_id(page) == "keys", f"Tab went to {active_id(page)}, not the screen")
        page.press("l", Keys.CONTROL)
        page.press(Keys.F5)
        # Ctrl+R is the program's: insert mode.
        page.press("r", Keys.CONTROL)
        page.wait_for(lambda s: s["cursor"]["insert"], "insert mode from Ctrl+R")
        page.press("r", Keys.CONTROL)
        seen = {(e["key"], e["prevented"]) for e in page.seen() if e["trusted"]}
        for key in ("l", "F5"):
            check((key, False) in seen, f"{key} was kept from the browser: {page.seen()}")
        check(("r", True) in seen, f"Ctrl+R was left to the browser: {page.seen()}")

        page.cdp("Browser.grantPermissions", origin=page.server.origin,
                 permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        copy = ("const done = arguments[arguments.length - 1];"
                "navigator.clipboard.writeText(arguments[0]).then(() => done(true), () => done(false))")
        check(page.driver.execute_async_script(copy, "12\n7"), "no clipboard")
        page.press("v", Keys.CONTROL)
        page.wait_for(lambda s: s["rows"][7].rstrip().endswith("? 12") and
                      s["rows"][12].rstrip().endswith("? 7"), "the paste typed as keys")
        check(page.driver.execute_async_script(copy, "5"), "no clipboard")
        page.press(Keys.INSERT, Keys.SHIFT)
        screen = page.wait_for(lambda s: s["rows"][12].rstrip().endswith("? 75"),
                               "Shift+Ins pasting")
        check(not screen["cursor"]["insert"], "Shift+Ins switched insert mode", screen)
        help_line = page.driver.find_element(By.ID, "about").text
        for words in ("Shift+Tab", "F6", "Tab", "Ctrl+V", "Ctrl+L", "F5"):
            check(words in help_line, f"the help line does not tell {words}: {help_line!r}")
    finally:
        close(page)


def case_key_field_follows_the_line():
    """The key field holds the line being typed, its caret at the cursor."""
    page = open_page()
    try:
        check(key_field(page) == ["", 0, 0], f"at the first question: {key_field(page)}")
        steps = [("125", ["125", 3, 3]), (Keys.LEFT + Keys.LEFT, ["125", 1, 1]),
                 (Keys.INSERT + "9", ["1925", 2, 2]), (Keys.END, ["1925", 4, 4]),
                 (Keys.ESCAPE, ["", 0, 0]), ("4\n", ["", 0, 0])]
        for keys, expected in steps:
            page.type(keys)
            page.wait_for_key_wait()
            deadline = time.monotonic() + 5
            while key_field(page) != expected and time.monotonic() < deadline:
                time.sleep(0.02)
            check(key_field(page) == expected,
                  f"after {keys!r} the field holds {key_field(page)}, not {expected}")
        check(page.screen()["rows"][7].rstrip().endswith("? 4"), "4 was not the answer")
    finally:
        close(page)


def case_announcements():
    """What a screen reader hears of a short run: the title with the first question once, a
    refused key, and the end with its message."""
    page = open_page()
    try:
        page.type(Keys.HOME)
        page.wait_for(lambda s: len(page.tones()) == 2, "the refusal")
        page.wait_for_key_wait()
        page.type("1E37\n")
        page.wait_for_end()
        page.wait_for(lambda s: len(page.told()) >= 3, "the end told")
        expected = ["BRISALVEN\nBY\nTORVAMEL\n" + WIDTH_QUESTION,
                    "Refused",
                    "Overflow at address 0011:0001\nThe run ended with status 3 (an error or a"
                    " break). Enter or Run again starts a new run."]
        check(page.told() == expected, f"told {page.told()}")
    finally:
        close(page)


def text_view_run(setup, what):
    """In the text view the question is text of at least 12 CSS px, and a whole run ends as
    the pipe's does."""
    page = open_page(setup)
    try:
        shown = page.driver.execute_script("""
            const current = document.getElementById('current'), box = current.getBoundingClientRect();
            return {text: document.documentElement.classList.contains('view-text'),
                    screen: getComputedStyle(document.getElementById('screen')).display,
                    question: current.textContent, px: parseFloat(getComputedStyle(current).fontSize),
                    inView: box.top >= 0 && box.bottom <= innerHeight && box.width > 0}""")
        check(shown["text"] and shown["screen"] == "none", f"{what}: no text view: {shown}")
        check(shown["question"].startswith(WIDTH_QUESTION) and shown["px"] >= 12 and
              shown["inView"], f"{what}: the question in the text view: {shown}")
        keys = SCRIPTS["every_menu"][0]
        page.type(keys)
        screen = page.wait_for_end()
        check_final_rows(screen, keys)
        last = page.driver.execute_script(
            "return Array.from(document.querySelectorAll('#lines div')).map(d => d.textContent)")
        rows = [row.strip() for row in final_rows(screen) if row.strip()]
        check([line for line in last if line][-len(rows):] == rows,
              f"{what}: the text view ends {last[-len(rows):]}, the screen {rows}")
        return page
    except BaseException:
        close(page)
        raise


def case_text_view_on_a_phone():
    page = text_view_run(lambda page: page.emulate_screen(390, 844, 3, mobile=True),
                         "a phone held upright")
    close(page)


def case_text_view_zoomed():
    """A 1280x800 window at 200%; the switch to the 80x25 screen is remembered."""
    page = text_view_run(lambda page: page.emulate_screen(640, 400, 2), "a window at 200%")
    try:
        view = lambda: page.driver.execute_script("return document.documentElement.className")
        page.driver.find_element(By.ID, "view").click()
        check("view-screen" in view(), f"the switch shows {view()}")
        page.open("/")
        page.wait_for_key_wait()
        check("view-screen" in view(), f"the switch was not remembered: {view()}")
        page.driver.find_element(By.ID, "view").click()
        page.open("/")
        page.wait_for_key_wait()
        check("view-text" in view(), f"the switch back was not remembered: {view()}")
    finally:
        close(page)


def case_cursor_shows_in_forced_colours():
    """The cursor is painted in forced colours; it blinks, but not under reduced motion."""
    def forced(page):
        page.cdp("Emulation.setEmulatedMedia", features=[
            {"name": "forced-colors", "value": "active"},
            {"name": "prefers-reduced-motion", "value": "reduce"}])
    page = open_page(forced)
    try:
        cursor = page.driver.execute_script("""
            const cursor = document.getElementById('cursor'), style = getComputedStyle(cursor);
            const frame = getComputedStyle(document.getElementById('frame'));
            const box = cursor.getBoundingClientRect();
            return {color: style.backgroundColor, frame: frame.backgroundColor,
                    display: style.display, opacity: style.opacity, animation: style.animationName,
                    width: box.width, height: box.height}""")
        check(cursor["display"] != "none" and cursor["width"] > 0 and cursor["height"] > 0 and
              cursor["opacity"] == "1", f"no cursor: {cursor}")
        check(cursor["color"] not in (cursor["frame"], "rgba(0, 0, 0, 0)"),
              f"the cursor is painted as its background: {cursor}")
        check(cursor["animation"] == "none", f"the cursor blinks under reduced motion: {cursor}")
        page.cdp("Emulation.setEmulatedMedia", features=[])
        blink = page.driver.execute_script(
            "return getComputedStyle(document.getElementById('cursor')).animationName")
        check(blink != "none", "the cursor does not blink")
    finally:
        close(page)


def case_no_script():
    page = open_page(lambda page: page.cdp("Emulation.setScriptExecutionDisabled", value=True),
                     wait=False)
    try:
        shown = page.driver.execute_script(
            "return [document.body.innerText, getComputedStyle(document.getElementById('frame')).display]")
        check("needs JavaScript" in shown[0] and shown[1] == "none",
              f"with JavaScript off the page shows {shown}")
    finally:
        close(page)


def program_bytes():
    with open(os.path.join(ARGS.site, "brisalven.wasm"), "rb") as f:
        return f.read()


def case_truncated_program():
    """A program that cannot be compiled: the failure and what to do, no Break, no error."""
    wasm = program_bytes()
    page = open_page(wait=False, pages={"/brisalven.wasm": ("application/wasm", wasm[:len(wasm) // 2])})
    try:
        deadline = time.monotonic() + 20
        while True:
            state = page.driver.execute_script(
                "return [document.getElementById('status').textContent,"
                " document.getElementById('break').disabled]")
            if "could not be loaded" in state[0] or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        check("could not be loaded" in state[0] and "Reload" in state[0] and
              "scripts/web" in state[0], f"the status says {state[0]!r}")
        check(state[1], "Break is enabled")
        check(page.errors() == [], f"console errors: {page.errors()}")
        check(page.server.requests_for("/brisalven.wasm")[:1] == [200] and
              200 not in page.server.requests_for("/brisalven.wasm")[1:],
              f"program requests: {page.server.served}")
        # Opened from a file, the page cannot fetch its program.
        page.open_url("file://" + os.path.abspath(os.path.join(ARGS.site, "index.html")))
        status = page.driver.find_element(By.ID, "status")
        deadline = time.monotonic() + 20
        while "could not be loaded" not in status.text and time.monotonic() < deadline:
            time.sleep(0.05)
        check("serve its folder" in status.text, f"from a file the status says {status.text!r}")
        check(page.driver.find_element(By.ID, "break").get_attribute("disabled"),
              "Break is enabled on a page from a file")
    finally:
        close(page)


def case_typeahead_while_loading():
    """Keys typed before the program is ready are its first keys."""
    page = open_page(wait=False, delays={"/brisalven.wasm": 4.0})
    try:
        deadline = time.monotonic() + 10
        while active_id(page) != "keys" and time.monotonic() < deadline:
            time.sleep(0.02)
        check(page.screen() is None or not page.screen()["rows"], "the program was there")
        page.type("3\n7")
        status = page.driver.find_element(By.ID, "status").text
        check(status.endswith("3 ⏎ 7") or page.screen()["rows"],
              f"the keys typed ahead are not shown: {status!r}")
        screen = page.wait_for(lambda s: len(s["rows"]) > 12 and
                               s["rows"][12].rstrip().endswith("? 7"), "the keys typed ahead answered")
        check(screen["rows"][7].rstrip().endswith("? 3"), "the first answer", screen)
    finally:
        close(page)


def case_one_program_request():
    """The page's program is fetched once before the first question, whether the server names
    its type or not (the house's is the service worker's, not the page's); no console error."""
    for content_type in ("application/wasm", "application/octet-stream"):
        page = open_page(pages={"/brisalven.wasm": (content_type, program_bytes())})
        try:
            # The service worker asks whether the program changed, and it is not sent again.
            page.driver.execute_async_script(
                "navigator.serviceWorker.ready.then(() => arguments[arguments.length - 1]())")
            check(page.server.requests_for("/brisalven.wasm")[:1] == [200] and
                  200 not in page.server.requests_for("/brisalven.wasm")[1:],
                  f"{content_type}: program requests {page.server.served}")
            fetched = page.driver.execute_script(
                "return performance.getEntriesByType('resource')"
                ".filter(e => e.name.endsWith('/brisalven.wasm')).length")
            check(fetched == 1, f"{content_type}: the page fetched the program {fetched} times")
            check(page.errors() == [], f"console errors: {page.errors()}")
            missing = [entry for entry in page.server.served if entry[1] not in (200, 304)]
            check(missing == [], f"requests that failed: {missing}")
        finally:
            close(page)


def case_offline_after_a_visit():
    """Once visited, the page opens and runs with no network."""
    page = open_page()
    try:
        kept = page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready
              .then(() => caches.keys())
              .then((names) => Promise.all(names.map((name) => caches.open(name).then((c) => c.keys()))))
              .then((lists) => done([].concat(...lists).map((r) => new URL(r.url).pathname)),
                    (e) => done(String(e)));""")
        for path in ("/", "/brisalven.wasm"):
            check(path in kept, f"the service worker keeps {kept}")
        page.server.close()
        page.cdp("Network.enable")
        page.cdp("Network.emulateNetworkConditions", offline=True, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)
        page.open("/")
        page.wait_for_key_wait()
        page.type("\n")
        page.wait_for(lambda s: s["rows"][12].startswith("SUN THRU WINDOW FACING N.E.?"),
                      "the next question offline")
    finally:
        page.close()


def case_offline_site_updates():
    """A changed site replaces what the service worker kept: the next visits show it."""
    folder, site, change = changed_site()
    server = SiteServer(site)
    page = Page(server.origin, path=None)
    try:
        page.open("/")
        page.wait_for_key_wait()
        page.driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[arguments.length - 1]())")
        title = lambda: page.driver.execute_script("return document.title")
        first = title()
        change()
        # The browser looks for a new worker a while after a visit, not at once.
        deadline = time.monotonic() + 40
        while not title().startswith("Brisalven anew") and time.monotonic() < deadline:
            page.open("/")
            time.sleep(2)
        check(title().startswith("Brisalven anew"), f"the page is still {title()!r}, was {first!r}")
        page.wait_for_key_wait()
        names = page.driver.execute_async_script(
            "caches.keys().then(arguments[arguments.length - 1])")
        check(len(names) == 1 and names[0].startswith("brisalven-new-"), f"caches: {names}")
    finally:
        page.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def changed_site():
    """A copy of the site, without the compressed files (the server would send the old ones),
    and a function that changes its page's title and its worker's cache name."""
    folder = tempfile.mkdtemp(prefix="brisalven-site-")
    site = os.path.join(folder, "site")
    shutil.copytree(ARGS.site, site)
    for name in os.listdir(site):
        if name.endswith((".gz", ".br")):
            os.remove(os.path.join(site, name))

    def change():
        for name, old, new in (("index.html", "<title>Brisalven", "<title>Brisalven anew"),
                               ("sw.js", 'const Cache = "brisalven-', 'const Cache = "brisalven-new-')):
            path = os.path.join(site, name)
            with open(path) as f:
                text = f.read()
            check(old in text, f"{name} has no {old!r}")
            with open(path, "w") as f:
                f.write(text.replace(old, new))
    return folder, site, change


def case_site_update_told():
    """A new version installed while the page is open is told, with a reload offered at once
    when no answer is half typed, else once the run has ended; the reload shows it."""
    folder, site, change = changed_site()
    server = SiteServer(site)
    page = Page(server.origin, path=None)
    notice = lambda: page.driver.execute_script(
        "const u = document.getElementById('update'), r = document.getElementById('reload');"
        "return [!u.hidden && u.offsetHeight > 0, u.textContent.trim(), !r.hidden && r.offsetHeight > 0]")
    try:
        page.open("/")
        page.wait_for_key_wait()
        page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const look = () => navigator.serviceWorker.controller ? done() : setTimeout(look, 20);"
            "look();")
        check(not notice()[0], f"a notice before any update: {notice()}")
        change()
        page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.getRegistration().then((r) => r.update()).then(done, done);")
        deadline = time.monotonic() + 20
        while not notice()[0] and time.monotonic() < deadline:
            time.sleep(0.1)
        told = notice()
        check(told[0] and "new version" in told[1] and told[2], f"the update told: {told}")
        page.type("3\n")
        page.wait_for_key_wait()
        told = notice()
        check(told[0] and "when this run ends" in told[1] and not told[2],
              f"with an answer typed: {told}")
        page.ctrl("c")
        page.wait_for_end()
        told = notice()
        check(told[0] and told[2], f"after the end: {told}")
        page.driver.find_element(By.ID, "reload").click()
        deadline = time.monotonic() + 20
        while (not page.driver.execute_script("return document.title").startswith("Brisalven anew")
               and time.monotonic() < deadline):
            time.sleep(0.1)
        check(page.driver.execute_script("return document.title").startswith("Brisalven anew"),
              "the reload did not show the new version")
        page.wait_for_key_wait()
        check(not notice()[0], f"the new version tells of an update: {notice()}")
    finally:
        page.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


# Runs driven inside the page, through its own key handler: each broken with Ctrl+C at its first
# question and started again with Enter once the end shows, as a keyboard user would. The heap
# is read there too, after a garbage collection: polling the page from here between runs would
# measure what chromedriver keeps of each call, not the page.
IN_PAGE_RUNS = """(async () => {
  const field = document.getElementById('keys');
  const press = (init) => field.dispatchEvent(new KeyboardEvent('keydown',
      Object.assign({bubbles: true, cancelable: true}, init)));
  const until = (test) => new Promise((done) => {
    const look = () => (test() ? done() : setTimeout(look, 1));
    look();
  });
  const waiting = () => {
    const s = window.brisalven.screen();
    return Module.page.waiters.length > 0 && s.cursor.visible && !s.end;
  };
  const runs = async (count) => {
    for (let run = 0; run < count; ++run) {
      await until(waiting);
      press({key: 'c', code: 'KeyC', ctrlKey: true});
      await until(() => window.brisalven.endShown());
      press({key: 'Enter', code: 'Enter'});
    }
    await until(waiting);
  };
  const heap = () => { gc(); gc(); return performance.memory.usedJSHeapSize; };
  await runs(20);
  const after20 = heap();
  await runs(180);
  return [after20, heap()];
})()"""


def case_heap_stays_flat():
    """The page's JavaScript heap after 200 runs is that after 20 (see IN_PAGE_RUNS)."""
    server = SiteServer(ARGS.site)
    page = Page(server.origin, path=None,
                arguments=["--js-flags=--expose-gc", "--enable-precise-memory-info"])
    page.server = server
    try:
        page.open("/")
        page.wait_for_key_wait()
        result = page.cdp("Runtime.evaluate", expression=IN_PAGE_RUNS, awaitPromise=True,
                          returnByValue=True, timeout=240000)
        check("exceptionDetails" not in result, f"the runs failed: {result}")
        after_20, after_200 = result["result"]["value"]
        print(f"heap after 20 runs {after_20 / 1024:.1f} KB, after 200 {after_200 / 1024:.1f} KB")
        check(after_200 - after_20 <= 50 * 1024,
              f"the heap grew from {after_20} to {after_200} bytes")
    finally:
        close(page)


def case_small_things():
    """The screen's text can be selected; buttons are 44 px tall; the keyboard opens on
    numbers; after the end no cursor waits, the status says what comes next, Enter runs again."""
    page = open_page()
    try:
        row = page.driver.find_elements(By.CSS_SELECTOR, "#screen .row")[7]
        ActionChains(page.driver).move_to_element_with_offset(row, -row.size["width"] // 2 + 2, 0) \
            .click_and_hold().move_to_element_with_offset(row, row.size["width"] // 2 - 2, 0) \
            .release().perform()
        selected = page.driver.execute_script("return window.getSelection().toString()")
        check(WIDTH_QUESTION in selected, f"selected {selected!r}")
        page.driver.find_element(By.ID, "frame").click()
        check(active_id(page) == "keys", "a click on the screen does not give it the keys")
        heights = page.driver.execute_script(
            "return Array.from(document.querySelectorAll('button')).filter(b => b.offsetHeight)"
            ".map(b => b.getBoundingClientRect().height)")
        check(heights and min(heights) >= 44, f"button heights {heights}")
        check(page.driver.execute_script("return document.getElementById('keys').inputMode")
              == "decimal", "the keyboard does not open on numbers")
        page.driver.execute_script("document.getElementById('letters').click()")
        check(page.driver.execute_script("return document.getElementById('keys').inputMode")
              == "text", "no way to the letters")
        # An input method's text shows at the cursor while it is composed.
        composing = page.driver.execute_script("""
            const keys = document.getElementById('keys'), shown = document.getElementById('composing');
            keys.dispatchEvent(new CompositionEvent('compositionupdate', {data: 'ka', bubbles: true}));
            const box = shown.getBoundingClientRect();
            const during = [shown.hidden, shown.textContent, box.width > 0];
            keys.dispatchEvent(new CompositionEvent('compositionend', {data: '', bubbles: true}));
            return during.concat([shown.hidden]);""")
        check(composing == [False, "ka", True, True], f"the composition shown: {composing}")
        page.ctrl("c")
        screen = page.wait_for_end()
        state = page.driver.execute_script(
            "return [document.getElementById('cursor').hidden,"
            " document.getElementById('status').textContent]")
        check(state[0], "the cursor still shows after the end")
        check("Enter or Run again" in state[1], f"the status says {state[1]!r}")
        # The result link is as tall as the buttons; it, the room's name and the sheet take the
        # page's own focus outline; the page and the browser's parts of it are dark.
        targets = page.driver.execute_script("""
            const outline = (id) => { const e = document.getElementById(id); e.focus();
              const style = getComputedStyle(e);
              return [style.outlineStyle, style.outlineWidth, style.outlineColor]; };
            const found = {link: document.getElementById('result-link').getBoundingClientRect().height,
                           room: document.getElementById('room-name').getBoundingClientRect().height,
                           outlines: ['result-link', 'room-name', 'worksheet-text'].map(outline),
                           scheme: getComputedStyle(document.documentElement).colorScheme,
                           meta: document.querySelector('meta[name=color-scheme]').content};
            document.getElementById('keys').focus();
            return found;""")
        check(targets["link"] >= 44 and targets["room"] >= 44, f"targets {targets}")
        check(targets["outlines"] == [["solid", "2px", "rgb(255, 255, 85)"]] * 3,
              f"focus outlines {targets['outlines']}")
        check(targets["scheme"] == "dark" and targets["meta"] == "dark", f"scheme {targets}")
        page.type("5")
        time.sleep(0.2)
        check(page.screen()["rows"] == screen["rows"], "a key typed after the end changed the screen")
        page.type("\n")
        screen = page.wait_for_key_wait()
        check(screen["end"] is None and screen["rows"][7].startswith("WIDTH IN FT."),
              "Enter did not run again", screen)
    finally:
        close(page)


def case_site_described_and_installable():
    """One heading, a description, a favicon and a manifest with its icon, a service worker,
    each file sent compressed as the browser accepts it, and nothing asked for in vain."""
    page = open_page()
    try:
        facts = page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const icon = document.querySelector('link[rel=icon]').href;
            const manifest = document.querySelector('link[rel=manifest]').href;
            fetch(manifest).then((r) => r.json()).then((m) =>
              Promise.all([fetch(icon), fetch(new URL(m.icons[0].src, manifest)),
                           navigator.serviceWorker.ready])
                .then(([a, b, worker]) => done({
                  headings: document.querySelectorAll('h1, h2, h3').length,
                  description: document.querySelector('meta[name=description]').content,
                  name: m.name, start: m.start_url, icon: a.status, manifestIcon: b.status,
                  worker: !!worker.active})))
              .catch((e) => done(String(e)));""")
        check(isinstance(facts, dict), f"facts: {facts}")
        check(facts["headings"] == 1 and len(facts["description"]) > 40, f"facts: {facts}")
        check(facts["icon"] == 200 and facts["manifestIcon"] == 200 and facts["worker"] and
              facts["name"].startswith("Brisalven"), f"facts: {facts}")
        sizes = page.driver.execute_script(
            "return performance.getEntriesByType('resource').filter(e => e.name.endsWith('.wasm'))"
            ".map(e => [e.encodedBodySize, e.decodedBodySize])")
        check(sizes and sizes[0][0] < sizes[0][1] * 0.5, f"the program was not compressed: {sizes}")
        failed = [entry for entry in page.server.served if entry[1] not in (200, 304)]
        check(failed == [], f"requests that failed: {failed}")
        check(page.errors() == [], f"console errors: {page.errors()}")
    finally:
        close(page)
    served_forms()


def served_forms():
    """The server's answer by Accept-Encoding: brotli, else gzip, else the file itself."""
    server = SiteServer(ARGS.site)
    try:
        for name in ("index.html", "brisalven.wasm", "sw.js"):
            with open(os.path.join(ARGS.site, name), "rb") as f:
                plain = f.read()
            for accept, coding, suffix in (("gzip, deflate, br", "br", ".br"),
                                           ("gzip", "gzip", ".gz"), ("br;q=0, gzip", "gzip", ".gz"),
                                           ("identity", None, "")):
                request = urllib.request.Request(f"{server.origin}/{name}",
                                                 headers={"Accept-Encoding": accept})
                with urllib.request.urlopen(request) as response:
                    body = response.read()
                    got = response.headers.get("Content-Encoding")
                with open(os.path.join(ARGS.site, name + suffix), "rb") as f:
                    expected = f.read()
                check(got == coding and body == expected,
                      f"{name} for {accept!r}: {got}, {len(body)} bytes")
                if coding == "gzip":
                    check(gzip.decompress(body) == plain, f"{name}.gz is not {name}")
    finally:
        server.close()


def native_output(keys, output):
    done = subprocess.run([ARGS.brisalven, "--output=" + output], input=keys.encode(),
                          stdout=subprocess.PIPE, timeout=60)
    return done.stdout.decode()


def worksheet_of(page):
    return page.driver.execute_script("return window.brisalven.worksheet()")


def link_of(page):
    return page.driver.execute_script("return window.brisalven.link()")


# Answers in the other forms of number entry, a menu answer that selects nothing and a negative
# area, for the worksheet and the link to carry as typed.
FORMS_ANSWERS = ["&H3", " 10 ", "2", "", "-5", "1", "0", "1.5E1", "4", "", "", "", "7.25", "",
                 "20", "2", "", "", "", "", "", "180", "", "180", "2", "750"]


def case_worksheet_panel():
    """The worksheet below the screen when the run ends: the native program's text, JSON and
    CSV for the same answers; Save JSON and Save CSV hand over exactly those."""
    keys = answers(FORMS_ANSWERS)
    page = open_page()
    try:
        check(worksheet_of(page) is None and link_of(page) is None, "a worksheet before the end")
        check(not page.driver.find_element(By.ID, "worksheet").is_displayed(), "panel shown early")
        page.type(keys)
        screen = page.wait_for_end()
        check(screen["end"] == {"status": 0}, "not a normal end", screen)
        check(page.driver.find_element(By.ID, "worksheet").is_displayed(), "no worksheet panel")
        text = page.driver.execute_script(
            "return document.getElementById('worksheet-text').textContent")
        check(text == native_output(keys, "worksheet"), "the panel is not the native worksheet:\n"
              + text)
        check(worksheet_of(page) == json.loads(native_output(keys, "json")),
              f"worksheet() differs from the native JSON: {worksheet_of(page)}")
        record_saves(page)
        page.driver.find_element(By.ID, "save-json").click()
        page.driver.find_element(By.ID, "save-csv").click()
        saved = saved_files(page)
        check(saved == [native_output(keys, "json"), "brisalven-worksheet.json",
                        native_output(keys, "csv"), "brisalven-worksheet.csv"], f"saved {saved}")
    finally:
        close(page)


WORKSHEET_LOADING = "Loading the worksheet..."
WORKSHEET_FAILURE = "The worksheet could not be loaded. Reload the page to try again."


def sheet_texts(page):
    """The worksheet's table and its items, as the panel shows them."""
    return page.driver.execute_script(
        "return ['worksheet-text', 'worksheet-items'].map((id) =>"
        " document.getElementById(id).textContent)")


def case_worksheet_waits_for_the_house():
    """The house's program renders the worksheet: until it has come the panel says so (the link
    is there already), then shows the native program's worksheet once; a program that cannot
    be had is told once, the panel says the worksheet is missing, and Save tries again."""
    keys = answers(FORMS_ANSWERS)
    page = open_page(delays={"/brisalven_house.wasm": 3.0})
    try:
        page.type(keys)
        panel = page.driver.find_element(By.ID, "worksheet")
        page.wait_for(lambda s: s["end"] is not None and panel.is_displayed(), "the panel")
        check(sheet_texts(page) == [WORKSHEET_LOADING] * 2, f"shown {sheet_texts(page)}")
        check(worksheet_of(page) is None and link_of(page) is not None,
              f"the worksheet {worksheet_of(page)}, the link {link_of(page)}")
        page.driver.execute_script(
            "const box = document.getElementById('worksheet-text');"
            "window.sheets = [];"
            "new MutationObserver(() => window.sheets.push(box.textContent))"
            ".observe(box, {childList: true, characterData: true, subtree: true});")
        page.wait_for_end()
        sheet = native_output(keys, "worksheet")
        check(sheet_texts(page)[0] == sheet, "the panel is not the native worksheet:\n" +
              sheet_texts(page)[0])
        check(page.driver.execute_script("return window.sheets") == [sheet], "shown again")
        check(worksheet_of(page) == json.loads(native_output(keys, "json")),
              f"worksheet() differs from the native JSON: {worksheet_of(page)}")
        check(not [t for t in page.told() if "could not be loaded" in t], f"told {page.told()}")
    finally:
        close(page)
    page = open_page(pages={"/brisalven_house.wasm": ("application/wasm", b"not a program")})
    try:
        page.type(keys)
        page.wait_for_end()
        failures = lambda: page.told().count(HOUSE_FAILURE)
        page.wait_for(lambda s: failures() == 1 and sheet_texts(page)[0] == WORKSHEET_FAILURE,
                      "the failure told and shown")
        check(sheet_texts(page) == [WORKSHEET_FAILURE] * 2, f"shown {sheet_texts(page)}")
        check(worksheet_of(page) is None and link_of(page) is not None, "no link")
        record_saves(page)
        page.driver.find_element(By.ID, "save-json").click()
        page.wait_for(lambda s: failures() == 2, "the failure told again")
        time.sleep(0.5)
        check(failures() == 2 and saved_files(page) == [], f"told {page.told()}")
        check(not [t for t in page.told() if t == WORKSHEET_FAILURE], f"told {page.told()}")
    finally:
        close(page)


def case_worksheet_printed_on_one_page():
    """Printed, the final screen and the worksheet share one page, without the buttons."""
    page = open_page()
    try:
        page.type(answers(EVERY_MENU_ANSWERS))
        page.wait_for_end()
        pdf = base64.b64decode(page.driver.print_page())
        pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
        check(pages == 1, f"printed on {pages} pages")
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        shown = page.driver.execute_script(
            "return ['bar', 'worksheet-bar', 'frame', 'worksheet-text'].map((id) =>"
            " getComputedStyle(document.getElementById(id)).display !== 'none')")
        check(shown == [False, False, True, True], f"printed: bar, buttons, screen, sheet {shown}")
        # The room's name, if given, and the day, on the printed sheet only.
        printed = lambda: page.driver.execute_script(
            "const e = document.getElementById('printed-for');"
            "return [getComputedStyle(e).display !== 'none', e.textContent]")
        today = page.driver.execute_script(
            "const d = new Date(); return d.getFullYear() + '-' +"
            " String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0')")
        check(printed() == [True, f"Printed {today}."], f"printed for {printed()}")
        room = page.driver.find_element(By.ID, "room-name")
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        room.send_keys("Office 2")
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        check(printed() == [True, f"Room: Office 2. Printed {today}."], f"printed for {printed()}")
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        check(not printed()[0], "the printed heading shows on the screen")
        pdf = base64.b64decode(page.driver.print_page())
        pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
        check(pages == 1, f"with the room's name printed on {pages} pages")
    finally:
        close(page)


def replayed(link, first_screen, first_sheet, fragment=None):
    """The link in a fresh page: the same final screen and worksheet, with no key typed, and a
    link of its own that ends in `fragment` (the given link's own, unless told)."""
    server = SiteServer(ARGS.site)
    try:
        page = Page(server.origin, path=None)
        try:
            check(link.startswith("http://") and "#" in link, f"link {link}")
            page.open(link[link.index("/", len("http://")):])
            screen = page.wait_for_end()
            check(screen["rows"] == first_screen["rows"] and
                  screen["colors"] == first_screen["colors"] and
                  screen["end"] == first_screen["end"],
                  "the replayed run ends on another screen\nfirst:\n" + describe(first_screen),
                  screen)
            check(worksheet_of(page) == first_sheet, "the replayed run has another worksheet")
            fragment = fragment or link[link.index("#"):]
            check(link_of(page).endswith(fragment), f"the replayed run links to {link_of(page)}")
        finally:
            page.close()
    finally:
        server.close()


def fragment_of(link):
    return link[link.index("#"):]


def case_result_link():
    """The result link holds every line the run took, the ones asked again too, and the line
    at a break; opened in a fresh page it replays them as typeahead. Keys typed ahead and never
    read are not in it."""
    # Keys, whether a Ctrl+C follows them, keys typed after it, and the link's fragment.
    runs = (
        (answers(FORMS_ANSWERS), False, "",
         "#lines=" + "".join(quote(a, safe="") + "," for a in FORMS_ANSWERS)),
        (answers(["3", "10", "1", "&H2"]), True, "", "#lines=3,10,1,%26H2,&end=break"),
        ("", True, "", "#lines=&end=break"),
        # A run-time error: what is typed behind the answer it took is never read (an Enter
        # after the end would start a run again).
        (answers(["1", "1E37", "1"]) + "7 7", False, "", "#lines=1,1E37,1,"),
        # Asked again for words, for two numbers and for a number too large; broken in the
        # middle of a line, with keys typed behind the break.
        ("abc\n1 2\n1E39\n3\n\n12", True, "99", "#lines=abc,1%202,1E39,3,,12&end=break"),
    )
    for keys, breaks, behind, expected in runs:
        page = open_page()
        try:
            page.type(keys)
            if breaks:
                page.wait_for_key_wait()
                page.ctrl("c")
                page.type(behind)
            screen = page.wait_for_end()
            link = link_of(page)
            check(fragment_of(link) == expected, f"link {link}, expected {expected}")
            replayed(link, screen, worksheet_of(page))
        finally:
            close(page)


def case_result_link_in_the_same_tab():
    """A result link put into the address bar of a page already open changes only the fragment:
    the page loads again and replays it. A fragment that is not a link of ours changes nothing."""
    page = open_page()
    try:
        page.type(answers(FORMS_ANSWERS))
        first_screen = page.wait_for_end()
        link, first_sheet = link_of(page), worksheet_of(page)
    finally:
        close(page)
    page = open_page()
    try:
        page.driver.execute_script("window.notLoadedAgain = true; location.hash = '#top';")
        page.type("12")
        page.wait_for(lambda s: s["rows"][7].rstrip().endswith("ROOM? 12"), "the keys typed after #top")
        check(page.driver.execute_script("return window.notLoadedAgain === true"),
              "#top loaded the page again")
        page.driver.execute_script("location.hash = arguments[0]", fragment_of(link))
        screen = page.wait_for(lambda s: s["end"] is not None and worksheet_of(page) is not None,
                               "the replayed run's end")
        check(screen["rows"] == first_screen["rows"] and screen["end"] == first_screen["end"],
              "the replayed run ends on another screen\nfirst:\n" + describe(first_screen), screen)
        check(worksheet_of(page) == first_sheet, "the replayed run has another worksheet")
        check(fragment_of(link_of(page)) == fragment_of(link), f"it links to {link_of(page)}")
    finally:
        close(page)


def case_result_link_of_old_and_malformed_fragments():
    """A link of the first form (accepted answers only, named so) still replays; a fragment
    that is not a link of ours starts a run of its own."""
    page = open_page()
    try:
        page.type("3\n10\n")
        page.wait_for_key_wait()
        page.ctrl("c")
        screen = page.wait_for_end()
        base = link_of(page)[:link_of(page).index("#")]
        replayed(base + "#answers=3,10,&end=break", screen, worksheet_of(page),
                 "#lines=3,10,&end=break")
    finally:
        close(page)
    for fragment in ("#lines=%E0%A4%A,", "#answer=3,", "#lines", "#top"):
        server = SiteServer(ARGS.site)
        page = Page(server.origin, path=None)
        page.server = server
        try:
            page.open("/" + fragment)
            screen = page.wait_for_key_wait()
            check(final_rows(screen)[-1].startswith("WIDTH IN FT.") and
                  final_rows(screen)[-1].endswith("ROOM?") and screen["cursor"]["row"] == 8,
                  f"{fragment} typed something", screen)
        finally:
            close(page)


# The page after the run, and the run on small, zoomed and read-out pages.

def view_of(page):
    return page.driver.execute_script(
        "return document.documentElement.classList.contains('view-text') ? 'text' : 'screen'")


def glyph_px(page):
    return page.driver.execute_script(
        "return parseFloat(getComputedStyle(document.getElementById('screen')).fontSize)")


def end_shown(page):
    """The result screen, the status and the worksheet after the end, as a reader sees them."""
    return page.driver.execute_script("""
        const shown = (id) => { const e = document.getElementById(id);
                                return !!e && e.offsetHeight > 0 && !e.closest('[hidden]'); };
        return {status: document.getElementById('status').textContent, worksheet: shown('worksheet'),
                again: shown('again'), end: window.brisalven.screen().end}""")


def case_typeahead_dropped_at_the_end():
    """Keys typed in the same burst as the last answer, or behind an answer that ends the run
    early, are the run's typeahead: the end drops them and stays, in both views. A key pressed
    once the end shows starts a new run."""
    runs = ((answers([""] * QUESTIONS) + "\n\n", 0, "TONNAGE SIZE = 0"),
            ("\n" * 9 + "1E38\n" + "\n" * 3, 3, "Overflow at address "))
    for view in ("screen", "text"):
        for keys, status, shown in runs:
            page = open_page()
            try:
                if view != view_of(page):
                    page.driver.find_element(By.ID, "view").click()
                    page.driver.find_element(By.ID, "keys").click()
                check(view_of(page) == view, f"not the {view} view")
                page.type(keys)
                screen = page.wait_for_end()
                page.wait_for(lambda s: page.driver.execute_script(
                    "return window.brisalven.endShown()"), "the end shown")
                time.sleep(0.5)  # time for a new run to start, were one started
                screen = page.screen()
                state = end_shown(page)
                check(screen["end"] == {"status": status} and
                      any(row.startswith(shown) for row in screen["rows"]),
                      f"{view} view, {keys!r}: not the end", screen)
                check(state["worksheet"] and state["again"] and
                      state["status"].startswith("The run ended"),
                      f"{view} view, {keys!r}: after the end {state}", screen)
                check_final_rows(screen, keys)
                page.type("\n")
                screen = page.wait_for_key_wait()
                check(screen["rows"][7].startswith("WIDTH IN FT."), "Enter did not run again",
                      screen)
            finally:
                close(page)


def case_screen_keeps_its_size_after_a_run():
    """After a run at 1280x800, a resize by 10 px, a larger window and a zoom to 110% keep the
    80x25 screen, its glyphs as large as the window allows, before and after Run again."""
    sizes = ((1270, 800, 1), (1920, 1080, 1), (1164, 727, 1.1), (1280, 800, 1))
    page = open_page(lambda page: page.emulate_screen(1280, 800, 1))
    try:
        fitted = {}
        for width, height, scale in sizes:
            page.emulate_screen(width, height, scale)
            time.sleep(0.3)
            fitted[width] = glyph_px(page)
        check(fitted[1280] >= 12 and view_of(page) == "screen",
              f"at 1280x800: the {view_of(page)} view, {fitted[1280]} px glyphs")
        page.type(answers(EVERY_MENU_ANSWERS))
        page.wait_for_end()
        for again in (False, True):
            if again:
                page.click_run_again()
                page.wait_for_key_wait()
            for width, height, scale in sizes:
                page.emulate_screen(width, height, scale)
                time.sleep(0.3)
                check(view_of(page) == "screen" and glyph_px(page) == fitted[width],
                      f"{'run again, ' if again else ''}{width}x{height} at {scale}: the "
                      f"{view_of(page)} view, {glyph_px(page)} px glyphs, {fitted[width]} before")
    finally:
        close(page)


def in_window(page, script):
    """Whether the element that `script` returns is inside the window, and its box; given a
    moment to get there after what the window did last (a resize comes late)."""
    deadline = time.monotonic() + 1
    while True:
        inside, box = in_window_now(page, script)
        if inside or time.monotonic() > deadline:
            return inside, box
        time.sleep(0.05)


def in_window_now(page, script):
    return page.driver.execute_script(
        "const e = (() => {" + script + "})(); if (!e) return [false, null];"
        "const b = e.getBoundingClientRect();"
        "return [b.height > 0 && b.top >= 0 && b.bottom <= innerHeight + 0.5 && b.left >= 0 &&"
        " b.left < innerWidth, [b.top, b.bottom, innerHeight]]")


def case_line_in_view_at_400_percent():
    """A 1280x800 window at 400% (320x200 CSS px): the line being typed is in the window at
    every question, and at the end the TONNAGE line is; in the 80x25 screen too."""
    page = open_page(lambda page: page.emulate_screen(320, 200, 4))
    current = "return document.getElementById('current')"
    try:
        check(view_of(page) == "text", "not the text view")
        for count, answer in enumerate(EVERY_MENU_ANSWERS):
            inside, box = in_window(page, current)
            check(inside, f"at answer {count + 1} the line being typed is outside the window: "
                  f"{box}", page.screen())
            page.type(answer + "\n")
            page.wait_for(lambda s: s["end"] is not None or page.driver.execute_script(
                "return Module.page.waiters.length") > 0, "the next question")
        page.wait_for_end()
        tonnage = ("return Array.from(document.querySelectorAll('#lines div'))"
                   ".find((d) => d.textContent.startsWith('TONNAGE SIZE'))")
        inside, box = in_window(page, tonnage)
        check(inside, f"the TONNAGE line is outside the window: {box}")
        page.driver.find_element(By.ID, "view").click()
        page.driver.execute_script("document.getElementById('keys').focus()")
        page.type("\n")
        page.wait_for_key_wait()
        page.type("3\n")
        page.wait_for_key_wait()
        inside, box = in_window(page, "return document.querySelectorAll('#screen .row')"
                                      "[window.brisalven.screen().cursor.row - 1]")
        check(inside, f"in the 80x25 screen the cursor's row is outside the window: {box}")
    finally:
        close(page)


def case_key_field_named_by_the_question():
    """The key field's accessible name is the question waiting: a plain question, the same
    after a redo (which the log tells again), a menu with its question; its description is
    short, the help being on the page."""
    page = open_page()
    try:
        name, description = page.accessible("#keys")
        check(name == WIDTH_QUESTION, f"at the first question the field is named {name!r}")
        check(0 < len(description) <= 80, f"the field is described as {description!r}")
        page.type("1E39\n")
        page.wait_for(lambda s: final_rows(s)[-1] == "?" and s["cursor"]["visible"], "the redo")
        page.wait_for_key_wait()
        name, _ = page.accessible("#keys")
        check(name == WIDTH_QUESTION, f"after the redo the field is named {name!r}")
        told = page.told()[-1]
        check(told == "Overflow\n?Redo from start\n" + WIDTH_QUESTION,
              f"after the redo the log says {told!r}")
        page.type("3\n10\n")
        page.wait_for(lambda s: s["rows"][-1] or "ENTER (1-2-3)?" in "".join(s["rows"]),
                      "the shading menu")
        page.wait_for_key_wait()
        name, _ = page.accessible("#keys")
        menu = "1......NO SHADES 2......INSIDE SHADES 3......OUTSIDE AWNINGS ENTER (1-2-3)?"
        check(" ".join(name.split()) == menu, f"at the menu the field is named {name!r}")
    finally:
        close(page)


def case_worksheet_on_a_phone():
    """At 390x844 the worksheet lays each item out on two lines, with the same texts as the
    table, FACTOR and GAIN in the box and no sideways scroll; on a desktop it is the table."""
    keys = answers(FORMS_ANSWERS)
    page = open_page(lambda page: page.emulate_screen(390, 844, 3, mobile=True))
    try:
        page.type(keys)
        page.wait_for_end()
        laid = page.driver.execute_script("""
            const items = document.getElementById('worksheet-items');
            const table = document.getElementById('worksheet-text');
            const box = items.getBoundingClientRect();
            const heads = Array.from(items.querySelectorAll('.numbers span'))
              .filter((s) => s.textContent === 'FACTOR' || s.textContent === 'GAIN')
              .map((s) => { const b = s.getBoundingClientRect();
                            return [s.textContent, b.left >= box.left && b.right <= box.right &&
                                    b.right <= innerWidth && b.width > 0]; });
            return {items: getComputedStyle(items).display, table: getComputedStyle(table).display,
                    overflow: [items.scrollWidth - items.clientWidth,
                               document.documentElement.scrollWidth - innerWidth],
                    heads,
                    texts: Array.from(items.querySelectorAll('.line, .numbers span'))
                      .map((e) => e.textContent).join(' ').split(/\\s+/).filter((t) => t)}""")
        check(laid["items"] != "none" and laid["table"] == "none", f"laid out {laid}")
        check(laid["overflow"][0] <= 0 and laid["overflow"][1] <= 0,
              f"scrolls sideways by {laid['overflow']}")
        check(laid["heads"] == [["FACTOR", True], ["GAIN", True]], f"the headings {laid['heads']}")
        table = [t for t in native_output(keys, "worksheet").split() if not re.fullmatch("-+", t)]
        check(laid["texts"] == table, "the items do not hold the table's texts:\n" +
              " ".join(laid["texts"]) + "\n" + " ".join(table))
        page.emulate_screen(1024, 768, 1)
        time.sleep(0.3)
        shown = page.driver.execute_script(
            "return ['worksheet-items', 'worksheet-text'].map((id) =>"
            " getComputedStyle(document.getElementById(id)).display)")
        check(shown[0] == "none" and shown[1] != "none", f"on a desktop: {shown}")
    finally:
        close(page)


# The house: rooms added from runs, and what the rooms' batch of the command makes of its file.

HOSTILE_NAME = 'Hall, "big" <b>&amp;</b>'


def house_of(page):
    """The house once it has done what it was asked, its program loaded."""
    return page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "window.brisalven.houseReady().then(() => { const h = window.brisalven.house();"
        " done({csv: h.csv, table: h.table, link: h.link, rooms: h.rooms,"
        " records: {csv: h.records('csv'), json: h.records('json')}}); });")


def command_rooms(csv_text, *options):
    """brisalven --rooms=house.csv of the page's house file: its standard output and status."""
    folder = tempfile.mkdtemp(prefix="brisalven-house-")
    try:
        with open(os.path.join(folder, "house.csv"), "w", encoding="utf-8", newline="") as out:
            out.write(csv_text)
        done = subprocess.run([ARGS.brisalven, "--rooms=house.csv", *options], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return done.stdout.decode(), done.returncode
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def command_table(csv_output):
    """The first cells of each record after the header, as the page's table holds them."""
    import csv as csv_module
    import io
    rows = list(csv_module.reader(io.StringIO(csv_output, newline="")))
    return [row[:6] for row in rows[1:]]


def check_house_is_the_commands(house):
    csv_output, _ = command_rooms(house["csv"])
    check(house["records"]["csv"] == csv_output, "the page's CSV records differ from --rooms:\n" +
          house["records"]["csv"] + "\n" + csv_output)
    check(house["table"] == command_table(csv_output),
          f"the table {house['table']}, --rooms {command_table(csv_output)}")
    json_output, _ = command_rooms(house["csv"], "--output=json")
    check(house["records"]["json"] == json_output, "the JSON Lines differ from --rooms")


def add_room(page, keys, name):
    page.type(keys)
    page.wait_for_end()
    room = page.driver.find_element(By.ID, "room-name")
    room.clear()
    room.send_keys(name)
    page.driver.find_element(By.ID, "add-room").click()


def two_rooms(page):
    add_room(page, answers(EVERY_MENU_ANSWERS), "Living room")
    page.click_run_again()
    page.wait_for_key_wait()
    add_room(page, answers(["1E37"]), HOSTILE_NAME)


def case_house_of_two_rooms():
    """Two rooms typed, named and added, and a third broken in the middle of a line (its lines
    kept for the link, the answers it took in the file): the house's file, its table and its
    house row are what brisalven --rooms writes for that file; a reload, an offline reload and
    the house link in a fresh profile keep the house."""
    page = open_page()
    try:
        two_rooms(page)
        page.click_run_again()
        page.wait_for_key_wait()
        page.type(answers(["3", "10", "1"]) + "&H2")
        page.wait_for_key_wait()
        page.ctrl("c")
        page.wait_for_end()
        page.driver.find_element(By.ID, "room-name").clear()
        page.driver.find_element(By.ID, "add-room").click()
        house = house_of(page)
        check([room["name"] for room in house["rooms"]] == ["Living room", HOSTILE_NAME, ""],
              f"the rooms {house['rooms']}")
        # A file holds no break: what the broken run did not answer is Enter alone there.
        check([row[4] for row in house["table"]] == ["done", "error", "done", "total"],
              f"the statuses {house['table']}")
        check(house["rooms"][2] == {"name": "", "lines": ["3", "10", "1"], "atBreak": "&H2",
                                    "breaks": True}, f"the broken room {house['rooms'][2]}")
        check_house_is_the_commands(house)
        shown = page.driver.execute_script(
            "return [...document.querySelectorAll('#house-table tbody tr, #house-table tfoot tr')]"
            ".map((row) => [...row.cells].slice(1, 4).map((cell) => cell.textContent))")
        check(shown == [row[1:4] for row in house["table"]], f"the table shows {shown}")
        told = [t for t in page.told() if t.startswith("Added")]
        check(told == ["Added room 3 to the house. Its run ended by a break: in the house, the"
                       " questions it did not answer are answered with Enter alone (0). House: 3"
                       " rooms, " + house["table"][3][1] + " B.T.U. per hour."], f"told {told}")
        page.open("/")
        page.wait_for_key_wait()
        check(house_of(page)["csv"] == house["csv"], "a reload lost the house")
        page.server.close()
        page.cdp("Network.enable")
        page.cdp("Network.emulateNetworkConditions", offline=True, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)
        page.open("/")
        page.wait_for_key_wait()
        check(house_of(page)["csv"] == house["csv"], "an offline reload lost the house")
        link = house["link"]
    finally:
        page.close()
    server = SiteServer(ARGS.site)
    try:
        fresh = Page(server.origin, path=None)
        try:
            fresh.open_url(server.origin + "/" + link[link.index("#"):])
            fresh.wait_for_key_wait()
            linked = house_of(fresh)
            check(linked["csv"] == house["csv"], "the house link gives another house:\n" +
                  linked["csv"] + "\n" + house["csv"])
            check(linked["table"] == house["table"], "the house link gives another table")
        finally:
            fresh.close()
    finally:
        server.close()


def case_house_rooms_rearranged():
    """Rename, move and remove keep the table the command's; Open runs a room again from its
    lines, and its run replaces it."""
    page = open_page()
    try:
        two_rooms(page)
        field = page.driver.find_elements(By.CSS_SELECTOR, "#house-rooms .room-name")[0]
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("Lounge" + Keys.ENTER)
        check(page.driver.switch_to.active_element == field, "the renamed field lost the focus")
        page.driver.find_element(By.CSS_SELECTOR, "#house-rooms [aria-label='Down Lounge']").click()
        house = house_of(page)
        check([room["name"] for room in house["rooms"]] == [HOSTILE_NAME, "Lounge"],
              f"after rename and move {house['rooms']}")
        check_house_is_the_commands(house)
        page.driver.find_element(By.CSS_SELECTOR, "#house-rooms [aria-label='Open Lounge']").click()
        screen = page.wait_for_end()
        check(screen["end"] == {"status": 0}, "the opened room's run", screen)
        check(page.driver.execute_script("return window.brisalven.link()").endswith(
            "#lines=" + "".join(a + "," for a in EVERY_MENU_ANSWERS)), "the opened room's lines")
        replace = page.driver.find_element(By.ID, "replace-room")
        check(replace.is_displayed(), "no Replace in house after the opened run")
        replace.click()
        check(house_of(page)["csv"] == house["csv"], "replaced by the same run, the house changed")
        page.driver.find_element(By.CSS_SELECTOR,
                                 "#house-rooms [aria-label^='Remove Hall']").click()
        house = house_of(page)
        check([room["name"] for room in house["rooms"]] == ["Lounge"], f"removed {house['rooms']}")
        check_house_is_the_commands(house)
        check(any(t.startswith("Removed Hall") for t in page.told()), f"told {page.told()}")
    finally:
        close(page)


def docs_file(name):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", name),
              encoding="utf-8") as f:
        return f.read()


def open_file(page, path):
    opened = ("return window.brisalven.told().filter((t) => /^(Opened|Not opened)/.test(t))"
              ".length")
    before = page.driver.execute_script(opened)
    page.driver.find_element(By.ID, "open-house").send_keys(path)
    page.wait_for(lambda s: page.driver.execute_script(opened) > before, "the file opened")


def case_house_opened_from_a_file():
    """Open of docs/house.csv shows the command's table for it, and so do the command's JSON
    Lines and CSV of it; a malformed file the command's messages of its rows; a file the batch
    cannot read leaves the house and says why."""
    folder = tempfile.mkdtemp(prefix="brisalven-open-")
    page = open_page()
    try:
        here = os.path.dirname(os.path.abspath(__file__))
        open_file(page, os.path.abspath(os.path.join(here, "..", "..", "docs", "house.csv")))
        house = house_of(page)
        expected, _ = command_rooms(docs_file("house.csv"))
        check(house["table"] == command_table(expected), f"docs/house.csv: {house['table']}")
        check_house_is_the_commands(house)
        # What the command wrote of it, as JSON Lines and as CSV, reads back as the same rooms.
        for option in ("--output=json", "--output=csv"):
            written = os.path.join(folder, "written" + option[-5:].replace("=", "."))
            with open(written, "w", encoding="utf-8", newline="") as out:
                out.write(command_rooms(docs_file("house.csv"), option)[0])
            open_file(page, written)
            back = house_of(page)
            check(back["table"] == house["table"], f"{option} read back: {back['table']}")
            check_house_is_the_commands(back)
        malformed = os.path.join(folder, "rooms.csv")
        with open(malformed, "w", encoding="utf-8", newline="") as out:
            out.write("room,doorWidth,persons\r\nA,abc,1\r\nB,3,1 2\r\nC,1E39,\r\n")
        open_file(page, malformed)
        house = house_of(page)
        messages = [row[5] for row in house["table"][:-1]]
        check(len(messages) == 3 and messages[0].startswith("house.csv:2:3: doorWidth: ") and
              messages[1] == "" and messages[2].startswith("house.csv:4:3: doorWidth: "),
              f"the messages {messages}")
        check_house_is_the_commands(house)
        shown = page.driver.execute_script(
            "return [...document.querySelectorAll('#house-rooms .message div')]"
            ".map((m) => m.textContent)")
        check(shown == [m for m in messages if m], f"the table shows {shown}")
        unreadable = os.path.join(folder, "notes.csv")
        with open(unreadable, "w", encoding="utf-8") as out:
            out.write("colour,size\nred,3\n")
        open_file(page, unreadable)
        check(house_of(page)["csv"] == house["csv"], "an unreadable file changed the house")
        problems = page.driver.find_element(By.ID, "house-problems").text
        _, status = command_rooms("colour,size\nred,3\n")
        check(status == 2 and "unknown column" in problems, f"told {problems!r}")
    finally:
        close(page)
        shutil.rmtree(folder, ignore_errors=True)


def case_house_report_printed():
    """The page's report is the command's --rooms --output=html of the house's file, but for
    its date; printed, the house table and one page a room."""
    page = open_page()
    try:
        two_rooms(page)
        house = house_of(page)
        report = page.driver.execute_script("return window.brisalven.house().report()")
        expected, _ = command_rooms(house["csv"], "--output=html",
                                    "--link-base=" + page.server.origin + "/")
        day = re.compile(r"\d{4}-\d{2}-\d{2}")
        check(day.sub("DAY", report) == day.sub("DAY", expected),
              "the page's report differs from the command's")
        check("<script" not in report and HOSTILE_NAME not in report, "a name not escaped")
        folder = tempfile.mkdtemp(prefix="brisalven-report-")
        try:
            path = os.path.join(folder, "report.html")
            with open(path, "w", encoding="utf-8") as out:
                out.write(report)
            page.open_url("file://" + path)
            pdf = base64.b64decode(page.driver.print_page())
            pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
            check(pages == 1 + len(house["rooms"]), f"printed on {pages} pages")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        close(page)


HOUSE_FAILURE = "The house could not be loaded. Reload the page to try again."


def case_house_loaded_when_needed():
    """The page itself fetches nothing of the house's program before the first question, nor
    while a run goes on: it loads it once a run ends, and says so meanwhile; a program that
    cannot be had is told, and the next use of the house tries again."""
    page = open_page()
    try:
        fetched = ("return performance.getEntriesByType('resource').map((e) => e.name)"
                   ".filter((name) => /brisalven_house[.]/.test(name)).length")
        page.type(answers([""] * (QUESTIONS - 1)))
        page.wait_for_key_wait()
        check(page.driver.execute_script(fetched) == 0, "the house was fetched during the run")
        page.driver.execute_script(
            "const caption = document.getElementById('house-caption');"
            "window.captions = [];"
            "new MutationObserver(() => window.captions.push(caption.textContent))"
            ".observe(caption, {childList: true, characterData: true, subtree: true});")
        page.type(answers([""]))
        page.wait_for_end()
        house = house_of(page)
        captions = page.driver.execute_script("return window.captions")
        check(captions == ["Loading the house...", "No rooms yet"] and house["rooms"] == [],
              f"the captions {captions}, the rooms {house['rooms']}")
        check(page.driver.execute_script(fetched) == 2, "the house's program not fetched once")
    finally:
        close(page)
    page = open_page(pages={"/brisalven_house.wasm": ("application/wasm", b"not a program")})
    try:
        page.type(answers([""] * QUESTIONS))
        page.wait_for_end()
        failures = lambda: page.told().count(HOUSE_FAILURE)
        page.wait_for(lambda s: failures() == 1, "the failure told")
        caption = page.driver.find_element(By.ID, "house-caption").text
        check(caption == HOUSE_FAILURE, f"the caption {caption!r}")
        # A loaded machine may offer the button a moment after the failure is told.
        add = page.driver.find_element(By.ID, "add-room")
        page.wait_for(lambda s: add.is_enabled(), "Add to house offered")
        add.click()
        page.wait_for(lambda s: failures() == 2, "the failure told again")
    finally:
        close(page)


def case_house_on_a_phone():
    """A house of three rooms: at 390x844, 320x200 and 640x400 (1280x800 at 200%) nothing
    scrolls sideways, and the table keeps its caption and headers."""
    page = open_page()
    try:
        two_rooms(page)
        page.click_run_again()
        page.wait_for_key_wait()
        add_room(page, answers([""] * QUESTIONS), "Hall")
        for width, height in ((390, 844), (320, 200), (640, 400)):
            page.emulate_screen(width, height, 2, mobile=True)
            time.sleep(0.3)
            laid = page.driver.execute_script(
                "const t = document.getElementById('house-table');"
                "return {overflow: document.documentElement.scrollWidth - window.innerWidth,"
                " wide: t.getBoundingClientRect().right - window.innerWidth,"
                " caption: t.caption.textContent, heads: t.tHead.rows[0].cells.length}")
            check(laid["overflow"] <= 0 and laid["wide"] <= 0, f"at {width}px: {laid}")
            check(laid["caption"] == "House: 3 rooms" and laid["heads"] == 5, f"{laid}")
    finally:
        close(page)


# The page's later part: the worksheet, the house and the links' coding, fetched once the first
# question is drawn.

LATER = "/page_later.js"
LATER_FAILURE = "The worksheet and the house could not be loaded. Reload the page to try again."


def page_at(path, **serving):
    """The page at `path` on a server of its own, not waited for."""
    server = SiteServer(ARGS.site, **serving)
    page = Page(server.origin, path=None)
    page.server = server
    try:
        page.open(path)
    except BaseException:
        close(page)
        raise
    return page


def later_arrived(page):
    return page.driver.execute_script(
        "return window.brisalven.worksheet() !== null || window.brisalven.link() !== null ||"
        " performance.getEntriesByType('resource').some((e) => e.name.endsWith('/page_later.js'))")


def record_saves(page):
    """From now on window.savedFiles lists what the page saves: each file's contents and name."""
    page.driver.execute_script(
        "window.savedFiles = [];"
        "const create = URL.createObjectURL;"
        "URL.createObjectURL = (blob) => { window.savedFiles.push(blob); return create(blob); };"
        "HTMLAnchorElement.prototype.click = function () {"
        "  window.savedFiles.push(this.download); };")


def saved_files(page):
    return page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "Promise.all(window.savedFiles.map((f) => typeof f === 'string' ? f : f.text()))"
        ".then(done);")


def case_later_part_used_before_it_arrives():
    """Held back by the server: a result link waits for it and then replays; a run that ended
    before it came shows its worksheet; a file opened into the house and a Save before it came
    are done once it has, in their order, once each. A part that cannot be had is told once
    however many uses waited for it, and the next use tries again."""
    keys = answers(FORMS_ANSWERS)
    page = open_page()
    try:
        page.type(keys)
        first_screen = page.wait_for_end()
        link, first_sheet = link_of(page), worksheet_of(page)
    finally:
        close(page)

    page = page_at("/" + fragment_of(link), delays={LATER: 3.0})
    try:
        time.sleep(1.5)
        check(not later_arrived(page) and page.screen()["end"] is None,
              "the link's run did not wait for the part that reads it", page.screen())
        screen = page.wait_for_end()
        check(screen["rows"] == first_screen["rows"] and screen["colors"] == first_screen["colors"]
              and screen["end"] == first_screen["end"],
              "the link replayed late ends on another screen\nfirst:\n" + describe(first_screen),
              screen)
        check(worksheet_of(page) == first_sheet, "the link replayed late has another worksheet")
        check(fragment_of(link_of(page)) == fragment_of(link), f"it links to {link_of(page)}")
        check(page.server.requests_for(LATER) == [200], f"requests {page.server.served}")
    finally:
        close(page)

    page = open_page(delays={LATER: 8.0})
    try:
        record_saves(page)
        house_file = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "..", "..", "docs", "house.csv"))
        page.driver.find_element(By.ID, "open-house").send_keys(house_file)
        page.driver.find_element(By.ID, "save-house-csv").click()
        page.driver.find_element(By.ID, "frame").click()
        page.type(keys)
        page.wait_for(lambda s: s["end"] is not None, "the end of the run")
        check(not later_arrived(page), "the later part came before the run ended")
        check(not page.driver.find_element(By.ID, "add-room").is_enabled(), "Add offered early")
        screen = page.wait_for_end()
        check(page.driver.find_element(By.ID, "worksheet").is_displayed(), "no worksheet panel")
        check(worksheet_of(page) == first_sheet, "the run that ended early has another worksheet")
        check(page.driver.find_element(By.ID, "add-room").is_enabled(), "Add not offered")
        house = house_of(page)
        expected, _ = command_rooms(docs_file("house.csv"))
        check(house["table"] == command_table(expected), f"the house opened {house['table']}")
        check(saved_files(page) == [house["csv"], "house.csv"], f"saved {saved_files(page)}")
        check(not [t for t in page.told() if "could not be loaded" in t], f"told {page.told()}")
    finally:
        close(page)

    page = open_page(pages={LATER: ("text/javascript", b"")}, delays={LATER: 1.0})
    try:
        failures = lambda: page.told().count(LATER_FAILURE)
        page.wait_for(lambda s: failures() == 1, "the failure told")
        caption = page.driver.find_element(By.ID, "house-caption").text
        check(caption == LATER_FAILURE, f"the caption {caption!r}")
        record_saves(page)
        # Two uses while one try is on its way.
        page.driver.execute_script("for (const id of ['save-house-csv', 'save-report'])"
                                   " document.getElementById(id).click();")
        page.wait_for(lambda s: failures() == 2, "the failure told again")
        time.sleep(1.5)
        check(failures() == 2 and saved_files(page) == [], f"told {page.told()}")
        page.type(answers([""] * QUESTIONS))
        page.wait_for_end()
        check(failures() == 3, f"the end did not try again: {page.told()}")
        check(page.errors() == [], f"console errors: {page.errors()}")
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
