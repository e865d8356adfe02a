#!/usr/bin/env bash
# Every test, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in the fuzzers' tree (build-fuzz/, configured by fuzz/configure.sh, so the
# fuzzers and the tests share one sanitized build). Any sanitizer report fails
# the test that made it, a child velmaro-cli's included: reports abort, so
# they never pass for an ordinary exit status. CI runs this after the fuzzers.
#
#   bash scripts/test-sanitize.sh              (after scripts/install-deps.sh)
#   bash scripts/test-sanitize.sh -R Cli       ctest's own options pass through
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/configure.sh
if ! velmaro_have_libfuzzer; then
  echo "test-sanitize: clang++ with libFuzzer is not installed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
build=${VELMARO_FUZZ_BUILD_DIR:-build-fuzz}
velmaro_sanitized_tree "$build"
cmake --build "$build" -j"$(nproc)"

# Leaks count: only the process-wide caches of Qt and fontconfig, kept until
# exit by design, are suppressed (fuzz/lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:print_suppressions=0
export LSAN_OPTIONS=suppressions="$PWD/fuzz/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
chmod 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
