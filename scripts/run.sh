#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trellan.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
exec "${TRELLAN_BUILD_DIR:-$root/build}/bin/trellan" "$@"
