#!/usr/bin/env bash
# Builds Tavlin and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

# Closed-lid work needs the installed daemon: the Debian package (scripts/package.sh), or
# `cmake --install build`; then enable the service from the window's notice.
exec build/Tavlin/tavlin "$@"
