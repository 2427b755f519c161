#!/bin/sh
# Both builds of the VST 3 module through quellar-vst3-probe: "info" (identity,
# parameters and texts, latency at every rate) must be the same line for line;
# "render" (a fixed signal and fixed changes) within 1e-6 of full scale.
# Usage: compare-vst3.sh info|render OUTDIR LINUX_PROBE LINUX_MODULE WINDOWS_PROBE WINDOWS_MODULE [RATE BLOCK FRAMES]
set -u
what=$1 out=$2 linux_probe=$3 linux_module=$4 windows_probe=$5 windows_module=$6
shift 6
wine_run="$(dirname "$0")/../../windows/wine-run.sh"
mkdir -p "$out"
if [ "$what" = info ]; then
  "$linux_probe" info "$linux_module" >"$out/info-linux.txt" || exit 1
  "$wine_run" "$windows_probe" info "$windows_module" | tr -d '\r' >"$out/info-windows.txt" || exit 1
  if ! diff "$out/info-linux.txt" "$out/info-windows.txt"; then
    echo "FAIL: the Windows module answers differently (< Linux, > Windows)" >&2
    exit 1
  fi
  grep -E '^(class|latency)' "$out/info-windows.txt"
  echo "$(wc -l <"$out/info-windows.txt") lines the same"
  exit 0
fi
rate=$1 block=$2 frames=$3
name="render-$rate-$block"
"$linux_probe" render "$linux_module" "$rate" "$block" "$frames" "$out/$name-linux.raw" || exit 1
"$wine_run" "$windows_probe" render "$windows_module" "$rate" "$block" "$frames" "$out/$name-windows.raw" | tr -d '\r' || exit 1
if cmp -s "$out/$name-linux.raw" "$out/$name-windows.raw"; then
  echo "$frames frames the same bit for bit"
  exit 0
fi
python3 - "$out/$name-linux.raw" "$out/$name-windows.raw" <<'PY'
import struct, sys
a = open(sys.argv[1], 'rb').read(); b = open(sys.argv[2], 'rb').read()
if len(a) != len(b) or not a:
    sys.exit(f"FAIL: sizes {len(a)} and {len(b)}")
x = struct.unpack(f'{len(a)//4}f', a); y = struct.unpack(f'{len(b)//4}f', b)
worst = max(abs(p - q) for p, q in zip(x, y))
differ = sum(p != q for p, q in zip(x, y))
print(f"{differ} of {len(x)} samples differ, at most by {worst:.3g}")
sys.exit(0 if worst <= 1e-6 else "FAIL: beyond 1e-6 of full scale")
PY
