#!/usr/bin/python3
"""The web page's figures, measured in headless Debian chromium on a server of 127.0.0.1 that
serves the site as scripts/web does (each file precompressed as the browser accepts it):

1. the size of everything the page loads, raw, gzipped and in brotli (target: brotli <= 40 KB);
2. the time from navigation to the first question (the moment its text is in the document), in
   the same browser run and by turns with its baselines, the cache and the service worker off:
   a page that does nothing but fetch and compile brisalven.wasm (on localhost, target <= 1.4:
   what follows the compile is the page's own work), the same server's empty page (on an
   emulated slow link of 150 ms round trip and 1.6 Mbit/s, target <= 3), and a form with one
   text field; then a traced first load (chromedriver's performance log): the layouts and style
   recalculations that script forces before the first question is painted (target: none), and
   the main thread's parts from the program's arrival on;
3. key to screen latency over 200 keys typed through the browser's own input: from the key
   event's time stamp to the screen's rows changing, and to the next frame after that (target:
   p95 within one 60 Hz frame, 16.7 ms);
4. the main thread's work while a question waits, in milliseconds a second (target < 5), beside
   that of a plain form page whose text field has the focus;
5. Lighthouse's scores, desktop and mobile (targets: performance >= 95, accessibility and best
   practices 100). Lighthouse comes from npm, run with Debian's chromium:
   npm install --prefix build/lighthouse lighthouse@12.2.3 (or --lighthouse PATH, $LIGHTHOUSE).

    bench/web_figures.py [--site DIR] [--loads N] [--lighthouse PATH] [--against NAME=DIR]...

--against serves an earlier site beside this one, at /NAME/, and loads it by turns with the
others, so that the two are measured in the same run on the same server.

The site is built by scripts/build-web (default folder build-web/site).
"""

import argparse
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "browser"))
from page_driver import CHROMEDRIVER, CHROMIUM, Page, SiteServer, chromium_arguments  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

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
    """The site's files the page loaded, the document and every resource it fetched: those in
    before the first question, and those after it."""
    names = page.driver.execute_script("""
        const first = performance.getEntriesByName('brisalven-first-wait')[0].startTime;
        return [[location.href, true]].concat(performance.getEntriesByType('resource')
          .map(e => [e.name, e.responseEnd <= first]))""")
    before, after = [], []
    for name, in_before in names:
        path = urllib.parse.urlparse(name).path.lstrip("/")
        if not path or path.endswith("/"):
            path += "index.html"
        (before if in_before else after).append(os.path.join(site, path))
    return before, after


def site_sizes(page, site, path):
    """What `path` loads, raw, gzipped and in brotli, once it has shown the first question and
    fetched what it fetches after it: {file name: forms} before and after that question."""
    page.open(path)
    page.wait_for_key_wait()
    time.sleep(1)
    return [{os.path.basename(f): sizes_of(f) for f in files if os.path.isfile(f)}
            for files in loaded_files(page, site)]


def served_folder(site, baselines):
    """A folder that holds the site and, beside its files, each baseline in a folder of its
    name, so that one server serves them all."""
    folder = tempfile.mkdtemp(prefix="brisalven-sites-")
    for name in os.listdir(site):
        os.symlink(os.path.join(os.path.abspath(site), name), os.path.join(folder, name))
    for name, baseline in baselines.items():
        os.symlink(os.path.abspath(baseline), os.path.join(folder, name))
    return folder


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


# The main thread's events of a first load that the trace names, and those of them that run
# script, inside which a layout or a style recalculation is forced.
TRACE_CATEGORIES = "devtools.timeline,blink.user_timing,loading,toplevel,v8"
TRACE_PARTS = {"ParseHTML": "ParseHTML", "EvaluateScript": "EvaluateScript",
               "FunctionCall": "FunctionCall", "TimerFire": "TimerFire",
               "FireAnimationFrame": "FireAnimationFrame", "UpdateLayoutTree": "UpdateLayoutTree",
               "Layout": "Layout", "PrePaint": "PrePaint", "Paint": "Paint", "MajorGC": "MajorGC",
               "MinorGC": "MinorGC",
               # The compiled program's promise: its instantiation and the run to its first wait.
               "BlinkScheduler_PerformMicrotaskCheckpoint": "microtasks"}
