#!/bin/sh
# The shared library exports exactly what include/plim.h declares with
# PLIM_API (the families and the three hooks): nothing is missing, and no
# internal symbol leaks out.
set -eu
lib=$1
header=$(dirname "$0")/../include/plim.h
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Declared: the identifier before the first '(' of a PLIM_API function,
# inside '(*name)' for a hook variable, or the last one of a constant.
perl -0pe 's{/\*.*?\*/}{}gs' "$header" | tr '\n' ' ' | sed 's/;/;\n/g' | grep 'PLIM_API' |
  sed -E 's/.*\(\*([A-Za-z_0-9]+)\).*/\1/; t; s/^[^(]*[^A-Za-z_0-9(]([A-Za-z_0-9]+)[[:space:]]*\(.*/\1/; t;
      s/.*[^A-Za-z_0-9]([A-Za-z_0-9]+)[[:space:]]*;[[:space:]]*$/\1/' |
  sort -u > "$work/declared"
# (__odr_asan.* are the address sanitizer's own markers.)
nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sed 's/@.*//' |
  grep -v '^__odr_asan' | sort -u > "$work/exported"
status=0
missing=$(comm -23 "$work/declared" "$work/exported")
extra=$(comm -13 "$work/declared" "$work/exported")
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
[ "$status" -eq 0 ] && echo "$(wc -l < "$work/declared") exported names, as declared"
exit $status
