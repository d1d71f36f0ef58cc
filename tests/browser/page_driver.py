"""Brisalven's web page in headless Debian chromium, driven through chromedriver (selenium).

The site is served from its folder by a server of this process on 127.0.0.1; each Page has a
browser of its own with a fresh profile.
"""

import os
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import site_server  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# A page with nothing on it, the baseline of the load-time figure.
EMPTY_PAGE = b"<!doctype html><html><head><meta charset=utf-8><title>empty</title></head></html>"
# A page that only fetches and compiles the site's program: what the load of the site cannot go
# below, for the same figure.
PROGRAM_ONLY_PAGE = (b"<!doctype html><html><head><meta charset=utf-8><title>program only</title>"
                     b"<script>WebAssembly.compileStreaming(fetch('brisalven.wasm')).then(() =>"
                     b" performance.mark('program-compiled'));</script></head></html>")
# A plain form with a text field that has the focus: what an idle page costs at least.
FORM_PAGE = (b"<!doctype html><html><head><meta charset=utf-8><title>form</title></head><body>"
             b"<form><label>Answer <input name=answer autofocus></label></form></body></html>")
SERVED_PAGES = {"/empty.html": ("text/html", EMPTY_PAGE), "/form.html": ("text/html", FORM_PAGE),
                "/program-only.html": ("text/html", PROGRAM_ONLY_PAGE)}


class _Handler(site_server.SiteHandler):
    extra_pages = SERVED_PAGES
    quiet = True
    served = None  # (path, status) of each request, in order
    delays = {}    # path: seconds to wait before answering

    def log_request(self, code="-", size="-"):
        self.served.append((self.path, int(code) if str(code).isdigit() else code))

    def do_GET(self):
        delay = self.delays.get(self.path)
        if delay:
            time.sleep(delay)
        super().do_GET()


class SiteServer(site_server.SiteServer):
    """Serves the site's folder on 127.0.0.1 as scripts/web does, on `port` (0: any free one),
    with the pages above beside it. `pages` adds or replaces paths ({path: (type, bytes)}),
    `delays` holds answers back ({path: seconds}); `served` lists the requests answered."""

    def __init__(self, site, port=0, pages=None, delays=None):
        self.served = []
        handler = type("Handler", (_Handler,), {"extra_pages": {**SERVED_PAGES, **(pages or {})},
                                                "served": self.served,
                                                "delays": dict(delays or {})})
        super().__init__(site, port, handler)

    def requests_for(self, path):
        return [status for served, status in self.served if served.split("?")[0] == path]


def chromium_arguments(profile, extra=()):
    arguments = [*extra, "--headless=new", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}",
                 "--window-size=1024,768"]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")  # chromium's sandbox refuses to run as root
    return arguments


