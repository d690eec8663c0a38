#!/usr/bin/env bash
# Builds the C libraries of the runtime (cairo with pixman, FreeType and
# fontconfig; pango with glib, HarfBuzz and FriBidi) for WebAssembly with
# Debian's emscripten, from Debian's source packages, into a prefix under the
# cache folder. The prefix is named by a key over the source versions, the
# emscripten version and this script, so an unchanged chain is reused at once.
# Prints the prefix on its last line.
#   build-deps.sh [--cache DIR] [--prefix DIR] [--jobs N] [PACKAGE...]
# --prefix builds into that folder instead of the keyed one; named packages
# (for work on one step) are built alone, in the chain's order.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${KALDORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kaldora-web}
jobs=4
prefix=""
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --cache) cache=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --prefix) prefix=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    -*) echo "build-deps: unknown argument $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done

# The Debian source packages, and the steps in build order: those, a
# stand-in resolver for GIO, and a last step that copies the header-only
# libraries.
sources=(zlib libpng1.6 expat freetype pixman fontconfig cairo harfbuzz fribidi pcre2 libffi glib2.0 pango1.0)
packages=(zlib libpng1.6 expat freetype pixman fontconfig cairo harfbuzz fribidi pcre2 libffi resolv glib2.0 pango1.0 headers)

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "build-deps: emcc not found (Debian package emscripten)" >&2; exit 1; }
"$here/fetch-sources.sh" "$cache" "${sources[@]}"

versions=$(for p in "${sources[@]}"; do ls -d "$cache/src/$p"-[0-9]* | sed "s|.*/||"; done | sort)
key=$( { echo "$versions"; emcc --version | head -1; cat "$0"; find "$here/deps" -type f -print0 | sort -z | xargs -0 cat; } | sha256sum | cut -c1-16)
prefix=${prefix:-$cache/prefix-$key}
mkdir -p "$prefix" "$cache/build"
src() { ls -d "$cache/src/$1"-[0-9]* | head -1; }

common_flags="-O2"
export CFLAGS="$common_flags" CXXFLAGS="$common_flags" LDFLAGS=""
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
# emconfigure replaces both with its sysroot's folders and this one.
export EM_PKG_CONFIG_PATH="$PKG_CONFIG_LIBDIR"
export PATH="$prefix/bin:$PATH"

cross=$cache/build/emscripten-$key.cross
sed "s|@PREFIX@|$prefix|g; s|@HERE@|$here/deps|g" "$here/deps/emscripten.cross" > "$cross"

cmake_build() { # name dir options...
  local name=$1 dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" &&
  ninja -C "$cache/build/$name" -j "$jobs" install
}
meson_build() { # name dir options...; libs_only=1: the static libraries and headers alone
  local name=$1 dir=$2; shift 2
  local b=$cache/build/$name
  rm -rf "$b"
  meson setup "$b" "$dir" --cross-file "$cross" --prefix "$prefix" \
    --libdir lib --buildtype release --default-library static --wrap-mode nodownload "$@" || return 1
  if [ -n "${libs_only:-}" ]; then
    local targets
    targets=$(ninja -C "$b" -t targets all | sed -n 's/^\([^:]*\.a\): .*/\1/p') &&
      ninja -C "$b" -j "$jobs" $targets && meson install -C "$b" --no-rebuild --tags devel
  else
    ninja -C "$b" -j "$jobs" install
  fi
}
# Whether the autotools' output is newer than its input: Debian's patches
# may touch the input, and make would then run an automake we lack.
up_to_date() {
  [ -x configure ] && [ configure -nt configure.ac ] &&
    ! find . -name Makefile.am -newer configure | grep -q .
}
config_sub=$(ls /usr/share/automake-*/config.sub | tail -1)
autotools_build() { # name dir configure-options...; $make_dir: the folder to make (default all)
  local name=$1 dir=$2; shift 2
  rm -rf "$cache/build/$name" && cp -a "$dir" "$cache/build/$name" &&
  # Older config.sub files do not know the emscripten host; automake's does.
  find "$cache/build/$name" -name config.sub -exec cp "$config_sub" {} \; &&
  (cd "$cache/build/$name" && { up_to_date || GTKDOCIZE=true autoreconf -fi; } && emconfigure ./configure --host=wasm32-unknown-emscripten \
     --prefix="$prefix" --enable-static --disable-shared "$@" && emmake make -C "${make_dir:-.}" -j "$jobs" install)
}

