#!/usr/bin/env bash
# velmaro-cli scan against scanimage on SANE's test backend (a private
# SANE_CONFIG_DIR, nothing under /etc is touched), in the same run:
#  1. A 10-page feeder scan at 300 dpi, grey, 200 x 200 mm (the test
#     backend's whole bed, about an A4 page's width), Grid picture:
#     velmaro-cli scan's default, one PDF of grey JPEG pages, against
#     scanimage --batch --format=pdf, which writes the same kind of file (one
#     PDF, its pages JPEG-coded grey): like for like. Then one lossless PDF
#     (LZW), also with --threads 1 (every page written on the scanning
#     thread; by default a machine of two or more cores writes each page on a
#     second one while the next is scanned), against scanimage writing raw
#     PNM files: a finished document against raw frames, not like for like.
#     Like for like, both write one uncompressed TIFF file per page from the
#     same device, mode, resolution, area and picture: in black and white
#     (1 bit per pixel on both sides, the same kind of file), and in grey
#     (scanimage stores 8 bits per pixel; velmaro-cli's grey output is its
#     16 levels, 4 bits per pixel, so it writes half the bytes and packs
#     every pixel).
#     A colour row (8 bits a channel, uncompressed RGB TIFF on both sides)
#     completes the like-for-like set.
#     ONLY=REGEX runs just the rows whose name matches (e.g. ONLY=TIFF for
#     the like-for-like rows), MEMORY=0 leaves out part 2.
#     Every run has a time limit (LIMIT seconds, default 300): SANE 1.2.1's
#     test backend can wedge its own reader thread (see
#     tests/scan/RetryOnHang.sh); a run that hangs is reported, not waited
#     for.
#     The two programs alternate, RUNS times; the medians of wall and CPU
#     time (user + system) and the median of the per-pair ratios are shown.
#  2. Peak memory ("Maximum resident set size" of /usr/bin/time -v) of
#     velmaro-cli for 10 pages and for 100 pages in one process. The test
#     backend's feeder reports empty after 10 sheets and is full again at the
#     next scan, so --repeat 10 (ten feeder scans into the same output, as
#     for a stack ten times the feeder's size) gives 100 pages.
# Output files go to /dev/shm when there is one, so neither side waits for
# the disk (scanimage never syncs; our writers sync a finished file).
# Skips (exit 0) without scanimage or GNU time.
set -euo pipefail

CLI=${VELMARO_CLI:?set VELMARO_CLI}
RUNS=${RUNS:-7}
LIMIT=${LIMIT:-300}
ONLY=${ONLY:-.}
MEMORY=${MEMORY:-1}

skip() { echo "SKIP: $*"; exit 0; }
command -v scanimage >/dev/null || skip "scanimage missing (Debian package sane-utils)"
[ -x /usr/bin/time ] || skip "/usr/bin/time missing (Debian package 'time')"

