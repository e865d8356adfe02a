#!/usr/bin/env bash
# Whole-command benchmarks of velmaro-cli's export, as ratios against peers
# measured in the same run:
#  1. 50 real 300 dpi scanned pages to one black-and-white Group 4 PDF:
#     velmaro-cli against ImageMagick doing the same, and against only
#     decoding the same pages (the floor).
#  2. Peak memory of 1 page against 200 pages, one file and one file per page.
# velmaro-cli runs as it does by default (one thread), and once with
# --threads 2 (the next page prepared on a second core) for its speed-up.
# CPU time is user + system seconds (the work done, whatever else runs on the
# machine); wall time is shown too. Peak memory is "Maximum resident set size"
# of /usr/bin/time -v. Skips (exit 0) without the corpus or the tools.
set -euo pipefail

CLI=${VELMARO_CLI:?set VELMARO_CLI}
DECODE=${VELMARO_BENCH_DECODE:?set VELMARO_BENCH_DECODE}
C=${VELMARO_CORPUS_DIR:?set VELMARO_CORPUS_DIR}
RUNS=${RUNS:-3}
IM_RUNS=${IM_RUNS:-1} # ImageMagick needs minutes per run
PAGES=${PAGES:-50}
BIG=${BIG:-200}

skip() { echo "SKIP: $*"; exit 0; }
[ -f "$C/README.md" ] || skip "scan corpus not found at $C"
[ -x /usr/bin/time ] || skip "/usr/bin/time missing (Debian package 'time')"

