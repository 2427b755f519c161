#!/bin/sh
# Quellar.clap in a CLAP host we did not write: qtractor's plug-in scanner
# (qtractor_plugin_scan, from Debian's qtractor), which a qtractor session runs
# headless on every plug-in it lists. Given "CLAP:FILE" on its input it loads the
# module through clap_entry, creates and initialises the plug-in and asks for
# its ports, parameters and extensions, answering one line:
#   CLAP|NAME|AUDIO-IN:AUDIO-OUT|MIDI-IN:MIDI-OUT|PARAMS:OUTPUT-PARAMS|FLAGS|FILE|INDEX|ID
# It must describe the plug-in as the VST 2 one is described (name, ports,
# parameters), with the editor (GUI) and saved state (EXT) found.
# Usage: qtractor_scan.sh SCANNER CLAP_FILE VST2_FILE   (exit 77, skipped, without the scanner)
set -u
scanner=$1 clap=$2 vst2=$3
if [ ! -x "$scanner" ]; then
  echo "Skipped: qtractor's plug-in scanner not installed (apt-get install qtractor)"
  exit 77
fi
clap_line=$(echo "CLAP:$clap" | timeout 60 "$scanner") || { echo "FAIL: the scanner failed on $clap" >&2; exit 1; }
vst2_line=$(echo "VST2:$vst2" | timeout 60 "$scanner") || { echo "FAIL: the scanner failed on $vst2" >&2; exit 1; }
echo "$clap_line"
echo "$vst2_line"
fields() { echo "$1" | cut -d'|' -f2-5; }
status=0
case "$clap_line" in
"CLAP|Quellar|2:2|0:0|16:0|"*"|$clap|0|"*) ;;
*) echo "FAIL: not the plug-in described: $clap_line" >&2; status=1 ;;
esac
flags=$(echo "$clap_line" | cut -d'|' -f6)
for flag in GUI EXT; do
  case ",$flags," in *",$flag,"*) ;; *) echo "FAIL: $flag not found in $flags" >&2; status=1 ;; esac
done
if [ "$(fields "$clap_line")" != "$(fields "$vst2_line")" ]; then
  echo "FAIL: the CLAP and VST 2 plug-ins are described differently" >&2
  status=1
fi
exit $status
