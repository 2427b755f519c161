#!/bin/sh
# Builds everything and runs every test:
#   1. the plain build: unit, host, editor (under Xvfb) and tool tests, the validator on our plug-in;
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build of the engine and the plug-in;
#   3. a ThreadSanitizer build for the threaded host tests;
#   4. the validator on a third-party plug-in from Debian's packages.
# Set QUELLAR_QUICK=1 to run the plain build only.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs="$(nproc)"

scripts/build.sh build -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=ON -DQUELLAR_SKIP_TOOLS=
(cd build && ctest --no-tests=error --output-on-failure -j"$jobs")
[ -n "$QUELLAR_QUICK" ] && exit 0

scripts/build.sh build-asan -DQUELLAR_SANITIZE=address,undefined -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --no-tests=error --output-on-failure -j"$jobs" -L 'sanitize|host|x11')

scripts/build.sh build-tsan -DQUELLAR_SANITIZE=thread -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=OFF
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --no-tests=error --output-on-failure -j"$jobs" -L 'host|threads')

if [ -x scripts/validate-third-party.sh ]; then
  scripts/validate-third-party.sh build/bin/vst2-validate
fi
echo "All tests passed."
