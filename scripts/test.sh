#!/usr/bin/env bash
# Builds everything twice (warnings as errors; then ASan+UBSan) and runs every test in both
# builds, then fuzzes the daemon's frame decoder for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${TAVLIN_FUZZ_SECONDS:-60}

build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLIN_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
}

# The first build is the one the Debian package is made from, so it is built for /usr and with
# Debian's hardening flags.
source scripts/debian-flags.sh
build build -DCMAKE_INSTALL_PREFIX=/usr "${debian_flags[@]}"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

# Benchmarks are measured, not asserted: run them once so they keep working, and show figures.
if [ "$(id -u)" -eq 0 ]; then
    ./build/tests/daemon/daemon_bench 2>/dev/null
fi
./build/tests/bench/tick_bench --benchmark_min_time=0.2
./build/tests/bench/panel_bench --benchmark_min_time=0.2
TAVLIN_EXECUTABLE="$PWD/build/Tavlin/tavlin" PYTHONPATH="$PWD/tests/ui" /usr/bin/python3 tests/ui/first_show_bench.py 3

build build-asan -DTAVLIN_SANITIZE=ON -DTAVLIN_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 300

bash scripts/fuzz.sh "$fuzz_seconds"
