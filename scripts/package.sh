#!/usr/bin/env bash
# Builds Tavlin for /usr and makes its Debian package: build/deb/tavlin_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/debian-flags.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "${debian_flags[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
rm -rf build/deb
(cd build && cpack -G DEB -B deb >/dev/null)
ls build/deb/tavlin_*.deb
