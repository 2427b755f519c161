#!/bin/sh
# The editor of the Windows plug-in, opened in a Win32 host window under Wine,
# must look pixel for pixel as the Linux plug-in's in an X11 window
# (quellar-render --screenshot, on a private Xvfb of its own). The pictures and
# a difference picture (differing pixels red) stay in OUTDIR.
# Usage: compare-editor.sh OUTDIR LINUX_RENDER LINUX_PROBE LINUX_PLUGIN WINDOWS_PROBE WINDOWS_PLUGIN
set -u
out=$1 linux_render=$2 linux_probe=$3 linux_plugin=$4 windows_probe=$5 windows_plugin=$6
mkdir -p "$out"
env -u DISPLAY "$linux_render" --screenshot "$out/editor-linux.png" --plugin "$linux_plugin" || exit 1
"$(dirname "$0")/wine-run.sh" "$windows_probe" editor "$windows_plugin" "$out/editor-windows.ppm" || exit 1
"$linux_probe" compare-picture "$out/editor-linux.png" "$out/editor-windows.ppm" "$out/editor-difference.ppm"
