#!/bin/bash
# Measures the plug-in as a live user runs it, in a Release build tree of its own:
#   1. every processReplacing call timed (quellar_call_bench): mean, 99.9th percentile
#      and worst call in CPU time, against the call's budget (block / rate), for
#      blocks of 32, 64, 128 and 512 at 44.1 and 48 kHz, lifter off and on;
#   2. a whole render's CPU time (user + system) per second of audio, quellar-render
#      in blocks of 512 with the lifter off and on against ffmpeg's surround filter
#      on the same 60 s stereo WAV at 48 kHz (the demo song), the lowest of a few runs;
#   3. the FFT benchmarks of quellar_bench (ours, and FFTW when it was found), and its
#      offline centre separator (quellar-render --quality high) in times real time;
#   4. how long a sample-rate change takes while 64-sample calls run back to back
#      (quellar_swap_bench), and with no audio running;
#   5. files per minute for an album of ten 4-minute songs (the demo song, WAV at 44.1 kHz):
#      quellar-render with -j 1, with its default (one file per core) and with --stems,
#      against ffmpeg's surround filter one file at a time and one per core;
#   6. peak memory (the process's max RSS, through GNU time) and speed (times real time,
#      of CPU time: user + system) of quellar-render, default, --quality high and
#      --quality best (one process on one core, decoding and writing included), for 4,
#      20 and 60 minutes of stereo noise (16-bit WAV) at 44.1 and 96 kHz; the inputs (up
#      to 1.4 GB) are made in BUILD_DIR/bench-results/ and deleted after use.
# Usage: scripts/bench.sh [BUILD_DIR]        (default: build-bench)
#        QUELLAR_BENCH_ALBUM_ONLY=1 scripts/bench.sh   runs 5 only
#        QUELLAR_BENCH_MEMORY_ONLY=1 scripts/bench.sh  runs 6 only
#        (in 6, QUELLAR_BENCH_RENDER=PATH measures another quellar-render build, and
#        QUELLAR_BENCH_MINUTES="4 20" other lengths)
# Raw outputs are kept in BUILD_DIR/bench-results/. ffmpeg and FFTW are optional: as
# root they are installed through scripts/deps.sh --bench; otherwise what needs them
# is skipped with one line that says how to install them.
set -u
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
runs=3          # renders per tool; the lowest CPU time counts
seconds=60      # length of the compared WAV
results="$dir/bench-results"

skipped() { echo "Skipped: $*"; }

if [ "$(id -u)" -eq 0 ]; then
  scripts/deps.sh --bench || exit 1
else
  scripts/deps.sh || exit 1
fi

mkdir -p "$results"
echo "Building the benchmarks (Release) in $dir ..."
if ! scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DQUELLAR_BENCH=ON -DQUELLAR_TESTS=OFF -- \
  QuellarV20 quellar-render quellar-demo quellar_call_bench quellar_bench quellar_swap_bench >"$results/build.log" 2>&1; then
  tail -n 30 "$results/build.log"
  echo "bench: the build failed (all of it in $results/build.log)" >&2
  exit 1
fi
grep -E '^Skipped' "$results/build.log"