BASE=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && BASE=/dev/shm
WORK=$(mktemp -d "$BASE/velmaro-bench-scan-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/sane" "$WORK/out"
echo test >"$WORK/sane/dll.conf"
export SANE_CONFIG_DIR=$WORK/sane

SCANIMAGE_PDF=(scanimage -d test:0 --format=pdf --batch="$WORK/out/p%d.pdf" --source "Automatic Document Feeder"
               --mode Gray --depth 8 --resolution 300 -l 0 -t 0 -x 200 -y 200 --test-picture Grid)
SCANIMAGE=(scanimage -d test:0 --format=pnm --batch="$WORK/out/p%d.pnm" --source "Automatic Document Feeder"
           --mode Gray --depth 8 --resolution 300 -l 0 -t 0 -x 200 -y 200 --test-picture Grid)
# Like for like: both write one uncompressed TIFF file per page.
SCANIMAGE_TIFF=(scanimage -d test:0 --format=tiff --batch="$WORK/out/p%d.tif" --source "Automatic Document Feeder"
                --mode Gray --depth 8 --resolution 300 -l 0 -t 0 -x 200 -y 200 --test-picture Grid)
SCANIMAGE_BW_TIFF=(scanimage -d test:0 --format=tiff --batch="$WORK/out/p%d.tif" --source "Automatic Document Feeder"
                   --mode Gray --depth 1 --resolution 300 -l 0 -t 0 -x 200 -y 200 --test-picture Grid)
SCANIMAGE_COLOUR_TIFF=(scanimage -d test:0 --format=tiff --batch="$WORK/out/p%d.tif" --source "Automatic Document Feeder"
                       --mode Color --depth 8 --resolution 300 -l 0 -t 0 -x 200 -y 200 --test-picture Grid)
VELMARO=("$CLI" scan --device test:0 --source adf --mode grey --resolution 300 --area 0,0,200,200
         --option test-picture=Grid --output-folder "$WORK/out" --name scan)

# once LABEL CMD...: one run; appends wall, CPU and peak KiB to the label's lists.
# Wall time is read from the shell's microsecond clock around the run, less
# what starting /usr/bin/time and timeout costs (HARNESS, measured below on
# `true`): /usr/bin/time's own wall figure has a resolution of 10 ms, as long
# as a whole 1-bit scan takes. CPU time stays /usr/bin/time's (user + system).
declare -A WALLS CPUS RSSS
HARNESS=0
once() {
    local label=$1; shift
    rm -rf "$WORK/out"; mkdir "$WORK/out"
    local t0=$EPOCHREALTIME
    if ! /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" timeout -k 5 "$LIMIT" "$@" >"$WORK/stdout" 2>"$WORK/stderr"; then
        echo "FAILED: $label"; cat "$WORK/stderr"; exit 1
    fi
    local t1=$EPOCHREALTIME
    read -r _ u s m <"$WORK/time"
    local e
    e=$(awk -v a="$t0" -v b="$t1" -v h="$HARNESS" 'BEGIN { w = b - a - h; printf "%.4f", (w > 0 ? w : 0) }')
    WALLS[$label]+="$e "
    CPUS[$label]+="$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }') "
    RSSS[$label]+="$m "
    LAST_WALL=$e; LAST_CPU=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }')
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

for ((i = 0; i < 15; i++)); do once harness true; done
# shellcheck disable=SC2086
HARNESS=$(median ${WALLS[harness]})
echo "== 1. 10-page feeder scan, 300 dpi grey, 200 x 200 mm ($RUNS alternated runs, medians)"
echo "   load at the start: $(uptime | sed 's/.*load average/load average/')"
echo "   starting /usr/bin/time and timeout, taken off every wall time: $HARNESS s"
declare -A PAIR_WALL PAIR_CPU
CASES=()
for c in "PDF, grey JPEG (default)" "PDF, grey LZW" "PDF, grey LZW, --threads 1" "TIFF per page, uncompressed" \
         "TIFF per page, uncompressed, bw" "TIFF per page, uncompressed, colour"; do
    [[ $c =~ $ONLY ]] && CASES+=("$c")
done
for ((r = 0; r < RUNS; r++)); do
    for c in "${CASES[@]}"; do
        extra=()
        case $c in
        "PDF, grey LZW") extra=(--compression lzw) ;;
        "PDF, grey LZW, --threads 1") extra=(--compression lzw --threads 1) ;;
        "TIFF per page, uncompressed") extra=(--format tiff --compression none --per-page) ;;
        "TIFF per page, uncompressed, bw") extra=(--mode bw --format tiff --compression none --per-page) ;;
        "TIFF per page, uncompressed, colour") extra=(--mode color --format tiff --compression none --per-page) ;;
        esac
        peer=scanimage; peercmd=("${SCANIMAGE[@]}")
        [[ $c == *default* ]] && { peer="scanimage --format=pdf"; peercmd=("${SCANIMAGE_PDF[@]}"); }
        [[ $c == TIFF* ]] && { peer="scanimage --format=tiff"; peercmd=("${SCANIMAGE_TIFF[@]}"); }
        [[ $c == *bw ]] && { peer="scanimage --format=tiff, 1 bit"; peercmd=("${SCANIMAGE_BW_TIFF[@]}"); }
        [[ $c == *colour ]] && { peer="scanimage --format=tiff, colour"; peercmd=("${SCANIMAGE_COLOUR_TIFF[@]}"); }
        # Alternate which program goes first.
        if (( r % 2 == 0 )); then
            once "$peer" "${peercmd[@]}"; sw=$LAST_WALL; sc=$LAST_CPU
            once "$c" "${VELMARO[@]}" "${extra[@]}"; vw=$LAST_WALL; vc=$LAST_CPU
        else
            once "$c" "${VELMARO[@]}" "${extra[@]}"; vw=$LAST_WALL; vc=$LAST_CPU
            once "$peer" "${peercmd[@]}"; sw=$LAST_WALL; sc=$LAST_CPU
        fi
        [ "$(ls "$WORK/out" | wc -l)" -ge 1 ] || { echo "FAILED: $c wrote nothing"; exit 1; }
        PAIR_WALL[$c]+="$(ratio "$vw" "$sw") "
        PAIR_CPU[$c]+="$(ratio "$vc" "$sc") "
    done
