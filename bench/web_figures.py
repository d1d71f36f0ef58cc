#!/usr/bin/python3
"""The web page's figures, measured in headless Debian chromium on a server of 127.0.0.1:

1. the gzipped size of everything the page loads (target <= 48 KB);
2. the time from navigation to the first question waiting for a key, as a ratio against the same
   server's empty page loaded in the same browser run, both with the cache off (target <= 1.5);
   beside it the same ratio for a page that does nothing but fetch and compile brisalven.wasm,
   the part of the load that only a smaller program makes shorter;
3. key to screen latency over 200 keys typed through the browser's own input: from the key
   event's time stamp to the screen's rows changing, and to the next frame after that (target:
   p95 within one 60 Hz frame, 16.7 ms).

    bench/web_figures.py [--site DIR] [--loads N]

The site is built by scripts/build-web (default folder build-web/site).
"""

import argparse
import gzip
import os
import statistics
import sys
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "browser"))
from page_driver import Page, SiteServer  # noqa: E402

KEYS = 200
FRAME_MS = 1000 / 60


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def loaded_files(page, site):
    """The site's files the page loaded: the document and every resource it fetched."""
    names = page.driver.execute_script(
        "return [location.href].concat(performance.getEntriesByType('resource')"
        ".map(e => e.name))")
    files = []
    for name in names:
        path = urllib.parse.urlparse(name).path.lstrip("/") or "index.html"
        files.append(os.path.join(site, path))
    return files


def gzipped_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), compresslevel=9, mtime=0))


def load_ms(page, path, mark):
    """Navigation to `mark` (a performance mark, or the load event), on a cold cache."""
    page.open(path)
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1], mark = arguments[0];
        const look = () => {
          const marks = mark ? performance.getEntriesByName(mark) : [];
          const navigation = performance.getEntriesByType('navigation')[0];
          if (mark && marks.length) done(marks[0].startTime);
          else if (!mark && navigation && navigation.loadEventEnd > 0) done(navigation.loadEventEnd);
          else setTimeout(look, 1);
        };
        look();""", mark)


def key_latencies(page):
    """Types a digit and Backspace by turns through chromium's input, one key at a time."""
    page.driver.execute_script("""
        window.latency = {keys: [], changes: [], frames: []};
        window.addEventListener('keydown', e => latency.keys.push(e.timeStamp), true);
        new MutationObserver(() => {
          const now = performance.now();
          latency.changes.push(now);
          requestAnimationFrame(t => latency.frames.push(t));
        }).observe(document.getElementById('screen'), {subtree: true, childList: true});""")
    for i in range(KEYS):
        key, code = ("1", "Digit1") if i % 2 == 0 else ("Backspace", "Backspace")
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code,
                     "windowsVirtualKeyCode": 0x31 if key == "1" else 8}
            if kind == "keyDown" and key == "1":
                event["text"] = "1"
            page.driver.execute_cdp_cmd("Input.dispatchKeyEvent", event)
        page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1], n = arguments[0];
            const look = () => latency.frames.length >= n ? done() : setTimeout(look, 1);
            look();""", i + 1)
    got = page.driver.execute_script("return window.latency")
    to_screen = [c - k for k, c in zip(got["keys"], got["changes"])]
    to_frame = [f - k for k, f in zip(got["keys"], got["frames"])]
    return to_screen, to_frame


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--loads", type=int, default=10)
    args = parser.parse_args()

    server = SiteServer(args.site)
    with Page(server.origin, path=None) as page:
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        page.open("/")
        page.wait_for_key_wait()
        files = loaded_files(page, args.site)
        sizes = {os.path.basename(f): gzipped_size(f) for f in files}
        total = sum(sizes.values())
        print("1. gzipped size of what the page loads: "
              + ", ".join(f"{name} {size / 1024:.1f} KB" for name, size in sizes.items())
              + f"; total {total / 1024:.1f} KB (target <= 48 KB)")

        empty, site, program = [], [], []
        for _ in range(args.loads):
            empty.append(load_ms(page, "/empty.html", None))
            program.append(load_ms(page, "/program-only.html", "program-compiled"))
            site.append(load_ms(page, "/", "brisalven-first-wait"))
        ratio = statistics.median(site) / statistics.median(empty)
        floor = statistics.median(program) / statistics.median(empty)
        print(f"2. navigation to the first question waiting: median {statistics.median(site):.1f} ms"
              f" against the empty page's load {statistics.median(empty):.1f} ms over"
              f" {args.loads} loads each: ratio {ratio:.2f} (target <= 1.5); a page that only"
              f" fetches and compiles brisalven.wasm: {statistics.median(program):.1f} ms,"
              f" ratio {floor:.2f}")

        page.wait_for_key_wait()
        to_screen, to_frame = key_latencies(page)
        print(f"3. key to screen over {KEYS} keys: rows changed p50 {percentile(to_screen, 50):.2f}"
              f" ms, p95 {percentile(to_screen, 95):.2f} ms, max {max(to_screen):.2f} ms; next frame"
              f" p50 {percentile(to_frame, 50):.2f} ms, p95 {percentile(to_frame, 95):.2f} ms"
              f" (target: p95 within {FRAME_MS:.1f} ms)")
    server.close()


if __name__ == "__main__":
    main()
