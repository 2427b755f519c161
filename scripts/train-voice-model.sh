#!/bin/sh
# Trains the voice network of quellar-render --quality best from recordings in
# Debian's packages (generators/voice-model/make_mixes.py lists them; docs/voice-model.md
# says what each is and its licence), on this machine's CPU (two threads), with fixed
# seeds: the same run gives the same weights.
#   1. builds quellar-voice-features (the engine's own features of a mix);
#   2. mixes training and validation sets (voices and pieces held apart, and apart
#      from the ones scripts/hq-mixes.sh evaluates on);
#   3. computes every mix's features and targets;
#   4. trains, logging the loss and the validation figures, and checkpoints as it
#      goes: run again after a stop and it resumes (the same result as one run).
# The weights go to models/voice.qvm with their checksum, the log and what made them
# (models/voice.qvm.txt); nothing else in the repository changes.
# Usage: scripts/train-voice-model.sh [--quick] [DIR]
#   DIR: the working folder (default build/voice-training), several GB of features.
#   --quick: a run of seconds on generated signals into DIR only (the end-to-end test).
# Settings (environment): TRAIN_MIXES (1800), VALID_MIXES (100), MIX_SECONDS (8),
# STEPS (10000), SEED (1).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
quick=""
[ "${1:-}" = "--quick" ] && { quick=1; shift; }
work=${1:-$root/build/voice-training}
python=/usr/bin/python3  # Debian's, with python3-torch
if [ -z "$quick" ]; then
  "$root/scripts/deps.sh" --train
fi
if ! "$python" -c "import torch, numpy, soundfile" 2>/dev/null; then
  echo "Skipped: training needs python3-torch, python3-numpy and python3-soundfile (scripts/deps.sh --train)"
  exit 0
fi
mkdir -p "$work"
tools="$root/generators/voice-model"
bin="${QUELLAR_VOICE_FEATURES:-}"
if [ -z "$bin" ]; then
  "$root/scripts/build.sh" "$root/build" -- quellar-voice-features >/dev/null
  bin="$root/build/bin/quellar-voice-features"
fi
if [ -n "$quick" ]; then
  set -- --synthetic --train 4 --valid 2 --seconds 4
  steps=4 sizes="--validate-every 2 --batch 2"
else
  mixes=${TRAIN_MIXES:-1800} valid=${VALID_MIXES:-100} seconds=${MIX_SECONDS:-8}
  set -- --train "$mixes" --valid "$valid" --seconds "$seconds"
  steps=${STEPS:-10000} sizes="--validate-every 500"
fi
seed=${SEED:-1}
started=$(date +%s)
# Mixes and features are made once per folder; a finished set is marked done.
if [ ! -f "$work/features.done" ]; then
  rm -rf "$work/mixes" "$work/features"
  "$python" "$tools/make_mixes.py" "$work/mixes" --seed "$seed" "$@"
  for split in train valid; do
    mkdir -p "$work/features/$split"
    # Two mixes at a time (each run writes only its own file).
    find "$work/mixes/$split" -name '*.voice.f32' -print0 | sort -z | xargs -0 -P 2 -n 1 sh -c '
      voice=$3 music=${3%.voice.f32}.music.f32
      "$1" "$2/$(basename "$3" .voice.f32).qvf" 44100 "$voice" "$music" && rm -f "$voice" "$music"' sh \
      "$bin" "$work/features/$split"
  done
  touch "$work/features.done"
fi
echo "mixes and features: $(( $(date +%s) - started )) s"
"$python" "$tools/train.py" "$work/features" "$work/voice.qvm" --steps "$steps" --seed "$seed" --threads 2 \
  --log "$work/train.log" --checkpoint "$work/checkpoint.pt" $sizes
echo "training: $(( $(date +%s) - started )) s in all"
[ -n "$quick" ] && exit 0
cp "$work/voice.qvm" "$root/models/voice.qvm"
cp "$work/train.log" "$root/models/voice.log"
cp "$work/mixes/sources.tsv" "$root/models/voice-sources.tsv"
( cd "$root/models" && sha256sum voice.qvm >voice.qvm.sha256 )
{
  # The last commit that changed what the training does.
  echo "made by scripts/train-voice-model.sh at commit $(git -C "$root" log -1 --format=%H -- scripts/train-voice-model.sh \
    generators/voice-model engine/voice_features.cpp engine/voice_frame_analysis.cpp engine/centre_separator.cpp \
    engine/offline_stft.cpp 2>/dev/null || echo unknown)"
  echo "seed $seed, $steps steps, mixes: $mixes training and $valid validation of $seconds s"
  echo "$(( $(date +%s) - started )) s on $(nproc) cores"
} >"$root/models/voice.qvm.txt"
echo "wrote models/voice.qvm"
