#!/usr/bin/env bash
# Builds the fuzzers with clang (into build-fuzz/, the sanitized tree that
# scripts/test-sanitize.sh runs the tests in), makes their seed files and
# runs each one: the page sources (tiff, jpeg, png, bmp, pdf), the settings
# and language files (params, language), the command line's page selections
# (pages), the TIFF and PDF writers (tiffwriter, pdfwriter) and the JBIG2
# encoder against jbig2dec (jbig2).
#
#   bash fuzz/run.sh              a short run from a fixed seed, the same
#                                 inputs every time (CI, about two minutes)
#   bash fuzz/run.sh 600          ten minutes per fuzzer, random inputs
#   bash fuzz/run.sh 600 pdf png  only those fuzzers
#
# A crash, a sanitizer report, a failed check, a timeout (10 s for one input)
# or memory past 2 GB fails the run; libFuzzer leaves the input as crash-*,
# timeout-* or oom-* in build-fuzz/findings/, to be turned into a test.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/configure.sh
if ! velmaro_have_libfuzzer; then
  echo "fuzz: clang++ with libFuzzer is not installed (apt-get install clang libclang-rt-14-dev); skipped"
  exit 0
fi
build=${VELMARO_FUZZ_BUILD_DIR:-build-fuzz}
velmaro_sanitized_tree "$build"
cmake --build "$build" --target velmaro-fuzzers -j"$(nproc)"
rm -rf "$build/seeds"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/make_seeds" "$build/seeds"
mkdir -p "$build/findings"

# Inputs per fuzzer in the short run: the slow ones (a file written and read
# back, or Poppler rendering) get fewer.
declare -A runs=([tiff]=4000 [jpeg]=4000 [png]=4000 [bmp]=3000 [pdf]=200 [params]=300 [language]=2000
                 [pages]=6000 [tiffwriter]=600 [pdfwriter]=200 [jbig2]=5000)
kinds=(tiff jpeg png bmp pdf params language pages tiffwriter pdfwriter jbig2)
seconds=
if [ $# -ge 1 ]; then
  seconds=$1
  shift
  [ $# -ge 1 ] && kinds=("$@")
fi
status=0
for kind in "${kinds[@]}"; do
  if [ -n "$seconds" ]; then
    budget=(-max_total_time="$seconds")
  else
    budget=(-runs="${runs[$kind]}" -seed=1)
  fi
  echo "fuzz: $kind"
  mkdir -p "$build/corpus/$kind"
  # Leaks count (detect_leaks=1), except in Qt's and fontconfig's
  # process-wide caches (fuzz/lsan.supp).
  if ! QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/fuzz/lsan.supp" \
    "$build/fuzz/fuzz_$kind" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$build/findings/$kind-" -print_final_stats=1 \
    "$build/corpus/$kind" "$build/seeds/$kind" >"$build/fuzz-$kind.log" 2>&1; then
    status=1
    grep -E 'fault|ERROR|SUMMARY|^page [0-9]+:' "$build/fuzz-$kind.log" | head -n 20 || true
    echo "fuzz: $kind FAILED (log: $build/fuzz-$kind.log, input: $build/findings/)"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz-$kind.log" || true
done
exit $status
