#!/usr/bin/env python3
"""The HTML report of a house: a document a strict parser reads, loading nothing, naming every
room as data, with the numbers of the JSON records; made again byte for byte for the same
SOURCE_DATE_EPOCH; printed, the house on one page and each room on one of its own.

    report_outputs.py --brisalven PATH --house CSV [--pages]

--pages prints the report in headless chromium (python3-selenium) on A4 and on Letter, and
shows it 390 and 320 px wide (a phone, 400% zoom).
"""

import argparse
import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ARGS = None
LINK_BASE = "https://example.test/brisalven/"
EPOCH = {"SOURCE_DATE_EPOCH": "1799020800"}  # 2027-01-04

# Names that would act on a terminal, reorder the text around them or break the markup.
HOSTILE = [
    "\x1b]2;PWNED\x07\x1b[2J\x1b[41m",
    "\x1b]52;c;cm0gLXJmIH4=\x07",
    "</td><script>alert(1)</script>",
    "Tom & \"Jerry's\"",
    "\u202egnp.exe",
    "\u009b31m",
]


def fail(message):
    sys.exit(f"report_outputs: {message}")


def run(*options, stdin=None):
    result = subprocess.run([ARGS.brisalven, *options], input=stdin, capture_output=True,
                            env={**os.environ, **EPOCH}, timeout=60)
    return result.returncode, result.stdout, result.stderr


def document(html):
    if not html.startswith(b"<!DOCTYPE html>\n"):
        fail("the report is no HTML document")
    return ElementTree.fromstring(html.decode().split("\n", 1)[1])


def machine_form(printed):
    sign = "-" if printed.startswith("-") else ""
    text = printed.lstrip("-")
    return sign + ("0" + text if text.startswith(".") else text).replace("E", "e")


def check_house(path):
    status, html, _ = run(f"--rooms={path}", "--output=html", f"--link-base={LINK_BASE}")
    json_status, lines, _ = run(f"--rooms={path}", "--output=json")
    if status != json_status:
        fail(f"{path}: status {status}, the JSON's {json_status}")
    again = run(f"--rooms={path}", "--output=html", f"--link-base={LINK_BASE}")[1]
    if again != html:
        fail(f"{path}: the same SOURCE_DATE_EPOCH made another report")
    if b"2027-01-04" not in html:
        fail(f"{path}: the report is not dated by SOURCE_DATE_EPOCH")
    root = document(html)
    elements = list(root.iter())
    if any(e.tag in ("script", "img", "iframe", "object", "embed", "link") for e in elements):
        fail(f"{path}: an element that runs or loads")
    if any("src" in e.attrib or "srcset" in e.attrib for e in elements):
        fail(f"{path}: an attribute that loads")
    for e in elements:
        href = e.attrib.get("href")
        if href is not None and not (href.startswith("#") or href.startswith(LINK_BASE + "#lines=")):
            fail(f"{path}: a link out of the document: {href}")
    records = [json.loads(line, parse_float=str, parse_int=str) for line in lines.decode().splitlines()]
    house = next(e for e in elements if e.tag == "table" and e.attrib.get("class") == "house")
    text = lambda e: "".join(e.itertext())
    rows = [[text(c) for c in row] for row in house.find("tbody")]
    rooms = [r for r in records if r["status"] != "total"]
    if len(rows) != len(rooms):
        fail(f"{path}: {len(rows)} rows for {len(rooms)} rooms")
    for row, room in zip(rows, rooms):
        expected = [room["worksheet"][k] for k in ("totalBtuPerHour", "tonnage", "kilowatts")]
        shown = [machine_form(n) for n in row[1:4]]
        if room["status"] == "done" and shown != expected:
            fail(f"{path}: {row!r} against the JSON's {expected!r}")
        if room["room"] and room["room"] not in row[0] and "\\" not in row[0]:
            fail(f"{path}: the room {room['room']!r} is shown as {row[0]!r}")
    total = records[-1]
    footer = [text(c) for c in house.find("tfoot")[0]]
    if "totalBtuPerHour" in total and machine_form(footer[1]) != total["totalBtuPerHour"]:
        fail(f"{path}: the house row {footer!r} against {total!r}")
    sections = [e for e in elements if e.tag == "section" and e.attrib.get("class") == "room"]
    if len(sections) != len(rooms):
        fail(f"{path}: {len(sections)} room sections for {len(rooms)} rooms")
    return html, len(rooms)


def hostile_house(folder):
    path = os.path.join(folder, "hostile.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("room,doorWidth,watts\r\n")
        for i, name in enumerate(HOSTILE):
            f.write('"' + name.replace('"', '""') + f'",{i + 1},100\r\n')
        f.write("Bad cell,x,1\r\n")
    return path


def check_hostile(folder):
    html, _ = check_house(hostile_house(folder))
    for byte in html:
        if (byte < 0x20 and byte != 0x0A) or byte == 0x7F:
            fail(f"a control byte {byte:#04x} in the report")
    text = html.decode()
    for code in ("\u202e", "\u009b", "<script>"):
        if code in text:
            fail(f"{code!r} reaches the report as it is")
    for shown in ("\\x1B]2;PWNED\\x07", "\\u202Egnp.exe", "\\u009B31m", "Tom &amp; &quot;Jerry&#39;s&quot;",
                  "&lt;/td&gt;&lt;script&gt;"):
        if shown not in text:
            fail(f"{shown!r} not shown in the report")
    if "Not estimated: " not in text:
        fail("the failed room is not told")


def check_pages(html, rooms):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.common.print_page_options import PrintOptions

    options = Options()
    for argument in ("--headless", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    with tempfile.TemporaryDirectory() as profile:
        options.add_argument(f"--user-data-dir={profile}")
        page = os.path.join(profile, "report.html")
        with open(page, "wb") as f:
            f.write(html)
        driver = webdriver.Chrome(options=options)
        try:
            # A phone, and a desktop window at 400% zoom: nothing wider than the screen.
            for width in (390, 320):
                driver.set_window_size(width, 900)
                driver.get("file://" + page)
                inner, scrolled = driver.execute_script(
                    "return [window.innerWidth, document.documentElement.scrollWidth]")
                if scrolled > inner:
                    fail(f"{inner} px wide: the report is {scrolled} px wide, scrolled sideways")
            driver.get("file://" + page)
            for paper, (width, height) in {"A4": (21.0, 29.7), "Letter": (21.59, 27.94)}.items():
                print_options = PrintOptions()
                print_options.page_width = width
                print_options.page_height = height
                pdf = base64.b64decode(driver.print_page(print_options))
                pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
                if pages != 1 + rooms:
                    fail(f"printed on {paper}: {pages} pages, not the house's and {rooms} rooms'")
        finally:
            driver.quit()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--brisalven", required=True)
    parser.add_argument("--house", required=True)
    parser.add_argument("--pages", action="store_true")
    ARGS = parser.parse_args()
    html, rooms = check_house(ARGS.house)
    with tempfile.TemporaryDirectory() as folder:
        check_hostile(folder)
    if ARGS.pages:
        check_pages(html, rooms)
    print("report: well-formed, data shown as data, the JSON's numbers" +
          (", 1 + N pages on A4 and Letter" if ARGS.pages else ""))


if __name__ == "__main__":
    main()
