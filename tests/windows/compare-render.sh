#!/bin/sh
# The demo mix rendered by both builds of the plug-in at one setting: the same
# latency reported, and every sample within TOLERANCE of full scale (the figures
# are printed: how many samples differ at all, and by how much at most).
# Usage: compare-render.sh OUTDIR NAME LINUX_PROBE LINUX_PLUGIN WINDOWS_PROBE WINDOWS_PLUGIN
#                          TOLERANCE SECONDS RATE BLOCK [INDEX=VALUE]...
set -u
out=$1 name=$2 linux_probe=$3 linux_plugin=$4 windows_probe=$5 windows_plugin=$6 tolerance=$7 seconds=$8 rate=$9
shift 9
block=$1
shift
mkdir -p "$out"
mix="$out/mix-$rate-$seconds.raw"
if [ ! -s "$mix" ]; then  # made once per rate; a render beside may be making it too
  "$linux_probe" demo-mix "$mix.$$" "$rate" "$seconds" && mv "$mix.$$" "$mix" || exit 1
fi
"$linux_probe" render "$linux_plugin" "$mix" "$out/$name-linux.raw" "$rate" "$block" "$@" >"$out/$name-linux.txt" ||
  exit 1
"$(dirname "$0")/wine-run.sh" "$windows_probe" render "$windows_plugin" "$mix" "$out/$name-windows.raw" "$rate" "$block" \
  "$@" >"$out/$name-windows.crlf" || exit 1
tr -d '\r' <"$out/$name-windows.crlf" >"$out/$name-windows.txt"
if ! diff "$out/$name-linux.txt" "$out/$name-windows.txt"; then
  echo "FAIL: the Windows plug-in reports differently (< Linux, > Windows)" >&2
  exit 1
fi
cat "$out/$name-windows.txt"
"$linux_probe" compare "$out/$name-linux.raw" "$out/$name-windows.raw" "$tolerance"