# --- 5. An album, file by file ------------------------------------------------------
album() {
  local songs=10 song_seconds=240 cores album="$results/album"
  cores=$(nproc)
  echo
  echo "== Album: $songs songs of $song_seconds s (WAV, 44.1 kHz, the demo song), files per minute (wall time)"
  if [ ! -f "$album/song$songs.wav" ]; then
    rm -rf "$album" "$results/album-song" && mkdir -p "$album"
    if ! "$dir/bin/quellar-demo" "$results/album-song" --rate 44100 --seconds "$song_seconds" \
      >"$results/album.log" 2>&1; then
      cat "$results/album.log"
      echo "bench: could not make the album" >&2
      exit 1
    fi
    for i in $(seq "$songs"); do cp "$results/album-song/mix.wav" "$album/song$i.wav"; done
  fi
  # per_minute COMMAND...: files per minute of COMMAND over the album (its output to the log).
  per_minute() {
    local start end
    start=$(date +%s.%N)
    : >"$results/album.log"
    "$@" >>"$results/album.log" 2>&1 || { tail -n 5 "$results/album.log"; echo "bench: $1 failed" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v n="$songs" 'BEGIN { printf "%8.1f files/min  (%.1f s)", 60 * n / (e - s), e - s }'
  }
  local render="$dir/bin/quellar-render"
  printf "  %-52s %s\n" "quellar-render -j 1" "$(per_minute "$render" "$album" --out "$results/album-j1" -y -q -j 1)"
  printf "  %-52s %s\n" "quellar-render (default: -j $cores)" "$(per_minute "$render" "$album" --out "$results/album-jn" -y -q)"
  printf "  %-52s %s\n" "quellar-render --stems (both outputs, -j $cores)" \
    "$(per_minute "$render" "$album" --out "$results/album-stems" --stems -y -q)"
  if ! command -v ffmpeg >/dev/null 2>&1; then
    skipped "album against ffmpeg: ffmpeg not installed (as root: scripts/deps.sh --bench, or apt-get install ffmpeg)"
    return
  fi
  mkdir -p "$results/album-ffmpeg"
  ffmpeg_album() {  # jobs
    find "$album" -name '*.wav' -print0 | xargs -0 -P "$1" -n 1 sh -c \
      'ffmpeg -nostdin -hide_banner -loglevel error -y -i "$2" -af surround -c:a pcm_s16le "$1/$(basename "$2" .wav).surround.wav"' \
      _ "$results/album-ffmpeg"
  }
  printf "  %-52s %s\n" "ffmpeg -af surround, one file at a time" "$(per_minute ffmpeg_album 1)"
  printf "  %-52s %s\n" "ffmpeg -af surround, $cores at a time" "$(per_minute ffmpeg_album "$cores")"
}
if [ -n "${QUELLAR_BENCH_ALBUM_ONLY:-}" ]; then
  album
  exit 0
fi

# --- 6. Memory of long renders ----------------------------------------------------------
# wav16 PATH RATE SECONDS: a 16-bit stereo WAV of white noise.
wav16() {
  local bytes=$(($2 * 4 * $3))
  le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
  {
    printf "RIFF$(le32 $((bytes + 36)))WAVEfmt $(le32 16)\\x01\\x00\\x02\\x00$(le32 "$2")$(le32 $(($2 * 4)))\\x04\\x00\\x10\\x00data$(le32 $bytes)"
    head -c "$bytes" /dev/urandom
  } >"$1"
}
memory() {
  local render=${QUELLAR_BENCH_RENDER:-$dir/bin/quellar-render} input="$results/long.wav" out="$results/long-out.wav"
  echo
  echo "== Long renders: peak memory (max RSS) and speed (x real time, of CPU time) of $render"
  if ! /usr/bin/time -f %M true >/dev/null 2>&1; then
    skipped "memory: GNU time not installed (as root: scripts/deps.sh --bench, or apt-get install time)"
    return
  fi
  printf "  %-8s %-8s %12s %10s %12s %10s %12s %10s\n" "rate" "minutes" "default MB" "default x" "high MB" "high x" \
    "best MB" "best x"
  for rate in 44100 96000; do
    for minutes in ${QUELLAR_BENCH_MINUTES:-4 20 60}; do
      wav16 "$input" "$rate" $((minutes * 60))
      local row=""
      for mode in "" "--quality=high" "--quality=best"; do
        if ! /usr/bin/time -f "%U %S %M" -o "$results/long.time" "$render" "$input" "$out" -y -q $mode \
          >"$results/long.log" 2>&1; then
          cat "$results/long.log"
          echo "bench: quellar-render $mode failed on $minutes minutes at $rate Hz" >&2
          rm -f "$input" "$out"
          exit 1
        fi
        row="$row $(awk -v m="$minutes" 'END { c = $1 + $2; printf "%.1f %.1f", $3 / 1024, 60 * m / (c > 0 ? c : 0.01) }' \
          "$results/long.time")"
        rm -f "$out"
      done
      # shellcheck disable=SC2086
      printf "  %-8s %-8s %12s %10s %12s %10s %12s %10s\n" "$rate" "$minutes" $row
      rm -f "$input"
    done
  done
}
if [ -n "${QUELLAR_BENCH_MEMORY_ONLY:-}" ]; then
  memory
  exit 0
fi

# --- 1. Every call timed ------------------------------------------------------------
echo
echo "== Per call: CPU time of each processReplacing call, 3 x 60 s of the demo song per row"
echo "   (after a warm-up; budget = block / rate; own worst = the costliest call position, each"
echo "   taken at the least of three passes, without what the machine did to single calls;"
echo "   timer = what the clock reads add to a call)"
if ! "$dir/bench/quellar_call_bench" --benchmark_out="$results/call_bench.csv" --benchmark_out_format=csv \
  >"$results/call_bench.txt" 2>&1; then
  cat "$results/call_bench.txt"
  echo "bench: quellar_call_bench failed" >&2
  exit 1
fi
awk -F, '
  function field(name) { return $(col[name]) }
  /^name,/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); col[h] = i }; header = 1; next }
  !header { next }
  {
    name = $1; gsub(/"/, "", name)
    split(name, part, "/")
    block = part[2]; rate = part[3]; lifter = part[4]
    sub(/.*:/, "", block); sub(/.*:/, "", rate); sub(/.*:/, "", lifter)
    if (!printed++)
      printf "  %5s %6s %6s %9s %8s %9s %9s %8s %8s %9s %8s %8s\n", "block", "rate", "lifter", "budget us",
             "mean us", "p99.9 us", "worst us", "p99.9 %", "worst %", "own worst", "own %", "timer us"
    if (field("error_occurred") == "true") {
      printf "  %5s %6s %6s  failed: %s\n", block, rate, lifter == 1 ? "on" : "off", field("error_message")
      next
    }
    printf "  %5d %6d %6s %9.1f %8.2f %9.1f %9.1f %7.1f%% %7.1f%% %9.1f %7.1f%% %8.2f\n", block, rate,
           lifter == 1 ? "on" : "off", field("budget_us"), field("mean_us"), field("p999_us"),
           field("worst_us"), field("p999_pct_budget"), field("worst_pct_budget"), field("own_worst_us"),
           field("own_worst_pct_budget"), field("timer_us")
  }' "$results/call_bench.csv"

# --- 2. Whole renders against ffmpeg ------------------------------------------------
# cpu_seconds COMMAND...: user + system CPU seconds of COMMAND (its output to the log).
cpu_seconds() {
  local out
  out=$("$@" >>"$results/render.log" 2>&1 || exit 1; times) || return 1
  echo "$out" | tail -n 1 | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/);
                                   printf "%.3f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}
lowest() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }

