#!/bin/sh
# Configures and builds one build tree. Usage: scripts/build.sh DIR [cmake options...]
set -e
dir="$1"; shift
cmake -S "$(dirname "$0")/.." -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
