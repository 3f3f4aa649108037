#!/bin/sh
# The shared library exports its families and hooks, and nothing internal.
set -eu
lib=$1
bad=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' |
      grep -v -E '^(plim_|solver_)' || true)
if [ -n "$bad" ]; then
  echo "unexpected exported symbols:"; echo "$bad"; exit 1
fi
for name in plim_get_version; do
  nm -D --defined-only "$lib" | grep -q " $name\$" || { echo "missing export: $name"; exit 1; }
done
