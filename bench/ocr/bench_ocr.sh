#!/usr/bin/env bash
# Text recognition of 10 real 300 dpi pages of the scan corpus, in one run:
#   ours       bench_ocr_pages: TOcrQueue, one single-threaded engine per
#              core, engines loaded once, pages handed back in order;
#   tesseract  the tesseract command run page by page, as a shell loop
#              over the pages would (Debian's build, its OpenMP threads as
#              they come);
#   tess-omp1  the same loop with OMP_THREAD_LIMIT=1, the setting OCRmyPDF
#              uses when it runs engines side by side.
# All read the same PNG files with the English data and page segmentation 3
# (the tesseract command's default, which TOcrEngine sets). The sides
# alternate ROUNDS times (default 2); the best wall time of each is compared,
# and the ratio ours / tesseract is printed with the CPU time (user +
# system) and the peak memory. It also prints how far our words agree with
# the tesseract command's (word sequence similarity, difflib) and what the
# text layer would add to a PDF per page.
# The pages: feyn, 8071_093.3B (a two-page spread), pport_g4 (labelled
# 200 dpi, scanned at about 300), patent, pageseg2 (newspaper with photos),
# the CCITT page of ccitt.pdf (its image, with its 300 dpi restored),
# notesB2 (handwritten), hebrew-nikud (read as English, the same for every
# side), boismort.1 and the first page of bois-2-5-g4.tif (printed music
# with titles). Skips (exit 0) when a tool, the corpus or the data is absent.
set -euo pipefail

BENCH=${BENCH_OCR_PAGES:?set BENCH_OCR_PAGES}
CORPUS=${VELMARO_CORPUS_DIR:?set VELMARO_CORPUS_DIR}
ROUNDS=${ROUNDS:-2}
WORKERS=${WORKERS:-$(nproc)}

skip() { echo "SKIP: $*"; exit 0; }
command -v tesseract >/dev/null || skip "tesseract missing (Debian package tesseract-ocr)"
command -v pdfimages >/dev/null || skip "pdfimages missing (Debian package poppler-utils)"
command -v convert >/dev/null || skip "convert missing (Debian package imagemagick)"
command -v python3 >/dev/null || skip "python3 missing"
[ -x /usr/bin/time ] || skip "/usr/bin/time missing (Debian package 'time')"
[ -f "$CORPUS/README.md" ] || skip "scan corpus not found at $CORPUS"
tesseract --list-langs 2>/dev/null | grep -qx eng || skip "no English data (Debian package tesseract-ocr-eng)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmaro-bench-ocr-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/pages" "$WORK/ours" "$WORK/tess" "$WORK/out"

. "$(dirname "${BASH_SOURCE[0]}")/bench_ocr_pagelist.sh"

tess_loop() {
    local i=0
    for p in "${PAGES[@]}"; do
        i=$((i + 1))
        tesseract "$p" "$WORK/tess/$(printf %03d $i)" -l eng --psm 3 >/dev/null 2>&1
    done
}

declare -A BEST CPU RSS
once() {
    local label=$1; shift
    if ! /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >"$WORK/out/$label.stdout" 2>"$WORK/out/$label.stderr"; then
        echo "FAILED: $label"; cat "$WORK/out/$label.stderr"; exit 1
    fi
    local e u s m
    read -r e u s m <"$WORK/time"
    if [ -z "${BEST[$label]:-}" ] || awk -v a="$e" -v b="${BEST[$label]}" 'BEGIN { exit !(a < b) }'; then
        BEST[$label]=$e
        CPU[$label]=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.1f", u + s }')
    fi
    [ "${RSS[$label]:-0}" -ge "$m" ] || RSS[$label]=$m
    printf '  %-10s %7.2f s wall %7.1f s CPU %7d KiB peak\n' "$label" "$e" \
        "$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.1f", u + s }')" "$m"
}

export -f tess_loop
export WORK
echo "10 pages, $WORKERS workers, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$ROUNDS"); do
    echo "round $round"
    once ours "$BENCH" --workers "$WORKERS" --lang eng --text-dir "$WORK/ours" "${PAGES[@]}"
    once tesseract bash -c "$(declare -p PAGES); tess_loop"
    once tess-omp1 env OMP_THREAD_LIMIT=1 bash -c "$(declare -p PAGES); tess_loop"
done

echo
echo "best wall times: ours ${BEST[ours]} s, tesseract ${BEST[tesseract]} s, tesseract OMP_THREAD_LIMIT=1 ${BEST[tess-omp1]} s"
awk -v o="${BEST[ours]}" -v t="${BEST[tesseract]}" -v t1="${BEST[tess-omp1]}" \
    'BEGIN { printf "ratio ours / tesseract page by page: %.2f (goal <= 0.6); ours / tess-omp1: %.2f\n", o / t, o / t1 }'
echo "CPU (best run): ours ${CPU[ours]} s, tesseract ${CPU[tesseract]} s, tess-omp1 ${CPU[tess-omp1]} s"
echo "peak memory: ours ${RSS[ours]} KiB (whole run), tesseract ${RSS[tesseract]} KiB (largest single page)"
echo "ours: $(cat "$WORK/out/ours.stdout")"
python3 - "$WORK/ours" "$WORK/tess" <<'PY'
import difflib, pathlib, sys
ours, tess = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
ratios = []
for t in sorted(tess.glob("*.txt")):
    a = (ours / t.name).read_text().split()
    b = t.read_text().split()
    ratios.append(difflib.SequenceMatcher(None, a, b, autojunk=False).ratio() if a or b else 1.0)
    print(f"  page {t.stem}: {len(a)} words ours, {len(b)} tesseract, similarity {ratios[-1]:.3f}")
print(f"word agreement with the tesseract command: mean {sum(ratios) / len(ratios):.3f}")
PY
