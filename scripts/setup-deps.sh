#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Trellan needs.
# Quiet and fast when everything is already there; only then touches apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n
  libpugixml-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
