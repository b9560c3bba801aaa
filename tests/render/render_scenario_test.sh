#!/usr/bin/env bash
# A headless scenario with --render draws offscreen (no display needed) and its screenshot
# commands write pictures.
set -u
exe=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 120 "$exe" --headless --render --scenario "$scenario" --data-dir "$work/data"
status=$?
if [ "$status" -ne 0 ]; then echo "scenario exited with $status"; exit 1; fi
for f in day.png night.png; do
  size=$(stat -c %s "$f" 2>/dev/null || echo 0)
  if [ "$size" -lt 10000 ]; then echo "$f missing or nearly empty ($size bytes)"; exit 1; fi
done
echo "ok"
