#!/bin/sh
# Cross-builds the 64-bit Windows plug-in, DIR/bin/QuellarV20.dll, and the test host
# quellar-probe.exe beside it, with Debian's mingw-w64 (g++-mingw-w64-x86-64) and
# cmake/mingw-w64-x86_64.cmake. Build-time tools come from the Linux build tree
# (QUELLAR_LINUX_BUILD, default build/), whose needed targets are built first; the
# tests of DIR (ctest) also use its Linux plug-in and quellar-probe for comparison.
# Usage: scripts/build-windows.sh [DIR [cmake options...] [-- targets...]]   (DIR: build-win)
set -e
cd "$(dirname "$0")/.."
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "x86_64-w64-mingw32-g++-posix not found: apt-get install g++-mingw-w64-x86-64" >&2
  exit 1
fi
dir="${1:-build-win}"
[ $# -gt 0 ] && shift
linux="${QUELLAR_LINUX_BUILD:-build}"
case "$linux" in /*) ;; *) linux="$PWD/$linux" ;; esac

# What the Linux tree provides: the build-time tools, and for the tests the Linux
# plug-in and probe the Windows ones are compared with.
linux_targets="png2cpp QuellarVST3ModuleInfo"
case " $* " in *" -DQUELLAR_TESTS=OFF "*) ;; *) linux_targets="$linux_targets QuellarV20 quellar-probe quellar-render QuellarClap clap-probe QuellarVST3 quellar-vst3-probe" ;; esac
scripts/build.sh "$linux" -- $linux_targets

scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DQUELLAR_LINUX_BUILD="$linux" "$@"
