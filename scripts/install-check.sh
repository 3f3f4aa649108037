#!/bin/sh
# Installs the built library into a scratch prefix and builds the C
# quickstart against it through pkg-config and through find_package(plim).
set -eu
build=${1:-build}
top=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(find "$work/prefix" -name 'libplim.so*' -printf '%h\n' | head -n 1)
export PKG_CONFIG_PATH="$libdir/pkgconfig"
cc -std=c99 -Wall -Werror "$top/examples/quickstart.c" -o "$work/quickstart" \
  $(pkg-config --cflags --libs plim)
LD_LIBRARY_PATH="$libdir" "$work/quickstart" 256 >/dev/null
mkdir "$work/consumer"
cat > "$work/consumer/CMakeLists.txt" <<CMK
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(plim 3.4 REQUIRED)
add_executable(quickstart $top/examples/quickstart.c)
target_link_libraries(quickstart PRIVATE plim::plim)
CMK
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer/build" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/consumer/build/quickstart" 256 >/dev/null
echo "install-check: pkg-config and find_package(plim) both build and run the quickstart"
