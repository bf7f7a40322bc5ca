#!/usr/bin/env bash
# Fuzzes the daemon's frame decoder with libFuzzer under ASan+UBSan for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVLIN_BUILD_APP=OFF -DTAVLIN_BUILD_TESTS=OFF -DTAVLIN_BUILD_BENCHMARKS=OFF \
    -DTAVLIN_FUZZ=ON >/dev/null
cmake --build build-fuzz --target frame_decoder_fuzzer

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus"/
./build-fuzz/tests/fuzz/frame_decoder_fuzzer -max_total_time="$seconds" -max_len=512 \
    -print_final_stats=1 "$corpus"
