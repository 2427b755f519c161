#!/bin/sh
# The demo mix through the Windows Quellar.clap (clap-probe.exe under Wine) and
# through the Linux one (clap-probe), each compared with the Linux VST 2 plug-in
# (quellar-probe) at the same setting: the same latency reported, and every
# sample within TOLERANCE of full scale (the figures are printed).
# Usage: compare-clap-render.sh OUTDIR NAME LINUX_PROBE LINUX_VST2 LINUX_CLAP_PROBE LINUX_CLAP
#                               WINDOWS_CLAP_PROBE WINDOWS_CLAP TOLERANCE SECONDS RATE BLOCK [INDEX=VALUE]...
set -u
out=$1 name=$2 probe=$3 vst2=$4 linux_clap_probe=$5 linux_clap=$6 windows_clap_probe=$7 windows_clap=$8 tolerance=$9
shift 9
seconds=$1 rate=$2 block=$3
shift 3
mkdir -p "$out"
mix="$out/mix-$rate-$seconds.raw"
if [ ! -s "$mix" ]; then
  "$probe" demo-mix "$mix.$$" "$rate" "$seconds" && mv "$mix.$$" "$mix" || exit 1
fi
"$probe" render "$vst2" "$mix" "$out/$name-vst2.raw" "$rate" "$block" "$@" >"$out/$name-vst2.txt" || exit 1
"$linux_clap_probe" render "$linux_clap" "$mix" "$out/$name-linux.raw" "$rate" "$block" "$@" >"$out/$name-linux.txt" ||
  exit 1
"$(dirname "$0")/wine-run.sh" "$windows_clap_probe" render "$windows_clap" "$mix" "$out/$name-windows.raw" "$rate" \
  "$block" "$@" >"$out/$name-windows.crlf" || exit 1
tr -d '\r' <"$out/$name-windows.crlf" >"$out/$name-windows.txt"
status=0
for build in linux windows; do
  if ! diff "$out/$name-vst2.txt" "$out/$name-$build.txt"; then
    echo "FAIL: the $build CLAP plug-in reports differently from the VST 2 one (< VST 2, > CLAP)" >&2
    status=1
  fi
  echo "$build CLAP against the Linux VST 2:"
  "$probe" compare "$out/$name-vst2.raw" "$out/$name-$build.raw" "$tolerance" || status=1
done
cat "$out/$name-windows.txt"
exit $status
