#!/usr/bin/env bash
# Configures the sanitized tree that fuzz/run.sh and scripts/test-sanitize.sh
# share: the whole program and its tests built by clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, plus the fuzzers
# (VELMARO_FUZZ). -O1 and line tables only: the usual sanitizer set-up,
# quicker to build than -O2 -g and still giving file and line in reports.
#
#   source fuzz/configure.sh; velmaro_sanitized_tree DIR
velmaro_sanitized_tree() {
  local build=$1 launcher=()
  # A tree from the time the fuzzers were a project of their own.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_HOME_DIRECTORY:INTERNAL=$PWD\$" "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DVELMARO_FUZZ=ON -DVELMARO_BUILD_BENCH=OFF >/dev/null
}

# Whether clang++ with libFuzzer is there to build the tree.
velmaro_have_libfuzzer() {
  local probe status=0
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/f.cpp"
  command -v clang++ >/dev/null && clang++ -fsanitize=fuzzer "$probe/f.cpp" -o "$probe/f" 2>/dev/null || status=1
  rm -rf "$probe"
  return $status
}