SCRIPT_EVENTS = ("EvaluateScript", "FunctionCall", "TimerFire", "FireAnimationFrame",
                 "v8.callFunction", "v8.run")
LAYOUT_EVENTS = ("Layout", "UpdateLayoutTree")


def traced_first_load(origin):
    """A first load of the page in a browser of its own, traced by chromedriver's performance
    log: the main thread's events from the navigation on, in ms from it, and the first
    question's mark."""
    profile = tempfile.mkdtemp(prefix="brisalven-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in chromium_arguments(profile):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.add_experimental_option("perfLoggingPrefs", {
        "enableNetwork": False, "enablePage": False, "traceCategories": TRACE_CATEGORIES})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        driver.get(origin + "/empty.html")
        driver.get_log("performance")
        driver.get(origin + "/")
        # Until the page has laid itself out after the first question (an older page, which
        # does not say so, once the question is there).
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const look = () => performance.getEntriesByName('brisalven-first-wait').length &&
              Module.page.settled !== false ? setTimeout(done, 200) : setTimeout(look, 5);
            look();""")
        driver.get(origin + "/empty.html")  # ends the trace of the page's load
        messages = [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    events = [m["params"] for m in messages if m["method"] == "Tracing.dataCollected"]
    mark = next(e for e in events if e.get("name") == "brisalven-first-wait")
    thread = (mark["pid"], mark["tid"])
    start = max(e["ts"] for e in events if e.get("name") == "navigationStart" and
                (e["pid"], e["tid"]) == thread and e["ts"] < mark["ts"])
    main = sorted(({"name": e["name"], "at": (e["ts"] - start) / 1000, "ms": e.get("dur", 0) / 1000}
                   for e in events if (e["pid"], e["tid"]) == thread and e["ph"] in ("X", "I")
                   and e["ts"] >= start), key=lambda e: (e["at"], -e["ms"]))
    data = lambda e: e.get("args", {}).get("data", {})
    request = next(data(e)["requestId"] for e in events if e.get("name") == "ResourceSendRequest"
                   and data(e).get("url", "").endswith("/brisalven.wasm") and e["ts"] >= start)
    arrived = next((e["ts"] - start) / 1000 for e in events if e.get("name") == "ResourceFinish"
                   and data(e).get("requestId") == request)
    return main, (mark["ts"] - start) / 1000, arrived


def trace_figures(origin):
    """What the trace of a first load shows: the layouts forced by script before the first
    question is drawn (its mark, then the paint of that frame), and the main thread's parts."""
    main, mark, arrived = traced_first_load(origin)
    painted = next((e["at"] + e["ms"] for e in main if e["name"] == "Paint" and e["at"] > mark),
                   mark)
    forced = []
    for event in main:
        if event["name"] not in LAYOUT_EVENTS or event["at"] > painted:
            continue
        end = event["at"] + event["ms"]
        if any(s["name"] in SCRIPT_EVENTS and s["at"] <= event["at"] and end <= s["at"] + s["ms"]
               for s in main):
            forced.append(event)
    # What follows the compile: the parts that end once brisalven.wasm is in.
    parts = [e for e in main if e["name"] in TRACE_PARTS and e["ms"] >= 0.1 and
             e["at"] + e["ms"] >= arrived and e["at"] <= painted]
    return mark, painted, arrived, forced, parts


def load_times(page, loads, baselines):
    """Median load times (ms) of the site, of its baselines and of the earlier sites given,
    loaded by turns."""
    pages = {"site": ("/", "brisalven-first-wait"), "empty": ("/empty.html", None),
             "program": ("/program-only.html", "program-compiled"), "form": ("/form.html", None)}
    pages.update({name: (f"/{name}/", "brisalven-first-wait") for name in baselines})
    times = {name: [] for name in pages}
    for _ in range(loads):
        for name, (path, mark) in pages.items():
            times[name].append(load_ms(page, path, mark))
    return {name: statistics.median(values) for name, values in times.items()}


