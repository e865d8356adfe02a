#!/usr/bin/env bash
# The writers of two builds of the same tree measured in one run, to show
# that a change costs no speed: the PDF builder on 50 bilevel A4 pages
# (Group 4, Group 3, LZW, run length), the TIFF writer's and the encoders'
# benchmarks, and velmaro-cli's export of 30 real scans (black and white
# Group 4 PDF, grey JPEG TIFF, colour LZW PDF and TIFF). Every command runs
# RUNS times, the two builds alternating; the best CPU time (user + system)
# of each is printed with the ratio after / before.
#
#   bench/codec/compare_builds.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#
# PARTS (default "builder export tiff") picks what runs; SCANS (default 30)
# sets the export's page count; RUNS (default 3) the runs of each side.
# PARTS=open runs the window's open benchmark (bench/ui/bench_open_pdf: a
# 100-page PDF) of both builds alternating and prints the best wall times of
# its first page and of all its thumbnails, and the peak memory.
#
# Skips (exit 0 with a message) without the corpus or ImageMagick.
set -euo pipefail

before=${1:?before build dir}
after=${2:?after build dir}
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELMARO_CORPUS_DIR:-$root/../shared/corpus}
RUNS=${RUNS:-3}
PARTS=${PARTS:-builder export tiff}
SCANS=${SCANS:-30}

skip() { echo "SKIP: $*"; exit 0; }
[ -d "$corpus/text/png" ] || skip "scan corpus not found at $corpus"
command -v /usr/bin/convert >/dev/null || skip "ImageMagick (convert) is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Bilevel A4 pages at 300 dpi, as bench/pdf/compare.sh makes them.
sources=(text/png/feyn.png text/png/boismort.1.png text/png/pport_g4.png text/png/patent.norm.png
         mixed/png/pageseg2.png text/png/8071_093.3B.png)
for i in "${!sources[@]}"; do
  /usr/bin/convert "$corpus/${sources[i]}" -rotate '90>' -threshold 50% -background white -gravity center \
    -extent 2480x3508 "pbm:$work/src$i.pbm"
done
scans=("$corpus/text/original/boismort.1.tif" "$corpus/text/original/feyn.tif" "$corpus/mixed/original/pageseg2.tif"
       "$corpus/text/original/notesB2.jpg" "$corpus/text/original/patent.png" "$corpus/text/original/lucasta.047.jpg")
inputs=()
for n in $(seq 0 $((SCANS - 1))); do inputs+=("${scans[n % 6]}"); done

# cpu CMD...: user + system seconds of one run.
cpu() {
  local TIMEFORMAT='%U %S' out
  out=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.3f\n", $1 + $2 }' <<<"$out"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# compare LABEL CMD... (with @BUILD@ for the build dir)
compare() {
  local label=$1 b="" a="" t
  shift
  for _ in $(seq "$RUNS"); do
    t=$(cpu "${@//@BUILD@/$before}"); b=$(min "$t" "$b")
    t=$(cpu "${@//@BUILD@/$after}"); a=$(min "$t" "$a")
  done
  printf '%-44s before %7.3f s  after %7.3f s  after/before %.3f\n' "$label" "$b" "$a" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
}

pages=()
for n in $(seq 0 49); do pages+=("$work/src$((n % 6)).pbm"); done
if [[ " $PARTS " == *" builder "* ]]; then
  for c in g4 g3 lzw rle; do
    compare "PDF builder, 50 pages, $c" @BUILD@/bench/pdf/bench_pdf_builder "$work/out.pdf" --compression "$c" "${pages[@]}"
  done
fi

mkdir -p "$work/out"
export_case() { # label, then convert options
  local label=$1
  shift
  compare "export, $SCANS scans, $label" sh -c 'rm -f "$1"/*; bin=$2; shift 2; "$bin" convert "$@"' sh "$work/out" \
    @BUILD@/cli/velmaro-cli "${inputs[@]}" --output-folder "$work/out" --name out1 "$@"
}
if [[ " $PARTS " == *" export "* ]]; then
export_case "bw g4 pdf" --format pdf --color bw --compression g4
export_case "bw g4 tiff" --format tiff --color bw --compression g4
export_case "grey jpeg tiff" --format tiff --color grey --compression jpeg
export_case "color lzw pdf" --format pdf --color color --compression lzw
export_case "color none pdf" --format pdf --color color --compression none
export_case "color lzw tiff" --format tiff --color color --compression lzw
fi

# open_best BUILD...: bench_open_pdf of each build RUNS times, alternating;
# its own figures (milliseconds, megabytes), the best of each.
if [[ " $PARTS " == *" open "* ]]; then
  declare -A first all peak
  for _ in $(seq "$RUNS"); do
    for b in "$before" "$after"; do
      out=$(QT_QPA_PLATFORM=offscreen "$b/bench/ui/bench_open_pdf" "$corpus" 2>/dev/null)
      f=$(awk '/first page shown/ { print $5 }' <<<"$out")
      a=$(awk '/all thumbnails ready/ { print $5 }' <<<"$out")
      m=$(awk '/peak memory/ { print $6 }' <<<"$out")
      first[$b]=$(min "$f" "${first[$b]:-}"); all[$b]=$(min "$a" "${all[$b]:-}"); peak[$b]=$(min "$m" "${peak[$b]:-}")
    done
  done
  for k in first all peak; do
    declare -n v=$k
    printf '%-44s before %9s  after %9s  after/before %.3f\n' "open 100-page PDF, $k" "${v[$before]}" "${v[$after]}" \
      "$(awk -v a="${v[$after]}" -v b="${v[$before]}" 'BEGIN { print a / b }')"
  done
fi

# Google benchmark figures of both builds, one after the other.
[[ " $PARTS " == *" tiff "* ]] || exit 0
for b in "$before" "$after"; do
  echo "== $b: bench_tiff_writer"
  "$b/bench/tiff/writer/bench_tiff_writer" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E "_mean|ratio" || true
  echo "== $b: bench_tiff_encoders"
  "$b/bench/tiff/bench_tiff_encoders" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E "_mean|ratio|/" | grep -v "_stddev\|_cv\|_median" || true
done
