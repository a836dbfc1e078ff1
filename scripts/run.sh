#!/usr/bin/env bash
# Installs what is missing, builds the release programs and starts the game in a window.
# Without a display (no X11 or Wayland session) it plays the start-up headless instead and
# leaves a screenshot of the first scene in build/release/first-scene.png.
# Arguments are passed on to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/bin/quillmark "$@"
fi
echo "No display found: playing the start-up headless."
build/release/bin/quillmark --headless --screenshot build/release/first-scene.png "$@"
echo "The first scene is in build/release/first-scene.png"
