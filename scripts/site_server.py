"""The web page's server: serves the site's folder on 127.0.0.1 over HTTP/1.1, and for a file
that has a precompressed .br or .gz beside it sends that one when the browser accepts it.

    site_server.py SITE [PORT]

scripts/web runs it; the browser tests and bench/web_figures.py serve the site with it too.
"""

import email.utils
import functools
import http.server
import os
import sys
import threading
import time

# The precompressed forms, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {".wasm": "application/wasm", ".js": "text/javascript",
         ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml"}


def accepted(header):
    """The content codings an Accept-Encoding header accepts (those with a quality above 0)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = params.strip()
        if quality.startswith("q="):
            try:
                if float(quality[2:]) <= 0:
                    continue
            except ValueError:
                continue
        if name:
            codings.add(name.strip().lower())
    return codings


STARTED = int(time.time())


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # one connection for the page and what it loads
    disable_nagle_algorithm = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    # Pages of the server's own, by path: (content type, bytes).
    extra_pages = {}
    quiet = False

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def do_GET(self):
        page = self.extra_pages.get(self.path)
        if page is not None:
            content_type, body = page
            # Such a page never changes while the server runs.
            if self.headers.get("If-Modified-Since"):
                self.send_response(304)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Last-Modified", self.date_time_string(STARTED))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()
            path = index
        codings = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in codings and os.path.isfile(path + suffix) and os.path.isfile(path):
                return self.send_file(path + suffix, self.guess_type(path), coding)
        return super().send_head()

    def send_file(self, path, content_type, coding):
        f = open(path, "rb")
        status = os.fstat(f.fileno())
        modified = int(status.st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                unchanged = email.utils.parsedate_to_datetime(since).timestamp() >= modified
            except (TypeError, ValueError):
                unchanged = False
            if unchanged:
                f.close()
                self.send_response(304)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
        size = status.st_size
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.end_headers()
        return f


class SiteServer:
    """Serves `site` on 127.0.0.1, on `port` (0: any free one), from a thread of its own.
    `handler` may be a subclass of SiteHandler."""

    def __init__(self, site, port=0, handler=SiteHandler):
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", port), functools.partial(handler, directory=site))
        self.origin = f"http://127.0.0.1:{self.server.server_port}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def main():
    site, port = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(SiteHandler, directory=site))
    print(f"Brisalven: http://127.0.0.1:{server.server_port}/  (Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
