#!/usr/bin/env bash
# Builds the page-source fuzzers with clang (into build-fuzz/), makes their
# seed files and runs each one.
#
#   bash fuzz/run.sh            a short run: 4,000 inputs per fuzzer from a
#                               fixed seed, the same inputs every time (CI)
#   bash fuzz/run.sh 600        ten minutes per fuzzer, random inputs
#
# A crash, a sanitizer report, a timeout (10 s for one input) or memory past
# 2 GB fails the run; libFuzzer leaves the input as crash-*, timeout-* or
# oom-* in build-fuzz/findings/, to be turned into a test fixture.
set -euo pipefail
cd "$(dirname "$0")/.."
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/f.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/f.cpp" -o "$probe/f" 2>/dev/null; then
  echo "fuzz: clang++ with libFuzzer is not installed (apt-get install clang libclang-rt-14-dev); skipped"
  exit 0
fi
build=${VELMARO_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/seeds"
"$build/make_seeds" "$build/seeds"
mkdir -p "$build/findings"
if [ $# -ge 1 ]; then
  budget=(-max_total_time="$1")
else
  budget=(-runs=4000 -seed=1)
fi
for kind in tiff jpeg png; do
  echo "fuzz: $kind"
  mkdir -p "$build/corpus/$kind"
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz_$kind" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -artifact_prefix="$build/findings/$kind-" -print_final_stats=1 \
    "$build/corpus/$kind" "$build/seeds/$kind" 2>&1 | tail -n 12
done
