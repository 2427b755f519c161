#!/bin/sh
# Measures quellar-render --quality high and best against the default mode and the
# oracle (an ideal ratio mask from the stems) on mixes of real recordings: a spoken
# voice (ktuberling-data's word recordings, GPL-2+) centred over stereo music
# (wesnoth-1.16-music, GPL-2+), 40 s each, made by quellar-preset-mixes. Neither these
# voices nor these pieces are trained on (generators/voice-model/make_mixes.py holds them
# out). Prints per mix and on average the SI-SDR of Remove (against the music) and
# Isolate (against the voice) for the default mode, --quality high (at the default
# band, and with the bass cut-off at its lowest, 50 Hz), --quality best and the oracle;
# then, on the same mixes with a centred kick, snare and bass added to the music, how
# far that rhythm section went down in each mode's instrumental (it should stay); and
# the speed of a whole piece rendered on one core.
# The recordings stay in their packages; everything goes to build/hq-mixes/ (or DIR).
# Usage: [VOICE_DB=DB] scripts/hq-mixes.sh [DIR]   (installs the two packages through scripts/deps.sh --mixes)
#   VOICE_DB: the voice's level over the music's in the mixes, in dB (default 0: equal).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/hq-mixes}
words=/usr/share/ktuberling/sounds
music=/usr/share/games/wesnoth/1.16/data/core/music
if [ ! -d "$words" ] || [ ! -d "$music" ] || [ ! -x /usr/bin/time ]; then
  "$root/scripts/deps.sh" --mixes || true
fi
if [ ! -d "$words" ] || [ ! -d "$music" ]; then
  echo "Skipped: no recordings to mix (apt-get install ktuberling-data wesnoth-1.16-music)"
  exit 0
fi
"$root/scripts/build.sh" "$root/build" -- quellar-preset-mixes quellar-score quellar-render >/dev/null
bin="$root/build/bin"

# VOICE_LANGUAGE MUSIC_PIECE NAME: a low Danish, a high Catalan, an English and a German voice.
set -- da:traveling_minstrels:low-minstrels ca:elvish-theme:high-elvish en:wanderer:en-wanderer de:love_theme:de-love
results="$out/scores.tsv"
mkdir -p "$out"
: >"$results"
for item in "$@"; do
  lang=${item%%:*}; rest=${item#*:}; piece=${rest%%:*}; name=${rest#*:}
  dir="$out/$name"
  "$bin/quellar-preset-mixes" "$dir" "$music/$piece.ogg" "$words/$lang"/*.ogg --seconds 40 --start 30 --voice-db "${VOICE_DB:-0}" >/dev/null
  "$bin/quellar-render" -q -y --stems "$dir/mix.wav" --out "$dir/default"
  "$bin/quellar-render" -q -y --stems --quality high "$dir/mix.wav" --out "$dir/high"
  "$bin/quellar-render" -q -y --stems --quality high --set BassCutoff=50Hz "$dir/mix.wav" --out "$dir/high-50Hz"
  "$bin/quellar-render" -q -y --stems --quality best "$dir/mix.wav" --out "$dir/best"
  for mode in default high high-50Hz best; do
    "$bin/quellar-score" "$dir/voice.wav" "$dir/music.wav" --tsv \
      --remove "$dir/$mode/mix.instrumental.wav" --isolate "$dir/$mode/mix.centre.wav" |
      sed "s/^/$name\t$mode-/" >>"$results"
  done
  "$bin/quellar-score" "$dir/voice.wav" "$dir/music.wav" --tsv --oracle | sed "s/^oracle-/$name\toracle-/" >>"$results"
done
echo "SI-SDR in dB (Remove against the music, Isolate against the voice); voice / music change in dB"
awk -F'\t' '{ k = $2; n[k]++; s[k] += $3; v[k] += $4; m[k] += $5; row[k] = row[k] sprintf(" %6.2f", $3) }
  END { for (k in n) printf "  %-16s avg %6.2f   voice %6.1f  music %6.1f   per mix:%s\n", k, s[k] / n[k], v[k] / n[k], m[k] / n[k], row[k] }' \
  "$results" | sort
# The rhythm section: centred kick, snare and bass at the music's level, scored as the
# "voice" of a split into the rhythm and the rest, so that its column is the rhythm's
# level change in each instrumental.
rhythm="$out/rhythm.tsv"
: >"$rhythm"
for item in "$@"; do
  lang=${item%%:*}; rest=${item#*:}; piece=${rest%%:*}; name=${rest#*:}
  dir="$out/$name-rhythm"
  "$bin/quellar-preset-mixes" "$dir" "$music/$piece.ogg" "$words/$lang"/*.ogg --seconds 40 --start 30 \
    --voice-db "${VOICE_DB:-0}" --rhythm-db 0 >/dev/null
  for mode in default high best; do
    "$bin/quellar-render" -q -y --quality "$mode" "$dir/mix.wav" "$dir/$mode.wav"
    "$bin/quellar-score" "$dir/rhythm.wav" "$dir/rest.wav" --tsv --remove "$dir/$mode.wav" |
      sed "s/^remove/$name\t$mode/" >>"$rhythm"
  done
done
echo "Centred kick, snare and bass (at the music's level) in the instrumental: their level change in dB"
awk -F'\t' '{ k = $2; n[k]++; s[k] += $4; row[k] = row[k] sprintf(" %6.2f", $4) }
  END { for (k in n) printf "  %-16s avg %6.2f   per mix:%s\n", k, s[k] / n[k], row[k] }' "$rhythm" | sort
# Speed: CPU time (user + system, the machine may be shared) of one song-length render,
# decoding and writing included, the lowest of three.
[ -x /usr/bin/time ] || { echo "Skipped: the speed (apt-get install time)"; exit 0; }
song="$music/traveling_minstrels.ogg"
for quality in high best; do
  lowest=""
  for run in 1 2 3; do
    cpu=$( { /usr/bin/time -f "%U %S" "$bin/quellar-render" -q -y -j 1 --quality "$quality" "$song" \
              "$out/song.instrumental.wav"; } 2>&1 | awk '{ print $1 + $2 }')
    lowest=$(awk -v a="$cpu" -v b="${lowest:-$cpu}" 'BEGIN { print (a < b ? a : b) }')
  done
  echo "Speed: $lowest s of CPU for traveling_minstrels.ogg (215 s, 44.1 kHz stereo) with --quality $quality:" \
    "$(awk -v s="$lowest" 'BEGIN { printf "%.0f", 215.06 / s }')x real time on one core"
done
