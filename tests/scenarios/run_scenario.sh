#!/usr/bin/env bash
# Runs one scenario headless in a fresh data folder and checks the exit status and, when
# given, a line the output must contain.
#   run_scenario.sh KERBSIDE FILE [EXPECTED_STATUS [EXPECTED_LINE]]
set -u
kerbside=$1 file=$2 want=${3:-0} line=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out=$("$kerbside" --headless --scenario "$file" --data-dir "$dir" 2>"$dir/stderr")
status=$?
printf '%s\n' "$out"
if [ "$status" -ne "$want" ]; then
  echo "run_scenario: exit status $status, expected $want" >&2
  cat "$dir/stderr" >&2
  exit 1
fi
if [ -n "$line" ] && ! grep -qxF -- "$line" <<<"$out"; then
  echo "run_scenario: output lacks the line '$line'" >&2
  exit 1
fi
exit 0
