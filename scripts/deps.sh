#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the demo need, when missing.
# Usage: scripts/deps.sh [--tests | --bench | --mixes | --train]
#   --bench  also the optional benchmark extras of scripts/bench.sh: libfftw3-dev
#            (FFTW, timed beside our FFT), ffmpeg (whose surround filter a whole
#            render's CPU time is compared with) and time (GNU time, for the peak
#            memory of long renders). Without them those parts are skipped, and say so.
#   --tests  also the optional test extras: libfreetype-dev and fonts-liberation2
#            (FreeType and the fonts generators/glyph-atlas rasterises the committed glyph
#            atlas from: needed only to regenerate the atlas and for the test that
#            it is current; the build and the plug-in need neither), clang-22 with
#            its sanitizer runtime libclang-rt-22-dev (the Clang build, and the real-time sanitizer
#            build of the validator),
#            dpf-plugins-vst (a third-party plug-in the validator is run on),
#            libfftw3-dev (FFTW, for the FFT benchmark only), and the LV2 hosts the
#            LV2 bundle is tried in: lilv-utils (lv2info, lv2apply), sordi (for
#            lv2_validate), jalv and jackd2 (the audio server jalv runs on; jalv also loads the presets),
#            qtractor (whose headless plug-in scanner loads the CLAP plug-in),
#            ardour (Ardour 7, headless through ardour7-lua, loads and renders through the VST 3 bundle),
#            and for the Windows plug-in g++-mingw-w64-x86-64 (the cross compiler) with wine and wine64
#            (its tests run under Wine), and python3-torch, python3-numpy, python3-soundfile and
#            libopenblas0-pthread for the voice training's quick end-to-end run (numpy and
#            soundfile also measure what Ardour renders through the VST 3 bundle). The tests and
#            benchmarks that need them are skipped, and say so,
#            when they are missing.
#   --mixes  also the recordings scripts/preset-mixes.sh and scripts/hq-mixes.sh mix:
#            ktuberling-data (spoken words, GPL-2+) and wesnoth-1.16-music (stereo
#            music, GPL-2+), and time (the CPU time hq-mixes.sh reports).
#   --train  also what scripts/train-voice-model.sh trains the voice network with:
#            python3-torch, python3-numpy, python3-soundfile, libopenblas0-pthread (a
#            fast BLAS for torch; without it training takes ten times as long) and the
#            recordings (docs/voice-model.md lists each): voices in ktuberling-data,
#            hedgewars-data, tuxpaint-stamps-default, fillets-ng-data(-cs, -nl),
#            klettres-data, gcin-voice and megaglest-data; music in wesnoth-1.16-music,
#            supertuxkart-data, hedgewars-data, widelands-data, unknown-horizons,
#            openclonk-data, freedroidrpg-data, starfighter-data, xmoto-data,
#            nexuiz-music, ufoai-music and supertux-data.
# lv2-dev (the LV2 headers, and lv2_validate) is required, and so are FFmpeg's libraries
# (libavformat-dev ...), through which quellar-render reads MP3, M4A and the rest.
# QUELLAR_NO_OPTIONAL=1 installs the required packages only.
set -e
REQUIRED="cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev \
  libx11-dev libxtst-dev libpng-dev libsndfile1-dev \
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev lv2-dev xvfb xauth"
OPTIONAL=""
[ "${1:-}" = "--tests" ] && OPTIONAL="libfreetype-dev fonts-liberation2 clang-22 libclang-rt-22-dev dpf-plugins-vst \
  libfftw3-dev lilv-utils sordi jalv jackd2 qtractor ardour g++-mingw-w64-x86-64 wine wine64 \
  python3-torch python3-numpy python3-soundfile libopenblas0-pthread"
[ "${1:-}" = "--bench" ] && OPTIONAL="libfftw3-dev ffmpeg time"
[ "${1:-}" = "--mixes" ] && OPTIONAL="ktuberling-data wesnoth-1.16-music time"
[ "${1:-}" = "--train" ] && OPTIONAL="python3-torch python3-numpy python3-soundfile libopenblas0-pthread \
  ktuberling-data hedgewars-data tuxpaint-stamps-default fillets-ng-data fillets-ng-data-cs fillets-ng-data-nl \
  klettres-data gcin-voice megaglest-data wesnoth-1.16-music supertuxkart-data widelands-data unknown-horizons \
  openclonk-data freedroidrpg-data starfighter-data xmoto-data nexuiz-music ufoai-music supertux-data"
if [ -n "${QUELLAR_NO_OPTIONAL:-}" ] && [ -n "$OPTIONAL" ]; then
  echo "QUELLAR_NO_OPTIONAL is set: not installing the optional$(printf ' %s' $OPTIONAL)"
  OPTIONAL=""
fi

missing() {
  out=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || out="$out $p"
  done
  echo "$out"
}

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=$(missing $REQUIRED)
want=$(missing $OPTIONAL)
[ -z "$need$want" ] && exit 0
$SUDO apt-get update -qq
if [ -n "$need" ]; then
  echo "Installing:$need"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $need
fi
for p in $want; do
  echo "Installing (optional): $p"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$p" ||
    echo "Optional package $p could not be installed; the tests and benchmarks that need it will be skipped."
done
