#!/usr/bin/env bash
# What each clean-up step adds to a whole export, in one run: velmaro-cli
# converts A4 300 dpi pages to one black-and-white Group 4 TIFF without a
# clean-up step and with each step alone. The export reads the page file,
# makes it black and white, codes and writes it; bench_cleanup times the
# steps against the coding and writing alone.
#
# Pages (five copies of each in one export, so that the program's start and
# the engines' loading weigh as on a short batch):
#   grey   the corpus's feyn page as an 8-bit grey page, turned by 3 degrees
#          and softened as a scanner's grey is, on A4;
#   1-bit  the corpus's A4 1-bit page boismort.1.
# The sides alternate ROUNDS times (default 3); the least processor time
# (user + system, to the millisecond) of each is compared. Goals: deskew and
# blank detection add at most 0.25, upright at most 1.0.
# Skips (exit 0) when a tool or the corpus is absent.
set -euo pipefail

CLI=${VELMARO_CLI:?set VELMARO_CLI}
CORPUS=${VELMARO_CORPUS_DIR:?set VELMARO_CORPUS_DIR}
ROUNDS=${ROUNDS:-3}

skip() { echo "SKIP: $*"; exit 0; }
command -v convert >/dev/null || skip "convert (imagemagick) missing"
[ -f "$CORPUS/text/png/feyn.png" ] || skip "scan corpus not found at $CORPUS"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmaro-bench-cleanup-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
convert "$CORPUS/text/png/feyn.png" -colorspace Gray -depth 8 -background white -rotate 3 -blur 0x0.7 \
    -gravity center -extent 2480x3508 -units PixelsPerInch -density 300 "$WORK/grey.png"
cp "$CORPUS/text/png/boismort.1.png" "$WORK/bilevel.png"

STEPS=(none deskew blank upright)
args() {
    case $1 in
    none) ;;
    deskew) echo --deskew ;;
    blank) echo --blank flag ;;
    upright) echo --upright ;;
    esac
}

TIMEFORMAT='%3U %3S'
echo "rounds: $ROUNDS, cores: $(nproc)"
for page in grey bilevel; do
    declare -A BEST=()
    INPUTS=("$WORK/$page.png" "$WORK/$page.png" "$WORK/$page.png" "$WORK/$page.png" "$WORK/$page.png")
    for ((r = 0; r < ROUNDS; r++)); do
        for step in "${STEPS[@]}"; do
            mkdir -p "$WORK/out"
            # bash's own timing reads the child's processor time to the
            # millisecond (/usr/bin/time rounds to hundredths, a tenth of
            # a 1-bit export).
            # shellcheck disable=SC2046
            { time "$CLI" convert --format tiff --color bw --compression g4 \
                $(args $step) "${INPUTS[@]}" --output-folder "$WORK/out" --name out >/dev/null 2>"$WORK/err"; } \
                2>"$WORK/time" || { echo "FAILED: $step"; cat "$WORK/err"; exit 1; }
            rm -rf "$WORK/out"
            t=$(awk '{ print $1 + $2 }' "$WORK/time")
            if [ -z "${BEST[$step]:-}" ] || awk -v a="$t" -v b="${BEST[$step]}" 'BEGIN { exit !(a < b) }'; then
                BEST[$step]=$t
            fi
        done
    done
    echo "$page page, 5 copies:"
    for step in "${STEPS[@]}"; do
        awk -v s="$step" -v t="${BEST[$step]}" -v n="${BEST[none]}" 'BEGIN {
            if (s == "none") printf "  %-8s %6.3f s processor time\n", "export", t
            else printf "  %-8s %6.3f s, adds %.2f of the export\n", s, t, (t - n) / n }'
    done
    unset BEST
done
