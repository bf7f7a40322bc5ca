#!/usr/bin/env bash
# Screenshots of every window (the main window in its usual states, the tray's panel, each
# settings pane; both languages, light and dark, 100 % and 200 %) into a folder. Needs a built
# tree: bash scripts/screenshots.sh [build] [folder] [name-prefix ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:-$build/screenshots}
shift $(( $# > 2 ? 2 : $# ))
TAVLIN_EXECUTABLE="$PWD/$build/Tavlin/tavlin" PYTHONPATH="$PWD/tests/ui" /usr/bin/python3 tests/ui/screenshots.py "$folder" "$@"
