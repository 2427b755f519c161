#!/bin/sh
# Runs vst2-validate on a third-party Linux VST 2 plug-in from Debian's packages, to show
# that the validator judges other plug-ins as it judges ours.
#
#   scripts/validate-third-party.sh [BUILD_DIR | VALIDATOR]     (default: build)
#
# Runs the validator on the 3 Band EQ of dpf-plugins-vst (installed by
# scripts/deps.sh --tests) under a private Xvfb and prints the report. Without that
# package the run is skipped with one line. The plug-in's own failures do not fail
# this script; the script fails when the validator could not complete its run (it
# crashed, could not load the plug-in, or printed no summary).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
arg=${1:-build}
case "$arg" in /*) ;; *) arg="$root/$arg" ;; esac
if [ -f "$arg" ]; then
  validator=$arg
else
  validator="$arg/bin/vst2-validate"
fi
plugin=/usr/lib/vst/3BandEQ-vst.so
# The EQ passes audio unchanged with every band and the master at 0 dB (0.5).
neutral="Low=0.5,Mid=0.5,High=0.5,Master=0.5"

if [ ! -x "$validator" ]; then
  echo "validate-third-party: $validator not found; build the vst2-validate target first" >&2
  exit 1
fi
if [ ! -e "$plugin" ]; then
  echo "Skipped: validator on a third-party plug-in: $plugin not installed (apt-get install dpf-plugins-vst)"
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$root/hosts/vst2-validate/with-xvfb.sh" "$validator" "$plugin" --strictness "${VV_STRICTNESS:-5}" \
  --neutral "$neutral" >"$log" 2>&1
status=$?
cat "$log"
summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
if [ -z "$summary" ] || [ $status -gt 1 ]; then
  echo "validate-third-party: the validator did not complete its run (status $status)" >&2
  exit 1
fi
echo "third-party plug-in $(basename "$plugin"): $summary"
exit 0
