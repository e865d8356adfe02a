#!/usr/bin/env bash
# Installs what VELMARO needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${VELMARO_BUILD_DIR:-build}

# Widget tests run without a display; keep Qt's runtime files private.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
chmod 700 "$XDG_RUNTIME_DIR"

cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
