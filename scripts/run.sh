#!/usr/bin/env bash
# Builds Tavlin and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

if [ -x build/Tavlin/tavlin ]; then
    exec build/Tavlin/tavlin "$@"
fi
echo "The desktop application is not built yet; built so far: the TavlinPower daemon" \
     "(build/power-daemon/TavlinPower) and the libraries and tests."
