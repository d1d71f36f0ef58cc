#!/usr/bin/python3
"""The web page's figures, measured in headless Debian chromium on a server of 127.0.0.1 that
serves the site as scripts/web does (each file precompressed as the browser accepts it):

1. the size of everything the page loads, raw, gzipped and in brotli (target: gzipped <= 48 KB);
2. the time from navigation to the first question waiting for a key, as a ratio against the same
   server's empty page loaded in the same browser run, both with the cache and the service
   worker off: on localhost (target <= 1.5) and on an emulated slow link of 150 ms round trip
   and 1.6 Mbit/s (target <= 3); beside the first the same ratio for a page that does nothing
   but fetch and compile brisalven.wasm, the part of the load that only a smaller program makes
   shorter;
3. key to screen latency over 200 keys typed through the browser's own input: from the key
   event's time stamp to the screen's rows changing, and to the next frame after that (target:
   p95 within one 60 Hz frame, 16.7 ms);
4. the main thread's work while a question waits, in milliseconds a second (target < 5), beside
   that of a plain form page whose text field has the focus;
5. Lighthouse's scores, desktop and mobile (targets: performance >= 95, accessibility and best
   practices 100). Lighthouse comes from npm, run with Debian's chromium:
   npm install --prefix build/lighthouse lighthouse@12.2.3 (or --lighthouse PATH, $LIGHTHOUSE).

    bench/web_figures.py [--site DIR] [--loads N] [--lighthouse PATH]

The site is built by scripts/build-web (default folder build-web/site).
"""

import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "browser"))
from page_driver import CHROMIUM, Page, SiteServer  # noqa: E402

KEYS = 200
FRAME_MS = 1000 / 60
IDLE_SECONDS = 5
# The slow link: round trip and throughput.
SLOW_LATENCY_MS = 150
SLOW_BYTES_PER_SECOND = 1.6e6 / 8
LIGHTHOUSE_DEFAULT = os.path.join(ROOT, "build", "lighthouse", "node_modules", ".bin", "lighthouse")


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


def sizes_of(path):
    """The file's size raw, gzipped and in brotli, as the site holds them."""
    with open(path, "rb") as f:
        raw = f.read()
    forms = [len(raw)]
    for suffix in (".gz", ".br"):
        if os.path.isfile(path + suffix):
            forms.append(os.path.getsize(path + suffix))
        elif suffix == ".gz":
            forms.append(len(gzip.compress(raw, compresslevel=9, mtime=0)))
        else:
            forms.append(None)
    return forms


def kb(size):
    return "-" if size is None else f"{size / 1024:.1f}"


