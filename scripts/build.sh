#!/bin/sh
# Configures and builds one build tree. Of the configure output only the lines
# that name skipped optional pieces are shown (all of it when the configure fails).
# Usage: scripts/build.sh DIR [cmake options...] [-- targets...]
set -e
for tool in cmake:cmake c++:g++ make:make; do
  command -v "${tool%%:*}" >/dev/null 2>&1 ||
    { echo "${tool%%:*} not found: apt-get install ${tool#*:} (or run scripts/deps.sh)" >&2; exit 1; }
done
dir="$1"; shift
options=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options="$options $1"; shift; done
[ "${1:-}" = "--" ] && shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$(dirname "$0")/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo $options >"$log" 2>&1; then
  grep -E 'not found: apt-get install' "$log" >&2 || cat "$log" >&2
  exit 1
fi
grep -E '^-- Skipped' "$log" | sed 's/^-- //' || true
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
