#!/bin/sh
# Configures and builds one build tree.
# Usage: scripts/build.sh DIR [cmake options...] [-- targets...]
set -e
dir="$1"; shift
options=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options="$options $1"; shift; done
[ "${1:-}" = "--" ] && shift
cmake -S "$(dirname "$0")/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
