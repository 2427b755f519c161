#!/bin/sh
# validate.sh LV2_VALIDATE BUNDLE: all the bundle's Turtle files against the installed
# LV2 schemas; any error or warning fails.
set -u
out=$("$1" "$2"/*.ttl 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || exit 1
if echo "$out" | grep -Eq '^(error|warning)'; then exit 1; fi
echo "$out" | grep -q 'Found 0 errors'
