#!/usr/bin/env python3
"""A static server for the deployable folder of the web build (make serve-web, the browser check).

  scripts/web-serve.py DIST_DIR [PORT]      (PORT 0: any free port, printed on the first line)

Serves DIST_DIR and nothing else, on 127.0.0.1 only: a request names a file directly inside
it (no sub-folders, no dot files, nothing reached through a link). A file with a precompressed
copy beside it (.br, .gz) is sent as that copy with Content-Encoding when the browser accepts
it (SKYRAIN_SERVE_ENCODINGS=gzip, or none, narrows that). Hashed file names are kept by the
browser for good; index.html and the service worker are asked for anew each time.
"""
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
}
# What a name may be: letters, digits, dots, dashes and underscores, not starting with a dot.
NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_.-]*$")
HASHED = re.compile(r"^index\.[0-9a-f]{10}\.(js|wasm|data)$")


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    encodings = ("br", "gzip")
    server_version = "skyrain-serve"
    sys_version = ""

    def log_message(self, fmt, *args):
        if os.environ.get("SKYRAIN_SERVE_LOG"):
            sys.stderr.write("serve-web: " + (fmt % args) + "\n")

    def find(self):
        path = urllib.parse.urlsplit(self.path).path
        name = urllib.parse.unquote(path)
        if name in ("", "/"):
            name = "/index.html"
        if not name.startswith("/"):
            return None
        name = name[1:]
        ext = os.path.splitext(name)[1]
        if not NAME.match(name) or ext not in TYPES or name.endswith((".gz", ".br")):
            return None
        full = os.path.join(self.root, name)
        # The folder's own files only: a link inside it pointing elsewhere is not followed.
        if os.path.islink(full) or not os.path.isfile(full):
            return None
        return name, full, ext

    def send(self, head_only):
        found = self.find()
        if not found:
            self.send_error(404)
            return
        name, full, ext = found
        accepts = self.headers.get("Accept-Encoding", "")
        tokens = {t.split(";")[0].strip() for t in accepts.split(",")}
        body_path, encoding = full, None
        for enc, suffix in (("br", ".br"), ("gzip", ".gz")):
            if enc in tokens and enc in self.encodings and os.path.isfile(full + suffix) and not os.path.islink(full + suffix):
                body_path, encoding = full + suffix, enc
                break
        try:
            with open(body_path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if HASHED.match(name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if not head_only:
            self.wfile.write(body)

    def do_GET(self):
        self.send(False)

    def do_HEAD(self):
        self.send(True)


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: web-serve.py DIST_DIR [PORT]", file=sys.stderr)
        return 2
    root = os.path.realpath(sys.argv[1])
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve-web: no {root}/index.html; run make web first", file=sys.stderr)
        return 1
    port_text = sys.argv[2] if len(sys.argv) == 3 else "8080"
    if not re.fullmatch(r"[0-9]{1,5}", port_text) or int(port_text) > 65535:
        print("serve-web: the port must be a number from 0 to 65535", file=sys.stderr)
        return 2
    Handler.root = root
    # For measuring what each encoding costs (bench/web-page.js): "gzip", "br", "none".
    wanted = os.environ.get("SKYRAIN_SERVE_ENCODINGS")
    if wanted:
        Handler.encodings = tuple(e for e in wanted.split(",") if e in ("br", "gzip"))
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", int(port_text)), Handler)
    print(f"serve-web: http://127.0.0.1:{httpd.server_address[1]}/ serving {root} (Ctrl-C stops it)", flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
