#!/usr/bin/env python3
"""The deployable folder of the web build: BUILD/dist/ holds the page's files and nothing else.

  scripts/web-dist.py BUILD_DIR

- index.js, index.wasm and index.data get content-hashed names (index.<hash>.js ...), so a
  server or the browser may keep them for good; index.html, which names them, is the one file
  that must be fetched anew, and says so to the service worker.
- index.html learns the hashed names and the files' sizes (its loading bar counts bytes of
  all three against their sum).
- The icons are drawn by the game's own icon renderer (the desktop's, here built for wasm and
  run under node) at the sizes a home screen asks for; manifest.webmanifest names them.
- sw.js, the service worker, keeps the page's files for a start without the network.
- Every file but the icons gets a .gz beside it (and a .br when Debian's brotli is there), for
  servers that send precompressed files (scripts/web-serve.py does).

Prints each file's size raw and compressed, and the total a browser downloads.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ICON_SIZES = (192, 512)
HASHED = ("index.js", "index.wasm", "index.data")


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:10]


def compress(path, brotli, zopfli):
    # The same input gives the same bytes on every build: no file name, mtime 0. Zopfli
    # (Debian's zopfli) writes a gzip stream any browser reads, about 5 % smaller than
    # gzip -9: the wasm's 975 KB become 931 KB. Without it, gzip -9.
    with open(path + ".gz", "wb") as f:
        if zopfli:
            subprocess.run([zopfli, "-c", "--gzip", "--i15", path], stdout=f, check=True)
        else:
            with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
                z.write(open(path, "rb").read())
    if brotli:
        subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)


def main():
    if len(sys.argv) != 2:
        print("usage: web-dist.py BUILD_DIR", file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    for name in ("index.html",) + HASHED:
        if not os.path.isfile(os.path.join(build, name)):
            print(f"web-dist: {name} is missing from {build}: build the page first", file=sys.stderr)
            return 1
    dist = os.path.join(build, "dist")
    # Made anew each time, so nothing of an older build lingers in what gets deployed.
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(dist)

    names, sizes = {}, {}
    for name in HASHED:
        data = open(os.path.join(build, name), "rb").read()
        stem, ext = os.path.splitext(name)
        hashed = f"{stem}.{content_hash(data)}{ext}"
        with open(os.path.join(dist, hashed), "wb") as f:
            f.write(data)
        names[name] = hashed
        sizes[hashed] = len(data)

    icons = []
    renderer = os.path.join(build, "tools", "skyrain_icon_render.js")
    with tempfile.TemporaryDirectory() as tmp:
        # emscripten of this age fetches its wasm when node offers fetch; it must read the file.
        subprocess.run(["node", "--no-experimental-fetch", renderer, tmp] + [str(s) for s in ICON_SIZES], check=True,
                       stdout=subprocess.DEVNULL)
        for s in ICON_SIZES:
            out = f"icon-{s}.png"
            shutil.copyfile(os.path.join(tmp, f"{s}x{s}", "apps", "skyrain.png"), os.path.join(dist, out))
            icons.append({"src": out, "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"})

    manifest = {
        "name": "skyrain",
        "short_name": "skyrain",
        "description": "Fly a bomber over generated hills and lakes, bomb targets, dodge missiles.",
        "start_url": "./index.html",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": "#0b1622",
        "theme_color": "#000000",
        "icons": icons,
    }
    with open(os.path.join(dist, "manifest.webmanifest"), "w") as f:
        json.dump(manifest, f, indent=1)

    html = open(os.path.join(build, "index.html"), encoding="utf-8").read()
    # The script tag emscripten wrote, and the size table the loader reads.
    html, n = re.subn(r'src="index\.js"', f'src="{names["index.js"]}"', html)
    if n != 1:
        print("web-dist: index.html does not load index.js in the expected way", file=sys.stderr)
        return 1
    table = json.dumps({names[k]: sizes[names[k]] for k in HASHED})
    html, n = re.subn(r'(<script type="application/json" id="files">)[^<]*(</script>)',
                      lambda m: m.group(1) + table + m.group(2), html)
    if n != 1:
        print("web-dist: index.html has no file table to fill in", file=sys.stderr)
        return 1
    with open(os.path.join(dist, "index.html"), "w", encoding="utf-8") as f:
        f.write(html)

    cached = ["index.html", "manifest.webmanifest"] + [names[k] for k in HASHED] + [i["src"] for i in icons]
    version = content_hash("".join(cached).encode() + html.encode())
    sw = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "sw.js"), encoding="utf-8").read()
    sw = sw.replace('"@VERSION@"', json.dumps(version)).replace('["@FILES@"]', json.dumps(cached))
    with open(os.path.join(dist, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)

    brotli = shutil.which("brotli")
    zopfli = shutil.which("zopfli")
    total_raw = total_gz = total_br = 0
    print(f"web-dist: {dist}")
    print(f"  {'file':28} {'raw':>10} {'gzip':>10} {'brotli':>10}")
    for name in sorted(os.listdir(dist)):
        path = os.path.join(dist, name)
        if name.endswith(".png"):
            raw = os.path.getsize(path)
            print(f"  {name:28} {raw:>10} {'-':>10} {'-':>10}")
            continue
        compress(path, brotli, zopfli)
        raw, gz = os.path.getsize(path), os.path.getsize(path + ".gz")
        br = os.path.getsize(path + ".br") if brotli else 0
        print(f"  {name:28} {raw:>10} {gz:>10} {br if brotli else '-':>10}")
        # What a first visit downloads: the page and what it loads (not the icons or the
        # worker, which come later or not at all).
        if name == "index.html" or name in names.values():
            total_raw, total_gz, total_br = total_raw + raw, total_gz + gz, total_br + br
    print(f"  {'first visit':28} {total_raw:>10} {total_gz:>10} {total_br if brotli else '-':>10}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
