#!/usr/bin/env bash
# The tests of the code that reads untrusted files and writes output files,
# built with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/: the bitmap and streams, the page sources (TIFF, JPEG, PNG,
# BMP, PDF), the TIFF writer, and velmaro-cli against hostile and damaged
# files. Any sanitizer report fails the run.
#
#   bash scripts/test-sanitize.sh            (after scripts/install-deps.sh)
#
# On demand: the whole suite under the sanitizers would take longer than CI
# allows on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELMARO_SANITIZE_BUILD_DIR:-build-sanitize}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
targets=(test_core test_save_pagesource test_tiffwriter velmaro-cli test_cli_hardening)
cmake --build "$build_dir" --target "${targets[@]}" -j"$(nproc)"

# Leaks in Qt's and fontconfig's process-wide caches are not ours.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 \
  -R '^(TFileStream|TAtomicFile|TTempFileStream|TIEBitmap|Bitmap|FileKind|BmpPageFile|QImageBridge|PngFiles|TiffFrames|PageSourceErrors|CorpusPages|HostileFiles|DamagedPages|TIFF|CliHostile|CliKill|CliLimits)'
