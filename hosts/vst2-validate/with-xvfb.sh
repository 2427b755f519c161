#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb server, started here and stopped
# afterwards. Without Xvfb the command fails: the editor group needs a display.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb.sh: Xvfb is not installed (Debian package xvfb)" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
xvfb_pid=$!
i=0
while [ ! -s "$fifo_dir/display" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
if [ ! -s "$fifo_dir/display" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
DISPLAY=":$(head -n 1 "$fifo_dir/display")"
export DISPLAY
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
