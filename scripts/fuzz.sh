#!/usr/bin/env bash
# Fuzzes the daemon under ASan+UBSan for a bounded time in total: its frame decoder, and whole
# connections through its real listener and service logic.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
half=$(( (seconds + 1) / 2 ))

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVLIN_BUILD_APP=OFF -DTAVLIN_BUILD_TESTS=OFF -DTAVLIN_BUILD_BENCHMARKS=OFF \
    -DTAVLIN_FUZZ=ON >/dev/null
cmake --build build-fuzz --target frame_decoder_fuzzer connection_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() {
    local target=$1 seeds=$2 max_len=$3
    mkdir -p "$work/$target"
    cp "$seeds"/* "$work/$target"/
    "./build-fuzz/tests/fuzz/$target" -max_total_time="$half" -max_len="$max_len" \
        -print_final_stats=1 "$work/$target"
}
fuzz frame_decoder_fuzzer tests/fuzz/corpus 512
fuzz connection_fuzzer tests/fuzz/connection-corpus 1024
