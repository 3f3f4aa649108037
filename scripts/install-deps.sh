#!/bin/sh
# Installs the build dependencies that are missing, and nothing else.
set -eu
missing=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
for pkg in libfftw3-dev cmake g++ libgtest-dev libbenchmark-dev pkg-config make; do
  have_pkg "$pkg" || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