def idle_ms_per_second(page):
    """The main thread's work while the page waits for a key, in ms a second."""
    page.driver.execute_cdp_cmd("Performance.enable", {})
    metric = lambda: {m["name"]: m["value"] for m in
                      page.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    time.sleep(2)  # the load's own work done
    before, start = metric(), time.monotonic()
    time.sleep(IDLE_SECONDS)
    after, elapsed = metric(), time.monotonic() - start
    task = (after["TaskDuration"] - before["TaskDuration"]) * 1000 / elapsed
    style = (after["RecalcStyleCount"] - before["RecalcStyleCount"]) / elapsed
    return task, style


def lighthouse_scores(lighthouse, url):
    """Lighthouse's category scores (0 to 100) for desktop and mobile, or None without it."""
    if not os.path.isfile(lighthouse):
        return None
    flags = "--headless=new --disable-gpu" + (" --no-sandbox" if os.geteuid() == 0 else "")
    scores = {}
    for form in ("desktop", "mobile"):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "report.json")
            command = [lighthouse, url, "--quiet", "--output=json", f"--output-path={out}",
                       f"--chrome-flags={flags}",
                       "--only-categories=performance,accessibility,best-practices,seo"]
            if form == "desktop":
                command.append("--preset=desktop")
            subprocess.run(command, check=True, env={**os.environ, "CHROME_PATH": CHROMIUM},
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            with open(out) as f:
                report = json.load(f)
        scores[form] = {name: round(category["score"] * 100)
                        for name, category in report["categories"].items()}
        scores[form]["cls"] = report["audits"]["cumulative-layout-shift"]["numericValue"]
    return scores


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


def load_ratios(page, loads):
    empty, site, program = [], [], []
    for _ in range(loads):
        empty.append(load_ms(page, "/empty.html", None))
        program.append(load_ms(page, "/program-only.html", "program-compiled"))
        site.append(load_ms(page, "/", "brisalven-first-wait"))
    return statistics.median(site), statistics.median(empty), statistics.median(program)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--loads", type=int, default=10)
    parser.add_argument("--lighthouse", default=os.environ.get("LIGHTHOUSE", LIGHTHOUSE_DEFAULT))
    args = parser.parse_args()

    server = SiteServer(args.site)
    # The idle figures in a browser of their own, which has done nothing else.
    with Page(server.origin, path=None) as page:
        page.open("/form.html")
        form_task, _ = idle_ms_per_second(page)
        page.open("/")
        page.wait_for_key_wait()
        task, style = idle_ms_per_second(page)
    with Page(server.origin, path=None) as page:
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        page.open("/")
        page.wait_for_key_wait()
        files = loaded_files(page, args.site)
        sizes = {os.path.basename(f): sizes_of(f) for f in files if os.path.isfile(f)}
        totals = [sum(forms[i] or 0 for forms in sizes.values()) for i in range(3)]
        print("1. what the page loads, raw / gzip / brotli KB: "
              + ", ".join(f"{name} {kb(raw)} / {kb(gz)} / {kb(br)}"
                          for name, (raw, gz, br) in sizes.items())
              + f"; total {kb(totals[0])} / {kb(totals[1])} / {kb(totals[2])}"
              + " (target: gzipped <= 48 KB)")

        site, empty, program = load_ratios(page, args.loads)
        print(f"2. navigation to the first question waiting, on localhost: median {site:.1f} ms"
              f" against the empty page's load {empty:.1f} ms over {args.loads} loads each:"
              f" ratio {site / empty:.2f} (target <= 1.5); a page that only fetches and compiles"
              f" brisalven.wasm: {program:.1f} ms, ratio {program / empty:.2f}")
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": SLOW_LATENCY_MS,
            "downloadThroughput": SLOW_BYTES_PER_SECOND, "uploadThroughput": SLOW_BYTES_PER_SECOND})
        slow_site, slow_empty, slow_program = load_ratios(page, max(3, args.loads // 2))
        print(f"   on a link of {SLOW_LATENCY_MS} ms and {SLOW_BYTES_PER_SECOND * 8 / 1e6:.1f}"
              f" Mbit/s: median {slow_site:.1f} ms against {slow_empty:.1f} ms: ratio"
              f" {slow_site / slow_empty:.2f} (target <= 3); the program only: {slow_program:.1f} ms,"
              f" ratio {slow_program / slow_empty:.2f}")
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

        page.open("/")
        page.wait_for_key_wait()
        to_screen, to_frame = key_latencies(page)
        print(f"3. key to screen over {KEYS} keys: rows changed p50 {percentile(to_screen, 50):.2f}"
              f" ms, p95 {percentile(to_screen, 95):.2f} ms, max {max(to_screen):.2f} ms; next frame"
              f" p50 {percentile(to_frame, 50):.2f} ms, p95 {percentile(to_frame, 95):.2f} ms"
              f" (target: p95 within {FRAME_MS:.1f} ms)")
        print(f"4. while a question waits, over {IDLE_SECONDS} s: main thread {task:.2f} ms a second,"
              f" {style:.1f} style recalculations a second (target < 5 ms); a plain form page whose"
              f" text field has the focus {form_task:.2f} ms a second")


    scores = lighthouse_scores(args.lighthouse, server.origin + "/")
    if scores is None:
        print(f"5. Lighthouse: not found at {args.lighthouse} (npm install --prefix"
              " build/lighthouse lighthouse@12.2.3)")
    else:
        print("5. Lighthouse: " + "; ".join(
            f"{form} performance {s['performance']}, accessibility {s['accessibility']}, best"
            f" practices {s['best-practices']}, SEO {s['seo']}, layout shift {s['cls']:.3f}"
            for form, s in scores.items())
            + " (targets: performance >= 95, accessibility and best practices 100)")
    server.close()


if __name__ == "__main__":
    main()
