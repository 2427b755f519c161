#!/bin/sh
# Builds everything and runs every test:
#   1. the plain build: unit, host, editor (under Xvfb) and tool tests, the validator on our plug-in;
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build of the engine and the plug-in;
#   3. a ThreadSanitizer build for the threaded host tests;
#   4. the build again with Clang, as other systems' compilers need, and its tests but for the
#      editor-window and validator ones, which test nothing the compiler decides (optional);
#   5. the Windows plug-in, cross-built with mingw-w64, under Wine: its exports, and its
#      answers, renders and editor compared with the Linux plug-in's (optional);
#   6. the validator on a third-party plug-in from Debian's packages.
# Set QUELLAR_QUICK=1 to run the plain build only, QUELLAR_NO_OPTIONAL=1 to install
# no optional package (their tests are then skipped). Skipped pieces are listed at the end.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs="$(nproc)"
skipped=$(mktemp)
trap 'rm -f "$skipped" "$skipped.log"' EXIT

# teed FILE COMMAND...: runs COMMAND with its output shown and kept in FILE; fails as it fails.
teed() {
  file=$1; shift
  { "$@"; echo $? >"$file.status"; } 2>&1 | tee "$file"
  status=$(cat "$file.status"); rm -f "$file.status"
  return "$status"
}
# build DIR [cmake options...]: configure and build, noting what the configure skipped.
build() {
  teed "$skipped.log" scripts/build.sh "$@" || exit 1
  grep -E '^Skipped' "$skipped.log" >>"$skipped" || true
}
# run_tests DIR [ctest options...]: every test must pass; skipped ones are noted.
run_tests() {
  dir=$1; shift
  teed "$skipped.log" sh -c 'cd "$0" && j=$1 && shift && ctest --no-tests=error --output-on-failure -j"$j" "$@"' \
    "$dir" "$jobs" "$@" || exit 1
  grep -E '\(Skipped\)' "$skipped.log" | sed "s|^[[:space:]]*[0-9]* - |test in $dir: |" >>"$skipped" || true
}
# stage NAME: says how long the previous stage took (for finding where the run's time goes).
stage_start=$(date +%s)
stage() {
  now=$(date +%s)
  echo "== $1 (what came before it took $((now - stage_start)) s)"
  stage_start=$now
}
summary() {
  if [ -s "$skipped" ]; then echo "Skipped in this run:"; sort -u "$skipped" | sed 's/^Skipped: //; s/^/  /'; fi
}

stage "the plain build"
build build -DQUELLAR_WERROR=ON -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=ON
run_tests build
if [ -n "${QUELLAR_QUICK:-}" ]; then summary; exit 0; fi

stage "the address and undefined-behaviour sanitizers"
build build-asan -DQUELLAR_WERROR=ON -DQUELLAR_SANITIZE=address,undefined -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=OFF \
  -DQUELLAR_LINE_TABLES_ONLY=ON
export ASAN_OPTIONS=detect_leaks=1
run_tests build-asan -L 'sanitize|host|x11'
unset ASAN_OPTIONS

stage "the thread sanitizer"
build build-tsan -DQUELLAR_WERROR=ON -DQUELLAR_SANITIZE=thread -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=OFF \
  -DQUELLAR_LINE_TABLES_ONLY=ON
export TSAN_OPTIONS=halt_on_error=1
run_tests build-tsan -L 'host|threads'
unset TSAN_OPTIONS

if command -v clang-22 >/dev/null 2>&1 && command -v clang++-22 >/dev/null 2>&1; then
  stage "Clang"
  build build-clang -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 -DQUELLAR_WERROR=ON \
    -DQUELLAR_TESTS=ON -DQUELLAR_BENCH=ON -DQUELLAR_LINE_TABLES_ONLY=ON
  run_tests build-clang -LE 'x11|validator'
else
  echo "Skipped: the Clang build and its tests: clang-22 not installed (apt-get install clang-22)" | tee -a "$skipped"
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 && command -v wine >/dev/null 2>&1 &&
  [ -x /usr/lib/wine/wine64 ]; then
  stage "Windows"
  teed "$skipped.log" scripts/build-windows.sh build-win -DQUELLAR_WERROR=ON -DQUELLAR_TESTS=ON -DQUELLAR_LINE_TABLES_ONLY=ON || exit 1
  grep -E '^Skipped' "$skipped.log" >>"$skipped" || true
  run_tests build-win
else
  echo "Skipped: the Windows plug-in and its Wine tests: mingw-w64 or Wine not installed (apt-get install g++-mingw-w64-x86-64 wine wine64)" |
    tee -a "$skipped"
fi

stage "the validator on a third-party plug-in"
teed "$skipped.log" scripts/validate-third-party.sh build/bin/vst2-validate || exit 1
grep -E '^Skipped' "$skipped.log" >>"$skipped" || true
stage "done"
summary
echo "All tests passed."
