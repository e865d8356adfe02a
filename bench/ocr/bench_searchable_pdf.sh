#!/usr/bin/env bash
# Searchable PDF of the ten corpus pages of bench_ocr.sh, in one run:
#   ours       velmaro-cli convert --ocr eng to one black-and-white G4 PDF;
#   ocrmypdf   Debian's ocrmypdf -l eng --output-type pdf on a G4 PDF of
#              the same pages (written by velmaro-cli without --ocr);
#   tesseract  the tesseract command page by page, each page to a PDF.
# The sides alternate ROUNDS times (default 1); the best wall time of each
# is compared, with the processor time (user + system) of that round beside
# it, which a busy machine disturbs less. Also printed: what the text layer
# adds per page (the file with --ocr against the one without), and our peak
# memory for the ten pages and for the same pages ten times over (100 pages).
# Skips (exit 0) when a tool, the corpus or the data is absent.
set -euo pipefail

CLI=${VELMARO_CLI:?set VELMARO_CLI}
CORPUS=${VELMARO_CORPUS_DIR:?set VELMARO_CORPUS_DIR}
ROUNDS=${ROUNDS:-1}

skip() { echo "SKIP: $*"; exit 0; }
for t in tesseract ocrmypdf pdfimages convert; do command -v $t >/dev/null || skip "$t missing"; done
[ -x /usr/bin/time ] || skip "/usr/bin/time missing (Debian package 'time')"
[ -f "$CORPUS/README.md" ] || skip "scan corpus not found at $CORPUS"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmaro-bench-spdf-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/ours" "$WORK/plain" "$WORK/tess" "$WORK/big"
. "$(dirname "${BASH_SOURCE[0]}")/bench_ocr_pagelist.sh"

OUT=(--color bw --compression g4 --paper auto)
"$CLI" convert "${OUT[@]}" "${PAGES[@]}" --output-folder "$WORK/plain" --name plain >/dev/null

declare -A BEST CPU RSS
once() {
    local label=$1; shift
    /usr/bin/time -f "%e %M %U %S" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/$label.err" || { echo "FAILED: $label"; cat "$WORK/$label.err"; exit 1; }
    local e m u s
    read -r e m u s <"$WORK/time"
    if [ -z "${BEST[$label]:-}" ] || awk -v a="$e" -v b="${BEST[$label]}" 'BEGIN { exit !(a < b) }'; then
        BEST[$label]=$e
        CPU[$label]=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    fi
    RSS[$label]=$m
}
printf '%s\n' "${PAGES[@]}" >"$WORK/pages.txt"
TESS_LOOP='i=0; while read -r p; do i=$((i + 1)); tesseract "$p" "'"$WORK"'/tess/$i" -l eng pdf >/dev/null 2>&1; done <"'"$WORK"'/pages.txt"'
for ((r = 0; r < ROUNDS; r++)); do
    once ours "$CLI" convert --ocr eng "${OUT[@]}" "${PAGES[@]}" --output-folder "$WORK/ours" --name ours
    rm -f "$WORK/ocrmypdf.pdf"
    once ocrmypdf ocrmypdf -l eng --output-type pdf "$WORK/plain/plain.pdf" "$WORK/ocrmypdf.pdf"
    once tesseract bash -c "$TESS_LOOP"
    [ $r -lt $((ROUNDS - 1)) ] && rm -f "$WORK/ours/"*.pdf
done
# BIG=0 leaves the 100-page run out (it takes ten times the rest).
if [ "${BIG:-1}" != 0 ]; then
    BIG=()
    for ((k = 0; k < 10; k++)); do BIG+=("${PAGES[@]}"); done
    once ours100 "$CLI" convert --ocr eng "${OUT[@]}" "${BIG[@]}" --output-folder "$WORK/big" --name big
fi

n=${#PAGES[@]}
with=$(stat -c %s "$WORK/ours/ours.pdf"); without=$(stat -c %s "$WORK/plain/plain.pdf")
echo "pages: $n, rounds: $ROUNDS, cores: $(nproc)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-10s %8s s  %8s s cpu  %8s KB peak\n" ours "${BEST[ours]}" "${CPU[ours]}" "${RSS[ours]}" \
    ocrmypdf "${BEST[ocrmypdf]}" "${CPU[ocrmypdf]}" "${RSS[ocrmypdf]}" tesseract "${BEST[tesseract]}" "${CPU[tesseract]}" "${RSS[tesseract]}"
awk -v o="${BEST[ours]}" -v m="${BEST[ocrmypdf]}" -v t="${BEST[tesseract]}" 'BEGIN {
    printf "ours / ocrmypdf = %.2f (goal <= 0.5)\nours / tesseract page by page = %.2f (goal <= 0.6)\n", o / m, o / t }'
awk -v o="${CPU[ours]}" -v m="${CPU[ocrmypdf]}" 'BEGIN { printf "processor time ours / ocrmypdf = %.2f\n", o / m }'
awk -v a="$with" -v b="$without" -v n="$n" 'BEGIN { printf "text layer: %.0f bytes per page (goal <= 5120)\n", (a - b) / n }'
if [ -n "${RSS[ours100]:-}" ]; then
    awk -v a="${RSS[ours100]}" -v b="${RSS[ours]}" 'BEGIN { printf "peak memory 100 pages / 10 pages = %d / %d KB = %.2f (goal <= 1.5)\n", a, b, a / b }'
fi
