#!/usr/bin/env python3
"""Serves the web build's page (scripts/web serve): python3 web-serve.py FOLDER HOST PORT.

Each file goes with its right type (application/wasm, so the browser compiles the game while
it downloads), gzip-compressed when the browser takes it (made once per version of the file),
and marked to be checked on every load: a rebuilt page is never served stale from a cache,
and an unchanged one costs a "not modified" answer only.
"""
import email.utils
import gzip
import http.server
import os
import socket
import subprocess
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
}


class Page:
    def __init__(self, folder):
        self.folder = os.path.realpath(folder)
        self.lock = threading.Lock()
        self.packed = {}  # path -> (mtime_ns, size, gzip bytes)

    def file(self, url_path):
        """The file a request names inside the folder, or None."""
        name = url_path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        path = os.path.realpath(os.path.join(self.folder, name.lstrip("/")))
        if not path.startswith(self.folder + os.sep) or not os.path.isfile(path):
            return None
        return path

    def gzipped(self, path, stat):
        with self.lock:
            known = self.packed.get(path)
            if known and known[0] == stat.st_mtime_ns and known[1] == stat.st_size:
                return known[2]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6)
        with self.lock:
            self.packed[path] = (stat.st_mtime_ns, stat.st_size, body)
        return body


def handler_for(page):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "shiftbot-web"

        def do_HEAD(self):
            self.answer(False)

        def do_GET(self):
            self.answer(True)

        def answer(self, with_body):
            path = page.file(self.path)
            if path is None:
                self.send_error(404, "not in the page")
                return
            stat = os.stat(path)
            tag = '"%x-%x"' % (stat.st_mtime_ns, stat.st_size)
            if self.headers.get("If-None-Match") == tag:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                self.end_headers()
                return
            kind = TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
            packed = "gzip" in self.headers.get("Accept-Encoding", "") and kind != "image/png"
            if packed:
                body = page.gzipped(path, stat)
            else:
                with open(path, "rb") as f:
                    body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            if packed:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if with_body:
                self.wfile.write(body)

        def log_message(self, fmt, *args):
            sys.stderr.write("web: %s %s\n" % (self.address_string(), fmt % args))

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def machine_addresses():
    """The machine's own IPv4 addresses, as hostname -I lists them (none if it can't)."""
    try:
        listed = subprocess.run(["hostname", "-I"], capture_output=True, text=True, timeout=5).stdout.split()
    except (OSError, subprocess.SubprocessError):
        return []
    return [a for a in listed if "." in a and not a.startswith("127.")]


def main():
    folder, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if ":" in host:
        Server.address_family = socket.AF_INET6
    try:
        server = Server((host, port), handler_for(Page(folder)))
    except OSError as e:
        sys.stderr.write("web: cannot serve on %s port %d: %s\n" % (host, port, e.strerror or e))
        return 1
    shown = "localhost" if host in ("127.0.0.1", "::1") else host
    print("web: serving %s at http://%s:%d/ (Ctrl+C stops)" % (folder, shown, port), flush=True)
    if host in ("0.0.0.0", "::"):
        for address in machine_addresses():
            print("web: on a phone on the same network, open http://%s:%d/" % (address, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
