#!/usr/bin/env bash
# Screenshots of the main window (both languages, light and dark, the usual states, 200 %)
# into a folder. Needs a built tree: bash scripts/screenshots.sh [build] [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:-$build/screenshots}
TAVLIN_EXECUTABLE="$PWD/$build/Tavlin/tavlin" PYTHONPATH="$PWD/tests/ui" /usr/bin/python3 tests/ui/screenshots.py "$folder"
