#!/usr/bin/env bash
# Everything the WebAssembly build needs that is not in the tree: Debian's emscripten (and, for
# `make web-test`, chromium and puppeteer-core), and SDL2, Bullet and Dear ImGui built for wasm
# from Debian's own source packages. Emscripten's ports would download from the internet; the
# source packages come from the same archive as every other package here.
#
# Safe to run again: apt is only touched for what is missing, and each library is built once
# into the cache folder (WEB_DEPS, by default .web-deps/ in the tree) until its stamp is removed.
#   scripts/web-deps.sh            toolchain and the libraries the page links
#   scripts/web-deps.sh --browser  also GoogleTest and Google Benchmark for wasm, chromium and
#                                  puppeteer-core (for make web-test)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${WEB_DEPS:-$root/.web-deps}"
want_browser=0
[ "${1:-}" = "--browser" ] && want_browser=1

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

apt_updated=0
apt_update() {
  if [ $apt_updated -eq 0 ]; then "${sudo_cmd[@]}" apt-get update -qq; apt_updated=1; fi
}

# The compiler, the source-package tools, and what the build takes from the system as it is:
# header-only libraries, the fonts packed into the page's data and fonttools to cut them down,
# brotli and zopfli for the deployable folder's precompressed copies (gzip -9 stands in for
# zopfli when it is missing).
packages=(emscripten dpkg-dev xz-utils gzip cmake make python3 python3-fonttools brotli zopfli libglm-dev
          nlohmann-json3-dev libstb-dev fonts-dejavu-core)
[ $want_browser -eq 1 ] && packages+=(chromium libgtest-dev libgmock-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  apt_update
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# puppeteer-core drives the system chromium (it downloads no browser of its own); it lives in
# the cache folder, not in the tree.
if [ $want_browser -eq 1 ] && [ ! -f "$deps/node/node_modules/puppeteer-core/package.json" ]; then
  echo "web: installing puppeteer-core from npm into $deps/node"
  mkdir -p "$deps/node"
  [ -f "$deps/node/package.json" ] || echo '{"private": true}' >"$deps/node/package.json"
  (cd "$deps/node" && npm install --silent --no-audit --no-fund puppeteer-core@22 >/dev/null)
fi

prefix="$deps/prefix"
src="$deps/src"
mkdir -p "$prefix/include" "$prefix/lib" "$src"

# The source packages need a deb-src entry for Debian's main archive; add one only when apt
# has none, in a file of its own that says who added it.
have_source() { apt-cache showsrc "$1" 2>/dev/null | grep -q '^Package:'; }
fetch_source() {  # fetch_source PACKAGE DIR-GLOB
  local pkg="$1"
  if compgen -G "$src/$2" >/dev/null; then return; fi
  if ! have_source "$pkg"; then
    apt_update
    if ! have_source "$pkg"; then
      local list=/etc/apt/sources.list.d/skyrain-deb-src.sources
      . /etc/os-release
      echo "web: adding a deb-src entry for Debian's main archive ($list) to fetch source packages"
      "${sudo_cmd[@]}" tee "$list" >/dev/null <<EOF
# Added by skyrain's scripts/web-deps.sh: source packages for the WebAssembly build.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME:-bookworm}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
      apt_updated=0
      apt_update
    fi
  fi
  echo "web: fetching the source package $pkg"
  (cd "$src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
    echo "web: apt-get source $pkg failed" >&2; exit 1; }
}

jobs="${JOBS:-$(nproc)}"
# Compiles files in parallel (through a generated makefile) and archives them as lib NAME.
build_lib() {  # build_lib NAME "FLAGS" FILE...
  local name="$1" flags="$2"; shift 2
  local out="$deps/build/$name" i=0 objs=()
  rm -rf "$out"; mkdir -p "$out"
  {
    echo ".PHONY: all"
    for f in "$@"; do
      i=$((i + 1)); objs+=("$out/$i.o")
      case "$f" in *.c) cc=emcc ;; *) cc=em++ ;; esac
      printf '%s: %s\n\t@%s -O2 %s -c $< -o $@\n' "$out/$i.o" "$f" "$cc" "$flags"
    done
    echo "all: ${objs[*]}"
  } >"$out/Makefile"
  make -s -f "$out/Makefile" -j "$jobs" all
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}

