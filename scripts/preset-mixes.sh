#!/bin/sh
# Measures candidate preset settings on mixes of real recordings: a spoken voice
# (ktuberling-data's word recordings) centred over stereo music (wesnoth-1.16-music),
# the stems kept beside each mix. Prints, per mix and candidate, how far the voice
# and the music went down (quellar-preset-mixes; measure/part_analysis.h).
# The recordings come from Debian packages and are never copied into the repository;
# the mixes and renders go to build/preset-mixes/ (or DIR).
# Usage: scripts/preset-mixes.sh [DIR]   (installs the two packages through scripts/deps.sh --mixes)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/preset-mixes}
words=/usr/share/ktuberling/sounds
music=/usr/share/games/wesnoth/1.16/data/core/music
if [ ! -d "$words" ] || [ ! -d "$music" ]; then
  "$root/scripts/deps.sh" --mixes || true
fi
if [ ! -d "$words" ] || [ ! -d "$music" ]; then
  echo "Skipped: no recordings to mix (apt-get install ktuberling-data wesnoth-1.16-music)"
  exit 0
fi
"$root/scripts/build.sh" "$root/build" -- quellar-preset-mixes >/dev/null
tool="$root/build/bin/quellar-preset-mixes"

# Candidates: each preset as the table holds it, and a few neighbours of it.
remove="--try karaoke --try karaoke:CentreWidth=5 --try karaoke:CentreWidth=10 --try karaoke:CentreWidth=20
  --try karaoke:BassCutoff=50 --try karaoke:BassCutoff=200"
lifter="--try male --try male:TrackLow=82.4,TrackRange=2 --try male:TrackLow=110,TrackRange=1.5
  --try female --try female:TrackLow=130.8,TrackRange=2.5 --try female:TrackLow=220,TrackRange=1.5"
isolate="--try acappella --try acappella:BassCutoff=50 --try acappella:BassCutoff=200 --try acappella:CentreWidth=5
  --try acappella:CentreWidth=7.5 --try acappella:CentreWidth=15 --try acappella:CentreWidth=20"

# VOICE_LANGUAGE MUSIC_PIECE NAME: one mix.
mix() {
  # shellcheck disable=SC2086
  "$tool" "$out/$3" "$music/$2.ogg" "$words/$1"/*.ogg --seconds 40 --start 30 $remove $lifter $isolate
}
# A low (Danish, about 140 Hz) and a high (Catalan, about 250 Hz) speaking voice,
# each over two pieces.
for voice in low:da high:ca; do
  for piece in traveling_minstrels elvish-theme; do
    mix "${voice#*:}" "$piece" "${voice%%:*}-voice-$piece"
  done
done