WORK=$(mktemp -d /tmp/velmaro-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Ten real 300 dpi scans of several kinds, cycled to the page count wanted.
CLI_SRC=("$C/text/original/boismort.1.tif" "$C/text/original/feyn.tif" "$C/mixed/original/pageseg2.tif"
         "$C/text/original/pport_g4.tif" "$C/text/original/patent.png" "$C/text/original/notesB2.jpg"
         "$C/text/original/hebrew-nikud-genesis-1-2.png" "$C/documents/bois-2-5-g4.tif:1"
         "$C/documents/bois-2-5-g4.tif:2" "$C/documents/bois-2-5-g4.tif:3")
IM_SRC=("$C/text/original/boismort.1.tif" "$C/text/original/feyn.tif" "$C/mixed/original/pageseg2.tif"
        "$C/text/original/pport_g4.tif" "$C/text/original/patent.png" "$C/text/original/notesB2.jpg"
        "$C/text/original/hebrew-nikud-genesis-1-2.png" "$C/documents/bois-2-5-g4.tif[0]"
        "$C/documents/bois-2-5-g4.tif[1]" "$C/documents/bois-2-5-g4.tif[2]")
CLI_IN=(); IM_IN=()
for ((i = 0; i < PAGES; i++)); do CLI_IN+=("${CLI_SRC[i % 10]}"); IM_IN+=("${IM_SRC[i % 10]}"); done

# measure LABEL CMD...: runs RUNS times; prints and records the medians of
# wall seconds, CPU seconds and peak KiB.
declare -A WALL CPU RSS
measure() {
    local label=$1; shift
    local walls=() cpus=() rsss=()
    for ((r = 0; r < RUNS; r++)); do
        rm -rf "$WORK/out"; mkdir "$WORK/out"
        if ! /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >"$WORK/stdout" 2>"$WORK/stderr"; then
            echo "FAILED: $label"; cat "$WORK/stderr"; exit 1
        fi
        read -r e u s m <"$WORK/time"
        walls+=("$e"); cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')"); rsss+=("$m")
    done
    median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
    WALL[$label]=$(median "${walls[@]}"); CPU[$label]=$(median "${cpus[@]}"); RSS[$label]=$(median "${rsss[@]}")
    printf '%-34s wall %7.2f s   cpu %7.2f s   peak %8d KiB\n' "$label" "${WALL[$label]}" "${CPU[$label]}" "${RSS[$label]}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== 1. $PAGES pages to one black-and-white Group 4 PDF (median of $RUNS runs; ImageMagick $IM_RUNS)"
measure velmaro-cli "$CLI" convert "${CLI_IN[@]}" --color bw --threshold 172 --compression g4 \
    --output-folder "$WORK/out" --name bench
measure "velmaro-cli --threads 2" "$CLI" convert "${CLI_IN[@]}" --color bw --threshold 172 --compression g4 \
    --threads 2 --output-folder "$WORK/out" --name bench
measure decode-only "$DECODE" "${CLI_IN[@]}"

if [ "$IM_RUNS" -gt 0 ] && [ -x /usr/bin/convert ] && command -v unshare >/dev/null; then
    # ImageMagick's own policy forbids PDF and caps memory; a private mount
    # namespace lays our policy over it for this command only.
    cat >"$WORK/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="64GiB"/>
  <policy domain="resource" name="map" value="64GiB"/>
  <policy domain="resource" name="area" value="64GP"/>
  <policy domain="resource" name="disk" value="64GiB"/>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="coder" rights="read|write" pattern="*"/>
</policymap>
POLICY
    if unshare -m sh -c "mount --bind '$WORK/policy.xml' /etc/ImageMagick-6/policy.xml" 2>/dev/null; then
        IM=(unshare -m sh -c 'mount --bind "$0" /etc/ImageMagick-6/policy.xml && exec /usr/bin/convert "$@"'
            "$WORK/policy.xml")
        SAVED_RUNS=$RUNS; RUNS=$IM_RUNS
        measure imagemagick "${IM[@]}" "${IM_IN[@]}" -colorspace Gray -threshold 67.45% -compress Group4 \
            "$WORK/out/im.pdf"
        measure imagemagick-1-thread env MAGICK_THREAD_LIMIT=1 "${IM[@]}" "${IM_IN[@]}" -colorspace Gray \
            -threshold 67.45% -compress Group4 "$WORK/out/im.pdf"
        RUNS=$SAVED_RUNS
        echo "  ImageMagick / velmaro-cli, CPU time:        $(ratio "${CPU[imagemagick]}" "${CPU[velmaro-cli]}") (goal >= 3)"
        echo "  ImageMagick / velmaro-cli, wall time:       $(ratio "${WALL[imagemagick]}" "${WALL[velmaro-cli]}")"
        echo "  ImageMagick 1 thread / velmaro-cli, wall:   $(ratio "${WALL[imagemagick-1-thread]}" "${WALL[velmaro-cli]}")"
        echo "  velmaro-cli / ImageMagick, peak memory:     $(ratio "${RSS[velmaro-cli]}" "${RSS[imagemagick]}") (goal <= 0.20)"
    else
        echo "  (ImageMagick skipped: no private mount namespace here)"
    fi
else
    echo "  (ImageMagick skipped: IM_RUNS=0, or /usr/bin/convert or unshare missing)"
fi
echo "  velmaro-cli / decode-only, CPU time:        $(ratio "${CPU[velmaro-cli]}" "${CPU[decode-only]}") (goal <= 1.5)"
echo "  --threads 1 / --threads 2, wall time:       $(ratio "${WALL[velmaro-cli]}" "${WALL[velmaro-cli --threads 2]}") (speed-up from the second core)"

echo
echo "== 2. Peak memory, 1 page against $BIG pages"
RUNS=1
repeat() { local n=$1 page=$2; local a=(); for ((i = 0; i < n; i++)); do a+=("$page"); done; printf '%s\n' "${a[@]}"; }
mem_case() {
    local label=$1 page=$2; shift 2
    mapfile -t one < <(repeat 1 "$page")
    mapfile -t many < <(repeat "$BIG" "$page")
    measure "$label, 1 page" "$CLI" convert "${one[@]}" "$@" --output-folder "$WORK/out" --name m
    measure "$label, $BIG pages" "$CLI" convert "${many[@]}" "$@" --output-folder "$WORK/out" --name m
    echo "  ratio: $(ratio "${RSS[$label, $BIG pages]}" "${RSS[$label, 1 page]}") (goal < 1.5)"
}
A4=$C/text/original/boismort.1.tif
COLOUR=$C/text/original/notesB2.jpg
mem_case "bw G4 PDF, one file" "$A4" --color bw
mem_case "bw G4 PDF, per page" "$A4" --color bw --per-page
mem_case "bw G4 TIFF, one file" "$A4" --format tiff --color bw
mem_case "grey JPEG PDF, one file" "$COLOUR" --color grey
mem_case "colour LZW TIFF, per page" "$COLOUR" --format tiff --color color --compression lzw --per-page
# With a second thread two more pages are held, however many there are.
mem_case "grey JPEG PDF, --threads 2" "$COLOUR" --color grey --threads 2
