#!/bin/sh
# Runs a Windows program under Wine for the Windows tests, quietly and without
# the .NET and HTML engines Wine would offer to install: in the session
# QUELLAR_WINE_SESSION names (wine-session.sh: its prefix and X display), or else
# in the prefix WINEPREFIX names.
if [ -n "${QUELLAR_WINE_SESSION:-}" ]; then
  WINEPREFIX="$QUELLAR_WINE_SESSION/prefix"
  [ -s "$QUELLAR_WINE_SESSION/display" ] && DISPLAY=":$(head -n 1 "$QUELLAR_WINE_SESSION/display")" && export DISPLAY
fi
: "${WINEPREFIX:?wine-run.sh: set QUELLAR_WINE_SESSION or WINEPREFIX}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
