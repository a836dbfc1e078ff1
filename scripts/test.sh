#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite, then the audio tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# The audio thread under ThreadSanitizer: our mixer fed by SDL's device callback, with the
# mixer's and the sound service's tests, in one program built alone (the tsan preset's target).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
# Without address randomisation: some kernels place mappings where ThreadSanitizer cannot work.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "${no_aslr[@]}" build/tsan/bin/test_audio_threads --gtest_brief=1

# A smoke run of the stored-record reader under libFuzzer (clang), one minute.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_nrbf -j "$jobs"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build/fuzz/bin/fuzz_nrbf -artifact_prefix=build/fuzz/ -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$corpus" fuzz/corpus/nrbf 2>&1 | tail -n 12
