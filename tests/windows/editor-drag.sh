#!/bin/sh
# A left-button drag on the Gain knob of the Windows editor (SendInput under
# Wine) from the top of the knob to far right of it, outside the editor's
# window, where the button is released: the editor holds the mouse capture, so
# the release still reaches it. Nothing reaches the host while dragging; at the
# release the plug-in stores the new value and tells the host as one gesture,
# begin, that value, end; nothing else changes.
# Usage: editor-drag.sh WINDOWS_PROBE WINDOWS_PLUGIN
set -u
# The Gain knob's centre is at (70, 218) in the editor (783 pixels wide): from 20
# pixels above it to 900 pixels right of it.
out=$("$(dirname "$0")/wine-run.sh" "$1" drag "$2" 70 198 970 218 | tr -d '\r') || exit 1
echo "$out"
value=$(echo "$out" | sed -n 's/^event automate 1 \([0-9a-f]*\)$/\1/p')
expected="events-while-dragging 0
event begin 1
event automate 1 $value
event end 1
changed 1 3f000000 -> $value"
if [ -z "$value" ] || [ "$value" = 3f000000 ] || [ "$out" != "$expected" ]; then
  echo "FAIL: expected one gesture on parameter 1 (Gain) with a new value, and nothing else" >&2
  exit 1
fi
