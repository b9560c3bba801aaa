#!/usr/bin/env bash
# kerbside without any display and without an offscreen driver must say so in one line and
# exit with status 2, not hang waiting for a display.
set -u
exe=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$exe" --data-dir "$data" 2>&1)
status=$?
lines=$(printf '%s\n' "$out" | grep -c .)
if [ "$status" -ne 2 ]; then echo "expected exit status 2, got $status: $out"; exit 1; fi
if [ "$lines" -ne 1 ]; then echo "expected one line, got $lines:"; printf '%s\n' "$out"; exit 1; fi
case "$out" in *"no display"*) ;; *) echo "the line does not say there is no display: $out"; exit 1 ;; esac
echo "ok: $out"
