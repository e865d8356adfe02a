#!/usr/bin/env bash
# Installs what VELMARO needs, builds it and starts it. Arguments are passed
# to the program (files to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${VELMARO_BUILD_DIR:-build}/ui/velmaro" "$@"