# ---- SDL2: no configure step; its SDL_config.h picks the emscripten configuration ---------
if [ ! -f "$prefix/.sdl2.stamp" ]; then
  fetch_source libsdl2 'libsdl2-*/'
  s="$(compgen -G "$src/libsdl2-*/" | head -1)"
  echo "web: building SDL2 for wasm"
  files=()
  for d in . atomic audio audio/disk audio/dummy audio/emscripten cpuinfo events file \
           filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten \
           joystick/virtual libm loadso/dlopen locale locale/emscripten misc misc/emscripten \
           power power/emscripten render render/opengles2 render/software sensor sensor/dummy \
           stdlib thread thread/generic timer timer/unix video video/emscripten video/yuv2rgb; do
    for f in "$s/src/$d"/*.c; do [ -f "$f" ] && files+=("$f"); done
  done
  build_lib SDL2 "-I$s/include" "${files[@]}"
  rm -rf "$prefix/include/SDL2"; mkdir -p "$prefix/include/SDL2"
  cp "$s"/include/*.h "$prefix/include/SDL2/"
  touch "$prefix/.sdl2.stamp"
fi

# ---- Bullet: the three libraries the game links natively, in single precision as Debian's ---
# Optimised as the game is (-O3, link-time optimisation across it and the game): a headless
# battle spends a third of its time in Bullet's ray casts and broadphase.
if [ ! -f "$prefix/.bullet-lto.stamp" ]; then
  fetch_source bullet 'bullet-*/'
  s="$(compgen -G "$src/bullet-*/" | head -1)"
  echo "web: building Bullet for wasm"
  mapfile -t files < <(find "$s/src/LinearMath" "$s/src/BulletCollision" "$s/src/BulletDynamics" \
                         -name '*.cpp' | sort)
  build_lib BulletAll "-O3 -flto -I$s/src -Wno-everything" "${files[@]}"
  rm -rf "$prefix/include/bullet"; mkdir -p "$prefix/include/bullet"
  (cd "$s/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;
   cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/")
  rm -f "$prefix/.bullet.stamp"
  touch "$prefix/.bullet-lto.stamp"
fi

# ---- Dear ImGui: the core only; the game draws its lists with its own renderer --------------
if [ ! -f "$prefix/.imgui.stamp" ]; then
  fetch_source imgui 'imgui-*/'
  s="$(compgen -G "$src/imgui-*/" | head -1)"
  echo "web: building Dear ImGui for wasm"
  build_lib imgui "-I$s" "$s/imgui.cpp" "$s/imgui_draw.cpp" "$s/imgui_tables.cpp" \
    "$s/imgui_widgets.cpp" "$s/imgui_demo.cpp"
  rm -rf "$prefix/include/imgui"; mkdir -p "$prefix/include/imgui"
  cp "$s"/*.h "$prefix/include/imgui/"
  touch "$prefix/.imgui.stamp"
fi

# ---- header-only libraries: the system's own copies, seen from the wasm sysroot -------------
for h in glm nlohmann stb; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done

# ---- stb: Debian's libstb holds the implementations the desktop links; here they are built ----
if [ ! -f "$prefix/.stb.stamp" ]; then
  echo "web: building stb's image writer for wasm"
  mkdir -p "$deps/build/stb"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$deps/build/stb/stb.c"
  emcc -O2 -I/usr/include/stb -c "$deps/build/stb/stb.c" -o "$deps/build/stb/stb.o"
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$deps/build/stb/stb.o"
  touch "$prefix/.stb.stamp"
fi

# ---- GoogleTest (Debian ships its source) and Google Benchmark, for the tests in wasm -------
cmake_lib() {  # cmake_lib NAME SOURCE-DIR CMAKE-ARGS...
  local name="$1" dir="$2"; shift 2
  echo "web: building $name for wasm"
  emcmake cmake -S "$dir" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$deps/build/$name" -j "$jobs" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}
# The page needs neither: only make web-test builds them.
if [ $want_browser -eq 1 ] && [ ! -f "$prefix/.gtest.stamp" ]; then
  cmake_lib googletest /usr/src/googletest -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS="-fexceptions"
  touch "$prefix/.gtest.stamp"
fi
if [ $want_browser -eq 1 ] && [ ! -f "$prefix/.benchmark.stamp" ]; then
  fetch_source benchmark 'benchmark-*/'
  s="$(compgen -G "$src/benchmark-*/" | head -1)"
  cmake_lib benchmark "$s" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LIBPFM=OFF -DHAVE_STD_REGEX=ON -DGIT_VERSION=0.0.0 \
    -DCMAKE_CXX_FLAGS="-fexceptions"
  touch "$prefix/.benchmark.stamp"
fi