def print_load_times(where, loads, t, targets):
    print(f"{where}: the first question (its text in the document) median {t['site']:.1f} ms over"
          f" {loads} loads; against the page that only fetches and compiles brisalven.wasm"
          f" ({t['program']:.1f} ms) {t['site'] / t['program']:.2f}{targets[0]}, the empty page"
          f" ({t['empty']:.1f} ms) {t['site'] / t['empty']:.2f}{targets[1]}, a form with one input"
          f" ({t['form']:.1f} ms) {t['site'] / t['form']:.2f}")
    for name in t:
        if name not in ("site", "empty", "program", "form"):
            print(f"   the site {name} (by turns with the others): {t[name]:.1f} ms, against the"
                  f" program {t[name] / t['program']:.2f}, the empty page"
                  f" {t[name] / t['empty']:.2f}; the site against it {t['site'] / t[name]:.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--loads", type=int, default=10)
    parser.add_argument("--lighthouse", default=os.environ.get("LIGHTHOUSE", LIGHTHOUSE_DEFAULT))
    parser.add_argument("--against", action="append", default=[], metavar="NAME=DIR",
                        help="an earlier site, served beside at /NAME/ and loaded by turns")
    args = parser.parse_args()
    baselines = dict(item.split("=", 1) for item in args.against)

    folder = served_folder(args.site, baselines)
    server = SiteServer(folder)
    mark, painted, arrived, forced, parts = trace_figures(server.origin)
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
        for name, path in [("", "/")] + [(name, f"/{name}/") for name in baselines]:
            before, after = site_sizes(page, folder, path)
            listed = lambda sizes: ", ".join(f"{name} {kb(raw)} / {kb(gz)} / {kb(br)}"
                                             for name, (raw, gz, br) in sizes.items())
            totals = [sum(forms[i] or 0 for forms in before.values()) for i in range(3)]
            together = [before["index.html"][i] + before["brisalven.wasm"][i] for i in range(3)]
            print(("1. what the page loads" if not name else f"   what the site {name} loads")
                  + ", raw / gzip / brotli KB, before the first question: " + listed(before)
                  + f"; total {kb(totals[0])} / {kb(totals[1])} / {kb(totals[2])}"
                  + " (target: brotli <= 40 KB); the page and the program together"
                  + f" {kb(together[1])} KB gzipped, {kb(together[2])} KB in brotli"
                  + ("; after it: " + listed(after) if after else ""))

        print_load_times("2. on localhost", args.loads, load_times(page, args.loads, baselines),
                         (" (target <= 1.4)", ""))
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": SLOW_LATENCY_MS,
            "downloadThroughput": SLOW_BYTES_PER_SECOND, "uploadThroughput": SLOW_BYTES_PER_SECOND})
        slow_loads = max(3, args.loads // 2)
        print_load_times(f"   on a link of {SLOW_LATENCY_MS} ms and"
                         f" {SLOW_BYTES_PER_SECOND * 8 / 1e6:.1f} Mbit/s", slow_loads,
                         load_times(page, slow_loads, baselines), ("", " (target <= 3)"))
        print(f"   a traced first load (times stretched by the tracing): brisalven.wasm in at"
              f" {arrived:.1f} ms, the first question in the document at {mark:.1f} ms and painted at"
              f" {painted:.1f} ms; layouts and style recalculations forced by script before it is"
              f" painted: " + (", ".join(f"{e['name']} at {e['at']:.1f} ms ({e['ms']:.2f} ms)"
                                         for e in forced) or "none")
              + "; the main thread's parts from then on, ms from the navigation (duration): "
              + ", ".join(f"{TRACE_PARTS[e['name']]} {e['at']:.1f} ({e['ms']:.2f})"
                          for e in parts))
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
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
