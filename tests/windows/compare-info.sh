#!/bin/sh
# What both builds of the plug-in answer a host without audio (quellar-probe info:
# entries, identity, parameters and their texts, latency at every rate) must be
# the same, line for line.
# Usage: compare-info.sh OUTDIR LINUX_PROBE LINUX_PLUGIN WINDOWS_PROBE WINDOWS_PLUGIN
set -u
out=$1 linux_probe=$2 linux_plugin=$3 windows_probe=$4 windows_plugin=$5
mkdir -p "$out"
"$linux_probe" info "$linux_plugin" >"$out/info-linux.txt" || exit 1
"$(dirname "$0")/wine-run.sh" "$windows_probe" info "$windows_plugin" >"$out/info-windows.crlf" || exit 1
tr -d '\r' <"$out/info-windows.crlf" >"$out/info-windows.txt"
if ! diff "$out/info-linux.txt" "$out/info-windows.txt"; then
  echo "FAIL: the Windows plug-in answers differently (< Linux, > Windows)" >&2
  exit 1
fi
grep -E '^(entry|name|latency|host-fpu-state)' "$out/info-windows.txt"
echo "$(wc -l <"$out/info-windows.txt") lines the same"
