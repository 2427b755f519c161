#!/bin/sh
# The VST 3 bundle in Ardour 7, headless (ardour7-lua on a JACK server with the
# dummy driver, private to this run): Ardour's own scanner indexes the bundle,
# a session loads the plug-in on a track, reads its seventeen parameters in
# their units and the latency its insert reports (which must be the plug-in's
# at 48 kHz, as quellar-vst3-probe reads it), sets two values, saves, and loads
# them back. Nothing is rendered through Ardour here.
# Usage: ardour.sh ARDOUR_LUA JACKD BUNDLE PROBE OUTDIR
set -u
lua=$1 jackd=$2 bundle=$3 probe=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
[ -n "$scanner" ] || { echo "Skipped: Ardour's VST 3 scanner not found"; exit 77; }
rm -rf "$out" && mkdir -p "$out/vst3" "$out/home" || exit 1
cp -r "$bundle" "$out/vst3/" || exit 1
export HOME="$out/home" XDG_CACHE_HOME="$out/home/.cache" XDG_CONFIG_HOME="$out/home/.config"
export VST3_PATH="$out/vst3" JACK_DEFAULT_SERVER="quellar-vst3-$$" QUELLAR_ARDOUR_SESSION="$out/session"
"$jackd" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$out/jackd.log" 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null; wait $jack 2>/dev/null' EXIT
sleep 2
# Host quirk (Ardour's): a bundle is scanned only once Ardour has listed it as new;
# a first run lists it, the scanner indexes it, the second run finds it.
printf 'print("listed")\nio.stdout:flush()\nos.exit(0)\n' >"$out/list.lua"
timeout 120 "$lua" "$out/list.lua" >"$out/ardour-first.log" 2>&1
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -q "$out/vst3/Quellar.vst3" || { echo "FAIL: the scanner refused the bundle"; exit 1; }
timeout 120 "$lua" "$here/session.lua" >"$out/ardour.log" 2>&1
grep -E '^(parameter|latency|reloaded|done|plugin)' "$out/ardour.log"
want=$("$probe" info "$out/vst3/Quellar.vst3/Contents/x86_64-linux/Quellar.so" | sed -n 's/^latency 48000 \([0-9]*\).*/\1/p')
status=0
check() { grep -qxF "$1" "$out/ardour.log" || { echo "FAIL: expected the line: $1"; status=1; }; }
check "parameters 17"
check "parameter 3 BassCutoff 100.0"
check "parameter 16 Bypass 0.0"
check "latency $want"
check "reloaded Quellar gain -6.0 isolate 1.0 latency $want"
check "done"
exit $status
