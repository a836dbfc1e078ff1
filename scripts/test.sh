#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# A smoke run of the stored-record reader under libFuzzer (clang), one minute.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_nrbf -j "$jobs"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build/fuzz/bin/fuzz_nrbf -artifact_prefix=build/fuzz/ -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$corpus" fuzz/corpus/nrbf 2>&1 | tail -n 12
