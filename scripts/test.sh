#!/usr/bin/env bash
# Installs what VELMARO needs, builds it and runs every test. With CI=true
# every test runs instead in the tree built with AddressSanitizer and
# UndefinedBehaviorSanitizer that the fuzzers use (scripts/test-sanitize.sh):
# two full builds would not fit CI's time on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [[ "${CI:-}" == true ]]; then
  exec bash scripts/test-sanitize.sh "$@"
fi
bash scripts/build.sh
build_dir=${VELMARO_BUILD_DIR:-build}

# Widget tests run without a display; keep Qt's runtime files private.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
chmod 700 "$XDG_RUNTIME_DIR"

cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
