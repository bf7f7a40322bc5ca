#!/usr/bin/env bash
# Builds Tavlin and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

# Closed-lid work needs the installed daemon: `cmake --install build`, then enable the service
# from the window's notice (or by hand with systemctl).
exec build/Tavlin/tavlin "$@"
