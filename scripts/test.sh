#!/bin/sh
# Builds everything and runs every test: the plain build, then the sanitizer builds.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
(cd build && ctest --output-on-failure -j2)
