#!/usr/bin/env bash
# Installs the Debian packages Quillmark needs to build and test. Idempotent; quick when
# everything is already there.
set -euo pipefail

packages=(build-essential cmake g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          mono-mcs mono-runtime clang clang-format libclang-rt-14-dev
          libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev zlib1g-dev fonts-dejavu-core fontconfig libfontconfig-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
