"""Tests of the web page: the WebAssembly run in headless chromium, read through window.brisalven.

    browser_test.py CASE --site DIR --brisalven PATH

An answer script typed into the page must leave the final rows that the text host's transcript
ends with for the same keys; the other cases check the colours, the cursor, the tones and the keys
that only a browser has.
"""

import argparse
import base64
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_driver import By, Keys, Page, SiteServer, describe, final_rows  # noqa: E402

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
    """The keys the program takes are kept from the browser; the others are the browser's."""
    page = open_page()
    try:
        for key, code, modifiers in [("F12", "F12", {}), ("F11", "F11", {}),
                                     ("1", "Digit1", {"ctrlKey": True}),
                                     ("c", "KeyC", {"metaKey": True}),
                                     ("I", "KeyI", {"ctrlKey": True, "shiftKey": True})]:
            check(not page.dispatch_key(key, code, **modifiers), f"the program took {key}")
        for key, code, modifiers in [("Insert", "Insert", {}), ("F1", "F1", {}),
                                     ("ArrowLeft", "ArrowLeft", {"altKey": True}),
                                     ("r", "KeyR", {"ctrlKey": True})]:
            check(page.dispatch_key(key, code, **modifiers), f"the browser kept {key}")
    finally:
        close(page)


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
        page.driver.execute_script(
            "window.savedFiles = [];"
            "const create = URL.createObjectURL;"
            "URL.createObjectURL = (blob) => { window.savedFiles.push(blob); return create(blob); };"
            "HTMLAnchorElement.prototype.click = function () {"
            "  window.savedFiles.push(this.download); };")
        page.driver.find_element(By.ID, "save-json").click()
        page.driver.find_element(By.ID, "save-csv").click()
        saved = page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.all(window.savedFiles.map((f) => typeof f === 'string' ? f : f.text()))"
            ".then(done);")
        check(saved == [native_output(keys, "json"), "brisalven-worksheet.json",
                        native_output(keys, "csv"), "brisalven-worksheet.csv"], f"saved {saved}")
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
    finally:
        close(page)


def replayed(link, first_screen, first_sheet):
    """The link in a fresh page: the same final screen and worksheet, with no key typed."""
    server = SiteServer(ARGS.site)
    try:
        page = Page(server.origin, path=None)
        try:
            check(link.startswith("http://") and "#answers=" in link, f"link {link}")
            page.open(link[link.index("/", len("http://")):])
            screen = page.wait_for_end()
            check(screen["rows"] == first_screen["rows"] and
                  screen["colors"] == first_screen["colors"] and
                  screen["end"] == first_screen["end"],
                  "the replayed run ends on another screen\nfirst:\n" + describe(first_screen),
                  screen)
            check(worksheet_of(page) == first_sheet, "the replayed run has another worksheet")
            fragment = link[link.index("#"):]
            check(link_of(page).endswith(fragment), f"the replayed run links to {link_of(page)}")
        finally:
            page.close()
    finally:
        server.close()


def case_result_link():
    """The result link holds the answers; opened in a fresh page it replays them as typeahead."""
    for keys, breaks in ((answers(FORMS_ANSWERS), False), (answers(["3", "10", "1", "&H2"]), True),
                         ("", True), (answers(["1", "1E37", "1"]), False)):
        page = open_page()
        try:
            page.type(keys)
            if breaks:
                page.wait_for_key_wait()
                page.ctrl("c")
            screen = page.wait_for_end()
            link = link_of(page)
            check(link.endswith("&end=break") == breaks, f"link {link}")
            replayed(link, screen, worksheet_of(page))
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
