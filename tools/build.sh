#!/usr/bin/env bash
# Configures and builds one flavour of the game into build/<flavour>.
#   tools/build.sh release    optimized, with debug info
#   tools/build.sh asan       Debug with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
flavour=${1:-release}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KS_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DKS_SANITIZE=ON -DKS_BENCH=OFF) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release or asan)" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$top/build/$flavour" -G Ninja -DKS_WERROR=ON "${args[@]}" >/dev/null
cmake --build "$top/build/$flavour" -j "$jobs"
