#!/bin/sh
# The validator's own test: its test plug-in, clean, must pass every group; with each
# fault switched on, the case meant to catch that fault must fail. Needs an X display
# (run under with-xvfb.sh).
#   selftest.sh VALIDATOR TEST_PLUGIN EXPORTING_TEST_PLUGIN
set -u
validator=$1
plugin=$2
exporting=$3
failures=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT

run() {  # fault group; runs the validator, output in $out, returns its status
  VV_TEST_FAULT=$1 "$validator" "$plugin" --only "$2" --strictness 3 --timeout-scale 0.05 >"$out" 2>&1
}

# Clean: everything passes.
if "$validator" "$plugin" --strictness 3 >"$out" 2>&1 && ! grep -q '^SKIP' "$out"; then
  echo "ok    clean test plug-in passes: $(tail -n 1 "$out")"
else
  echo "FAIL  clean test plug-in does not pass:"
  grep -E '^(FAIL|SKIP)' "$out"
  failures=$((failures + 1))
fi

# fault | group | text that must appear on a FAIL line
while IFS='|' read -r fault group expect; do
  [ -z "$fault" ] && continue
  run "$fault" "$group"
  status=$?
  if [ $status -ne 0 ] && grep -E '^FAIL' "$out" | grep -q -- "$expect"; then
    echo "ok    $fault is caught by $group: $(grep -E '^FAIL' "$out" | grep -- "$expect" | head -n 1 | cut -c1-150)"
  else
    echo "FAIL  $fault was not caught by $group (status $status); the run said:"
    grep -E '^(PASS|FAIL|SKIP)' "$out" | sed 's/^/        /'
    failures=$((failures + 1))
  fi
done <<'TABLE'
overrun|audio|guard words overwritten
lost|audio|output samples never written
nan|audio|NaN
subnormal|audio|subnormal output samples
sticky|audio|after a NaN burst
accumulate|audio|are not output + previous content
crash|audio|crashed with SIGSEGV
shared|lifecycle|match one instance bit for bit
leak|lifecycle|memory in use grew
loadthread|binary|loading started threads
text|dispatcher|wrote past its 64-byte buffer
opcode|dispatcher|answered 1, expected 0
hang|dispatcher|timed out
latency|latency|came out 64 samples later, initialDelay says 67
alloc|realtime|allocations or frees in the audio callback
lock|realtime|locks or waits in the audio callback
slow|realtime|more CPU time than their
sleep|realtime|locks or waits in the audio callback
text|threads|overran 64 bytes
shared|threads|sounds different
lazyeditor|editor|still catching up after two idles
focus|editor|took the input focus
offset|editor|not (0, 0)
noclose|editor|stays visible in the parent after close
blankeditor|editor|is blank
xerror|editor|X errors
TABLE

if "$validator" "$exporting" --only binary >"$out" 2>&1 || ! grep -q 'exports 1 other functions (vv_extra_export)' "$out"; then
  echo "FAIL  an extra exported function was not caught:"
  grep -E '^(PASS|FAIL)' "$out"
  failures=$((failures + 1))
else
  echo "ok    an extra exported function is caught by binary"
fi

echo "$failures self-test failures"
[ $failures -eq 0 ]