echo
echo "== Whole render: CPU time (user + system) per second of audio, $seconds s stereo at 48 kHz"
if ! command -v ffmpeg >/dev/null 2>&1; then
  skipped "render against ffmpeg: ffmpeg not installed (as root: scripts/deps.sh --bench, or apt-get install ffmpeg)"
else
  : >"$results/render.log"
  song="$results/song-${seconds}s.wav"
  # One pass of the demo song (19.2 s) at 48 kHz, repeated to the length wanted.
  if ! "$dir/bin/quellar-demo" "$results/demo" --rate 48000 --seconds 19.2 >>"$results/render.log" 2>&1 ||
    ! ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop -1 -i "$results/demo/mix.wav" \
      -t "$seconds" -c:a pcm_f32le "$song" >>"$results/render.log" 2>&1; then
    cat "$results/render.log"
    echo "bench: could not make $song" >&2
    exit 1
  fi
  render() {  # lifter 0|1
    cpu_seconds "$dir/bin/quellar-render" "$song" "$results/quellar-lifter$1.wav" --block 512 -y \
      --set "EnableLifter=$1"
  }
  surround() {
    cpu_seconds ffmpeg -nostdin -hide_banner -loglevel error -y -i "$song" -af surround -c:a pcm_f32le \
      "$results/ffmpeg-surround.wav"
  }
  : >"$results/off.txt"; : >"$results/on.txt"; : >"$results/ffmpeg.txt"
  # Taken in turns, so that a change in the machine's load touches all three alike.
  for _ in $(seq "$runs"); do
    render 0 >>"$results/off.txt" && render 1 >>"$results/on.txt" && surround >>"$results/ffmpeg.txt" || {
      cat "$results/render.log"
      echo "bench: a render failed" >&2
      exit 1
    }
  done
  off=$(lowest <"$results/off.txt"); on=$(lowest <"$results/on.txt"); ff=$(lowest <"$results/ffmpeg.txt")
  awk -v off="$off" -v on="$on" -v ff="$ff" -v secs="$seconds" -v runs="$runs" 'BEGIN {
    printf "  %-46s %12s %14s\n", "lowest of " runs " runs", "CPU s", "CPU ms per s"
    printf "  %-46s %12.3f %14.2f\n", "quellar-render --block 512, lifter off", off, 1000 * off / secs
    printf "  %-46s %12.3f %14.2f\n", "quellar-render --block 512, lifter on", on, 1000 * on / secs
    printf "  %-46s %12.3f %14.2f\n", "ffmpeg -af surround (5.1 out)", ff, 1000 * ff / secs
    if (ff > 0) {
      printf "  quellar/ffmpeg: lifter off %.2f, lifter on %.2f\n", off / ff, on / ff
    }
  }'
fi

# --- 3. FFT -------------------------------------------------------------------------
echo
echo "== FFT: forward + inverse at the frame length, 4096 (reference loops, SSE2, AVX2; FFTW when built)"
"$dir/bench/quellar_bench" --benchmark_filter='FFT|Fftw' 2>&1 | grep -E '^(BM_|-|Benchmark)'
grep -E '^Skipped: FFTW' "$results/build.log"
echo
echo "== Offline centre separator (--quality high): 30 s of stereo noise at 44.1 kHz, whole and streamed, x_real_time on one core"
"$dir/bench/quellar_bench" --benchmark_filter='CentreSeparator' 2>&1 | grep -E '^(BM_|-|Benchmark)'

echo
echo "== Sample-rate change (48 <-> 96 kHz): wall time of the dispatcher call, with 64-sample calls running back to back and with no audio"
"$dir/bench/quellar_swap_bench" 2>&1 | grep -E '^(BM_|-|Benchmark)'

album
memory
exit 0
