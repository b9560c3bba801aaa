#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to kerbside.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
bash "$top/tools/build.sh" release
exec "$top/build/release/kerbside" "$@"