build_zlib() {
  rm -rf "$cache/build/zlib" && cp -a "$(src zlib)" "$cache/build/zlib" &&
  (cd "$cache/build/zlib" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" install)
}
build_libpng1.6() { cmake_build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"; }
# Autotools: Debian's patches test XML_DTD == 1, which only its configure defines so.
build_expat() { autotools_build expat "$(src expat)/expat" --without-docbook --without-xmlwf --without-examples --without-tests; }
build_freetype() { meson_build freetype "$(src freetype)" -Dbrotli=disabled -Dbzip2=disabled -Dharfbuzz=disabled -Dpng=enabled -Dzlib=system -Dtests=disabled -Dmmap=disabled; }
build_pixman() { meson_build pixman "$(src pixman)" -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dloongson-mmi=disabled -Dmmx=disabled -Dsse2=disabled -Dssse3=disabled -Dvmx=disabled -Darm-simd=disabled -Dneon=disabled -Da64-neon=disabled -Diwmmxt=disabled -Dgnu-inline-asm=disabled -Dopenmp=disabled -Dtimers=false; }
# Autotools: its meson build knows no preprocessor command for emcc.
build_fontconfig() { autotools_build fontconfig "$(src fontconfig)" --disable-docs --disable-nls --disable-cache-build --with-default-fonts=/fonts --with-cache-dir=/tmp/fontconfig; }
# The library alone: its test suite and tools need threads.
build_cairo() {
  make_dir=src autotools_build cairo "$(src cairo)" --enable-ft=yes --enable-fc=yes --enable-png=yes \
    --enable-xlib=no --enable-xcb=no --enable-xlib-xcb=no --enable-xcb-shm=no --enable-gl=no --enable-glesv2=no \
    --enable-glesv3=no --enable-egl=no --enable-glx=no --enable-script=no --enable-ps=no --enable-pdf=no \
    --enable-svg=no --enable-xml=no --enable-tee=no --enable-gobject=no --enable-trace=no \
    --enable-interpreter=no --enable-symbol-lookup=no --enable-pthread=no --disable-valgrind --disable-gtk-doc \
    CFLAGS="$CFLAGS -DCAIRO_NO_MUTEX=1" \
    ax_cv_c_float_words_bigendian=no  # one thread; its float test greps an object file, which wasm defeats
}
build_harfbuzz() { meson_build harfbuzz "$(src harfbuzz)" -Dglib=disabled -Dgobject=disabled -Dcairo=disabled -Dicu=disabled -Dgraphite=disabled -Dgraphite2=disabled -Dfreetype=enabled -Dtests=disabled -Dintrospection=disabled -Ddocs=disabled -Dbenchmark=disabled -Dchafa=disabled; }
build_fribidi() { meson_build fribidi "$(src fribidi)" -Ddocs=false; }
build_pcre2() { cmake_build pcre2 "$(src pcre2)" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_SUPPORT_UNICODE=ON; }
# Debian's libffi (3.4.4) has no WebAssembly port ("libffi has not been
# ported to wasm32-unknown-emscripten"): GObject gets the stand-in of
# deps/ffi instead, which makes the calls it makes on wasm32 (see ffi.h).
build_libffi() {
  mkdir -p "$cache/build/ffi" "$prefix/include" "$prefix/lib/pkgconfig" &&
  emcc -O2 -c "$here/deps/ffi/ffi.c" -o "$cache/build/ffi/ffi.o" &&
  emar rcs "$prefix/lib/libffi.a" "$cache/build/ffi/ffi.o" &&
  cp "$here/deps/ffi/ffi.h" "$prefix/include/ffi.h" &&
  sed "s|@PREFIX@|$prefix|" "$here/deps/ffi/libffi.pc.in" > "$prefix/lib/pkgconfig/libffi.pc"
}
# Its lock-free check finds the __sync builtins (which wasm without threads
# lowers to plain operations) but clang leaves their macro undefined.
# Only its libraries: its programs (gtester, the gio tools) need processes
# and threads that the browser lacks.
build_glib2.0() { libs_only=1 meson_build glib "$(src glib2.0)" -Dc_args="-O2 -D__GCC_HAVE_SYNC_COMPARE_AND_SWAP_4=1" -Dselinux=disabled -Dxattr=false -Dlibmount=disabled -Dman=false -Ddtrace=false -Dsystemtap=false -Dsysprof=disabled -Dgtk_doc=false -Dtests=false -Dinstalled_tests=false -Dnls=disabled -Dlibelf=disabled -Dglib_debug=disabled -Dbsymbolic_functions=false -Dmultiarch=false; }
# Pango starts threads to initialise fontconfig and to match fonts; the
# patch does that work in the caller instead (deps/pango-one-thread.patch).
build_pango1.0() {
  rm -rf "$cache/build/pango-src" && cp -a "$(src pango1.0)" "$cache/build/pango-src" &&
  patch -d "$cache/build/pango-src" -p1 < "$here/deps/pango-one-thread.patch" &&
  libs_only=1 meson_build pango "$cache/build/pango-src" -Dgtk_doc=false -Dintrospection=disabled -Dinstall-tests=false -Dfontconfig=enabled -Dsysprof=disabled -Dlibthai=disabled -Dcairo=enabled -Dxft=disabled -Dfreetype=enabled
}

build_resolv() {
  mkdir -p "$cache/build/resolv" "$prefix/lib" &&
  emcc -O2 -c "$here/deps/resolv/res_query.c" -o "$cache/build/resolv/res_query.o" &&
  emar rcs "$prefix/lib/libresolv.a" "$cache/build/resolv/res_query.o"
}

# The header-only libraries of Debian's -dev packages (installed by
# install-deps.sh), linked here with their CMake and pkg-config files.
build_headers() {
  # The libraries run on one thread: -pthread in their pkg-config flags
  # would make every user need shared memory.
  sed -i 's/ -pthread//g' "$prefix"/lib/pkgconfig/*.pc &&
  mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/lib/pkgconfig" &&
  for h in nlohmann tsl stb boost CLI; do ln -sfn "/usr/include/$h" "$prefix/include/$h" || return 1; done &&
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/tsl-robin-map /usr/share/cmake/CLI11 "$prefix/share/cmake/" &&
  # Debian's libstb is its headers compiled; so is this one, of stb_image only.
  mkdir -p "$cache/build/stb" &&
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' > "$cache/build/stb/stb_image.c" &&
  emcc -O2 -I/usr/include/stb -c "$cache/build/stb/stb_image.c" -o "$cache/build/stb/stb_image.o" &&
  emar rcs "$prefix/lib/libstb.a" "$cache/build/stb/stb_image.o" &&
  printf 'prefix=%s\nincludedir=${prefix}/include/stb\n\nName: stb\nDescription: stb_image\nVersion: 0.0\nLibs: -L${prefix}/lib -lstb\nCflags: -I${includedir}\n' \
    "$prefix" > "$prefix/lib/pkgconfig/stb.pc"
}
src_name() { case $1 in headers|resolv) echo "$1" ;; *) basename "$(src "$1")" ;; esac; }

for p in "${packages[@]}"; do
  if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx "$p"; then continue; fi
  stamp=$prefix/.built-$(src_name "$p")
  [ -f "$stamp" ] && continue
  echo "build-deps: building $p" >&2
  log=$cache/build/$p.log
  # Each step's commands are chained with &&: errexit does not reach into
  # a function that runs as an if's condition.
  if ! "build_$p" >"$log" 2>&1; then
    echo "build-deps: $p failed; last lines of $log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  touch "$stamp"
done
echo "$prefix"
