#!/usr/bin/env bash
# Draws the pictures that ship in data/Pictures. They are committed, so the
# build does not need this; run it after changing tools/picturegen.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
cmake -S "$root/tools/picturegen" -B "$build" -G Ninja >/dev/null
ninja -C "$build" >/dev/null
"$build/picturegen" "$root/data/Pictures"
