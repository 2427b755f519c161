#!/bin/sh
# Runs a Windows program under Wine (CMAKE_CROSSCOMPILING_EMULATOR of the Windows
# build): in the prefix WINEPREFIX names, quietly, without the .NET and HTML
# engines Wine would offer to install.
: "${WINEPREFIX:?wine-run.sh: set WINEPREFIX}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
