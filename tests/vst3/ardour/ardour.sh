#!/bin/sh
# The VST 3 bundle in Ardour 7, headless (ardour7-lua on Ardour's own dummy audio
# backend): Ardour's own scanner indexes the bundle, a session loads the plug-in
# on a track, reads its seventeen parameters in their units and the latency its
# insert reports (which must be the plug-in's at 48 kHz, as quellar-vst3-probe
# reads it), sets two values, saves, and loads them back (session.lua). A second
# session renders through it (render.lua): a stereo source Ardour bounces from a
# generator (test_signal.lua), played through the plug-in at its defaults and
# exported (export/); render_check.py measures the export against the source
# (python3 with numpy and soundfile; without them that part alone is reported
# as not measured).
# Usage: ardour.sh ARDOUR_LUA BUNDLE PROBE OUTDIR
set -u
lua=$1 bundle=$2 probe=$3 out=$4
here=$(cd "$(dirname "$0")" && pwd)
scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
[ -n "$scanner" ] || { echo "Skipped: Ardour's VST 3 scanner not found"; exit 77; }
rm -rf "$out" && mkdir -p "$out/vst3" "$out/home" || exit 1
cp -r "$bundle" "$out/vst3/" || exit 1
# Host quirk (Ardour's): its index of a plug-in counts as stale unless it is newer
# than the module, to the second; the copy is dated back so that the scan that
# follows within the same second counts.
find "$out/vst3" -exec touch -d '1 minute ago' {} + || exit 1
# Ardour's per-user folders are named by its major version, as its Lua binary is.
config="$out/home/.config/$(basename "$lua" | sed 's/-lua$//')"
mkdir -p "$config/scripts" "$config/export" &&
  cp "$here/test_signal.lua" "$config/scripts/" && cp "$here"/export/* "$config/export/" || exit 1
export HOME="$out/home" XDG_CACHE_HOME="$out/home/.cache" XDG_CONFIG_HOME="$out/home/.config"
export VST3_PATH="$out/vst3" QUELLAR_ARDOUR_SESSION="$out/session" QUELLAR_ARDOUR_RENDER="$out/render" \
  QUELLAR_ARDOUR_EXPORT="$out/export"
# Host quirk (Ardour's): a bundle is scanned only once Ardour has listed it as new;
# a first run lists it, the scanner indexes it, the second run finds it.
printf 'print("listed")\nio.stdout:flush()\nos.exit(0)\n' >"$out/list.lua"
timeout 120 "$lua" "$out/list.lua" >"$out/ardour-first.log" 2>&1
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -q "$out/vst3/Quellar.vst3" || { echo "FAIL: the scanner refused the bundle"; exit 1; }
# run_ardour SCRIPT LOG LAST FOLDER...: runs a session script in fresh FOLDERs. Host quirk (Ardour's): now and
# then ardour7-lua crashes inside its own session teardown (its audio thread still
# running while the session is freed); a run that crashed before printing its last
# line LAST is run once more, and says so. A fault of ours fails both runs.
run_ardour() {
  script=$1 log=$2 last=$3
  shift 3
  for attempt in 1 2; do
    rm -rf "$@"
    timeout 120 "$lua" "$script" >"$log" 2>&1
    code=$?
    grep -qxF "$last" "$log" && return 0
    [ "$code" -ge 128 ] && [ "$attempt" = 1 ] || return 0
    echo "Ardour ended by signal $((code - 128)) before '$last' ($(basename "$script")): once more"
  done
}
run_ardour "$here/session.lua" "$out/ardour.log" "done" "$QUELLAR_ARDOUR_SESSION"
run_ardour "$here/render.lua" "$out/ardour-render.log" "render done" "$QUELLAR_ARDOUR_RENDER" "$QUELLAR_ARDOUR_EXPORT"
cat "$out/ardour.log" "$out/ardour-render.log" >"$out/ardour-both.log"
grep -E '^(parameter|latency|reloaded|done|plugin|generator|bounced|render|export)' "$out/ardour-both.log"
want=$("$probe" info "$out/vst3/Quellar.vst3/Contents/x86_64-linux/Quellar.so" | sed -n 's/^latency 48000 \([0-9]*\).*/\1/p')
status=0
check() { grep -qxF "$1" "$out/ardour-both.log" || { echo "FAIL: expected the line: $1"; status=1; }; }
check "parameters 17"
check "parameter 3 BassCutoff 100.0"
check "parameter 16 Bypass 0.0"
check "latency $want"
check "reloaded Quellar gain -6.0 isolate 1.0 latency $want"
check "done"
check "bounced 144000"
check "render latency $want"
check "export preset true"
check "exported true"
check "render done"
python=""
for p in python3 /usr/bin/python3; do
  "$p" -c 'import numpy, soundfile' 2>/dev/null && { python=$p; break; }
done
if [ -z "$python" ]; then
  echo "render not measured: no python3 with numpy and soundfile"
else
  "$python" "$here/render_check.py" "$out/render" "$out/export" || status=1
fi
exit $status
