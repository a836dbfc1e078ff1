#!/usr/bin/env bash
# Installs what is missing, builds the release programs and plays every sample plan through
# quillmark-sim, printing its days.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
status=0
for plan in assets/plans/*.json; do
  echo "== $plan"
  build/release/bin/quillmark-sim "$plan" || status=$?
done
exit $status