done
show() {
    local label=$1
    [ -n "${WALLS[$label]:-}" ] || return 0
    # shellcheck disable=SC2086
    printf '  %-28s wall %7.3f s   cpu %6.2f s   peak %7d KiB\n' "$label" "$(median ${WALLS[$label]})" \
        "$(median ${CPUS[$label]})" "$(median ${RSSS[$label]})"
}
show "scanimage --format=pdf"
show scanimage
show "scanimage --format=tiff"
show "scanimage --format=tiff, 1 bit"
show "scanimage --format=tiff, colour"
echo "   load at the end: $(uptime | sed 's/.*load average/load average/')"
for c in "${CASES[@]}"; do
    show "$c"
    # shellcheck disable=SC2086
    echo "    velmaro-cli / its scanimage run: wall $(median ${PAIR_WALL[$c]})   cpu $(median ${PAIR_CPU[$c]})   (goal: wall <= 1.2)"
done

if [ "$MEMORY" != 0 ]; then
echo
echo "== 2. Peak memory of velmaro-cli scan, 10 pages against 100 (--repeat 10)"
mem_case() {
    local label=$1; shift
    once "$label, 10" "${VELMARO[@]}" "$@"
    once "$label, 100" "${VELMARO[@]}" --repeat 10 "$@" </dev/null
    local pages
    pages=$(grep -c . "$WORK/stdout" || true)
    local m10 m100
    m10=${RSSS["$label, 10"]% }; m100=${RSSS["$label, 100"]% }
    printf '  %-34s 10 pages %7d KiB   100 pages %7d KiB   ratio %s (goal <= 1.5)\n' "$label" "$m10" "$m100" \
        "$(ratio "$m100" "$m10")"
    [ "$label" != "PNG, one file per page" ] || [ "$pages" -eq 100 ] || { echo "FAILED: $pages files, not 100"; exit 1; }
}
mem_case "PDF, grey JPEG, one file"
mem_case "TIFF, grey LZW, one file" --format tiff --compression lzw
mem_case "PNG, one file per page" --format png
mem_case "PDF, grey LZW, --threads 1" --compression lzw --threads 1
fi

# With CALLGRIND=1 (valgrind installed): instructions executed, once each,
# for the like-for-like rows; on a loaded machine these stay put where wall
# times do not. The backend's own work (the test picture) is on both sides.
if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind >/dev/null; then
    echo
    echo "== 3. Instructions (callgrind), like for like"
    instr() {
        rm -rf "$WORK/out"; mkdir "$WORK/out"
        timeout -k 5 $((LIMIT * 20)) valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
    }
    for c in "TIFF per page, uncompressed" "TIFF per page, uncompressed, bw" "TIFF per page, uncompressed, colour"; do
        [[ $c =~ $ONLY ]] || continue
        if [[ $c == *bw ]]; then
            si=$(instr "${SCANIMAGE_BW_TIFF[@]}"); vi=$(instr "${VELMARO[@]}" --mode bw --format tiff --compression none --per-page)
        elif [[ $c == *colour ]]; then
            si=$(instr "${SCANIMAGE_COLOUR_TIFF[@]}")
            vi=$(instr "${VELMARO[@]}" --mode color --format tiff --compression none --per-page)
        else
            si=$(instr "${SCANIMAGE_TIFF[@]}"); vi=$(instr "${VELMARO[@]}" --format tiff --compression none --per-page)
        fi
        printf '  %-32s scanimage %6.1f M   velmaro-cli %6.1f M   ratio %s\n' "$c" "$(awk -v v="$si" 'BEGIN { print v / 1e6 }')" \
            "$(awk -v v="$vi" 'BEGIN { print v / 1e6 }')" "$(ratio "$vi" "$si")"
    done
fi