class Page:
    """A browser of its own on the page; `arguments` go to chromium besides the usual ones."""

    def __init__(self, origin, path="/", arguments=()):
        self.profile = tempfile.mkdtemp(prefix="brisalven-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in chromium_arguments(self.profile, arguments):
            options.add_argument(argument)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(60)
        self.origin = origin
        if path is not None:
            self.open(path)

    def open(self, path="/"):
        self.driver.get(self.origin + path)

    def open_url(self, url):
        self.driver.get(url)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The test interface of the page.

    def screen(self):
        return self.driver.execute_script("return window.brisalven && window.brisalven.screen()")

    def tones(self):
        return self.driver.execute_script("return window.brisalven.tones()")

    def wait_for(self, predicate, what, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if screen is not None and predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}\n" + describe(screen))
            time.sleep(0.02)

    def wait_for_key_wait(self, timeout=30.0):
        """Waits until an entry waits for a key, with nothing typed ahead, and the page around
        it is laid out."""
        return self.wait_for(lambda s: s["cursor"]["visible"] and s["end"] is None and
                             self.driver.execute_script(
                                 "return Module.page.waiters.length > 0 && Module.page.settled"),
                             "an entry waiting for a key", timeout)

    def wait_for_end(self, timeout=60.0):
        """Waits for the end of the run, and for the page's later part, which shows the
        worksheet."""
        screen = self.wait_for(lambda s: s["end"] is not None, "the end of the run", timeout)
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "(window.brisalven.ready ? window.brisalven.ready() : Promise.resolve()).then(done);")
        return screen

    # Keys.

    def type(self, text):
        """Types ASCII text and keys of selenium's Keys through the browser's own input."""
        self.driver.switch_to.active_element.send_keys(text)

    def ctrl(self, letter):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(letter) \
            .key_up(Keys.CONTROL).perform()

    def dispatch_key(self, key, code="", **modifiers):
        """A key as a keyboard event of the page's own: the way to type what send_keys drops.
        True when the page kept the key from the browser."""
        return self.driver.execute_script(
            "const init = Object.assign({key: arguments[0], code: arguments[1], bubbles: true,"
            " cancelable: true}, arguments[2]);"
            "return !document.getElementById('keys').dispatchEvent(new KeyboardEvent('keydown', init));",
            key, code, modifiers)

    def press(self, key, *held):
        """A key pressed with modifiers held, as the keyboard gives it (trusted events)."""
        chain = ActionChains(self.driver)
        for modifier in held:
            chain.key_down(modifier)
        chain.send_keys(key)
        for modifier in reversed(held):
            chain.key_up(modifier)
        chain.perform()

    def key_event(self, key, code, key_code, ctrl=False, text=None):
        """A key pressed and released through chromium's input (trusted events), without
        chromedriver's element lookups, which keep what they found in the page's heap."""
        for kind in ("keyDown" if text else "rawKeyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                     "modifiers": 2 if ctrl else 0}
            if text and kind == "keyDown":
                event["text"] = text
            self.cdp("Input.dispatchKeyEvent", **event)

    def settle(self, what):
        """Waits inside the page, without polling it from here, for "wait", an entry waiting for
        a key, or for "end", the end of the run. Through the devtools protocol: chromedriver's
        own scripts leave something of each call in the page's heap."""
        self.cdp("Runtime.evaluate", awaitPromise=True, expression="""new Promise((done) => {
            const look = () => {
              const s = window.brisalven && window.brisalven.screen();
              const waiting = s && Module.page.waiters.length > 0 && Module.page.settled &&
                              s.cursor.visible && !s.end;
              if (%s) done(); else setTimeout(look, 1);
            };
            look();
          })""" % ("waiting" if what == "wait" else "s && s.end"))

    def record_keys(self):
        """From now on window.seen lists each keydown as the page left it: key, whether the page
        kept it from the browser, and whether it was trusted."""
        self.driver.execute_script(
            "window.seen = []; window.addEventListener('keydown', (e) => seen.push({key: e.key,"
            " prevented: e.defaultPrevented, trusted: e.isTrusted}));")

    def seen(self):
        return self.driver.execute_script("return window.seen")

    def told(self):
        return self.driver.execute_script("return window.brisalven.told()")

    def accessible(self, selector):
        """The accessible name and description of the element that `selector` finds, as the
        browser computes them for assistive technology."""
        self.cdp("Accessibility.enable")
        root = self.cdp("DOM.getDocument", depth=0)["root"]["nodeId"]
        node = self.cdp("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        found = self.cdp("Accessibility.getPartialAXTree", nodeId=node,
                         fetchRelatives=False)["nodes"][0]
        value = lambda field: (found.get(field) or {}).get("value", "")
        return value("name"), value("description")

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def emulate_screen(self, width, height, scale, mobile=False):
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=scale, mobile=mobile)
        if mobile:
            self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def js_heap(self):
        self.cdp("HeapProfiler.collectGarbage")
        return self.cdp("Runtime.getHeapUsage")["usedSize"]

    def errors(self):
        """The console's errors since the last call."""
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def click_break(self):
        self.driver.find_element(By.ID, "break").click()

    def click_run_again(self):
        self.driver.find_element(By.ID, "again").click()


def describe(screen):
    if not screen:
        return "(no screen)"
    rows = "\n".join(f"{i + 1:2} |{row.rstrip()}" for i, row in enumerate(screen["rows"]))
    return f"{rows}\ncursor {screen['cursor']}, end {screen['end']}"


def final_rows(screen):
    """The screen's rows without trailing blanks, down to the last row that is not empty."""
    rows = [row.rstrip() for row in screen["rows"]]
    while rows and not rows[-1]:
        rows.pop()
    return rows
