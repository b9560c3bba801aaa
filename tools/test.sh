#!/usr/bin/env bash
# Installs what is missing, builds the optimized and the sanitizer flavour, and runs the
# whole test suite on both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
jobs=${KS_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
status=0
for flavour in release asan; do
  echo "== $flavour: build"
  bash "$top/tools/build.sh" "$flavour"
  echo "== $flavour: test"
  if [ "$flavour" = asan ]; then
    # Mesa's drivers leak on purpose and are unloaded before LeakSanitizer can name them, so
    # the GL tests run with leak checks off; everything else keeps them on.
    (cd "$top/build/$flavour" && ctest --output-on-failure -j "$jobs" --timeout 600 -LE gl) || status=1
    (cd "$top/build/$flavour" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" --timeout 600 -L gl) || status=1
  else
    (cd "$top/build/$flavour" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
  fi
done
exit $status
