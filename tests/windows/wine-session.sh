#!/bin/sh
# The Wine session the Windows tests share (a ctest fixture): a private X server
# for the editor's windows and a private Wine prefix, made once per test run.
#   wine-session.sh start DIR   starts Xvfb (its display number in DIR/display),
#                               then makes the prefix DIR/prefix (wineboot -i)
#   wine-session.sh stop DIR    ends the prefix's Wine processes and that Xvfb
# wine-run.sh runs a program in the session when QUELLAR_WINE_SESSION names DIR.
set -u
action=$1
dir=$2
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
start)
  "$0" stop "$dir" 2>/dev/null
  mkdir -p "$dir"
  rm -f "$dir/display"
  # Outputs go to files: the servers outlive this script, and must not hold
  # ctest's pipes open.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  i=0
  while [ ! -s "$dir/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  if [ ! -s "$dir/display" ]; then
    echo "wine-session.sh: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=":$(head -n 1 "$dir/display")"
  export DISPLAY
  start=$(date +%s)
  # Without the 32-bit Wine (wine32) wineboot reports a failure to start its
  # 32-bit helpers, yet makes the 64-bit prefix: its system folder is what counts.
  wine wineboot -i </dev/null >"$dir/wineboot.log" 2>&1
  if [ ! -e "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    echo "wine-session.sh: wineboot made no prefix:" >&2
    cat "$dir/wineboot.log" >&2
    exit 1
  fi
  echo "Wine prefix ready in $(($(date +%s) - start)) s (Xvfb on $DISPLAY)"
  ;;
stop)
  [ -d "$WINEPREFIX" ] && wineserver -k </dev/null >/dev/null 2>&1
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
    rm -f "$dir/xvfb.pid" "$dir/display"
  fi
  exit 0
  ;;
*)
  echo "usage: wine-session.sh start|stop DIR" >&2
  exit 2
  ;;
esac
