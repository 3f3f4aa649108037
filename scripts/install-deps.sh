#!/bin/sh
# Installs the build dependencies that are missing, and nothing else; the
# packages given as arguments (if any) instead of the default set.
set -eu
missing=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
packages=${*:-libfftw3-dev cmake g++ libgtest-dev libbenchmark-dev pkg-config make}
for pkg in $packages; do
  have_pkg "$pkg" || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
