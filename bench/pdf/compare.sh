#!/usr/bin/env bash
# Speed and peak memory of the PDF builder, measured in one run against peers.
#
#   bench/pdf/compare.sh [BUILD_DIR]      (default: ./build)
#
# Speed: 50 bilevel A4 pages at 300 dpi (real scans from the corpus, padded or
# cut to 2480 x 3508) become one Group 4 PDF, by bench_pdf_builder from PBM
# files, by ImageMagick from the same PBM files, and by tiff2pdf from the
# equivalent Group 4 TIFF (which it copies without re-encoding). Best of three
# runs (one for ImageMagick, which takes minutes), as wall and as CPU time.
# Goals: at least 3 times faster than ImageMagick, at most 2 times tiff2pdf's
# time.
# Memory: the peak resident size (VmHWM) of documents of 1 and of 200 pages;
# the ratio must stay under 1.5, since the builder holds one page at a time.
#
# Skips (exit 0 with a message) when the corpus, the driver or a tool is
# missing. Runs ImageMagick in a private mount namespace with a policy of its
# own, because Debian's policy forbids PDF output and caps memory at 256 MiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
driver=$build/bench/pdf/bench_pdf_builder
corpus=$root/../shared/corpus

skip() { echo "SKIP: $*"; exit 0; }
[ -x "$driver" ] || skip "$driver is not built (ninja bench_pdf_builder)"
[ -d "$corpus/text/png" ] || skip "scan corpus not found at $corpus"
for tool in /usr/bin/convert tiffcp tiff2pdf unshare qpdf pdfinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="32GiB"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="disk" value="64GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="coder" rights="read|write" pattern="*"/>
</policymap>
XML
imagemagick() {
  unshare -m sh -c "mount --bind '$work/policy.xml' /etc/ImageMagick-6/policy.xml && /usr/bin/convert \"\$@\"" sh "$@"
}
unshare -m true 2>/dev/null || skip "unshare -m is not permitted here (ImageMagick needs its own policy)"

# --- pages ---------------------------------------------------------------
sources=(text/png/feyn.png text/png/boismort.1.png text/png/pport_g4.png text/png/patent.norm.png
         mixed/png/pageseg2.png text/png/8071_093.3B.png)
i=0
for s in "${sources[@]}"; do
  i=$((i + 1))
  # Landscape scans are turned upright; every page becomes A4 at 300 dpi.
  /usr/bin/convert "$corpus/$s" -rotate '90>' -threshold 50% -background white -gravity center \
    -extent 2480x3508 -density 300 -units PixelsPerInch "pbm:$work/src$i.pbm"
done
for i in $(seq 1 ${#sources[@]}); do
  /usr/bin/convert "$work/src$i.pbm" -compress None "$work/src$i.tif"
done
tifs=()
for n in $(seq -w 1 50); do
  k=$(( (10#$n - 1) % ${#sources[@]} + 1 ))
  cp "$work/src$k.pbm" "$work/page$n.pbm"
  tifs+=("$work/src$k.tif")
done
tiffcp -c g4 "${tifs[@]}" "$work/pages-g4.tif"

# measure CMD...: "wall cpu" seconds of one run (cpu = user + system of the
# command and its children). CPU time is the fairer figure on a machine where
# other work competes for the cores.
measure() {
  local TIMEFORMAT='%R %U %S' out
  out=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$out"
}
# best_of RUNS CMD...: the shortest wall and the shortest cpu time of RUNS runs.
best_of() {
  local runs=$1 best_w="" best_c=""
  shift
  for _ in $(seq "$runs"); do
    read -r w c < <(measure "$@")
    best_w=$(awk -v a="$w" -v b="$best_w" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_c=$(awk -v a="$c" -v b="$best_c" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best_w $best_c"
}

read -r w_ours c_ours < <(best_of 3 "$driver" "$work/ours.pdf" "$work"/page*.pbm)
# ImageMagick takes minutes (it holds all 50 pages at 16 bits per sample);
# one run is enough to see where it stands.
read -r w_im c_im < <(best_of 1 imagemagick "$work"/page*.pbm -compress Group4 "$work/im.pdf")
read -r w_t2p c_t2p < <(best_of 3 tiff2pdf -o "$work/t2p.pdf" "$work/pages-g4.tif")

for f in ours im t2p; do
  pages=$(pdfinfo "$work/$f.pdf" | awk '/^Pages:/ { print $2 }')
  [ "$pages" = 50 ] || { echo "FAIL: $f.pdf has $pages pages, not 50"; exit 1; }
done
qpdf --check "$work/ours.pdf" >/dev/null || { echo "FAIL: qpdf rejects the builder's PDF"; exit 1; }

# --- memory --------------------------------------------------------------
hwm() { "$driver" "$work/mem.pdf" --pages "$1" "$work/page01.pbm" | sed -n 's/.*vmhwm_kib=\([0-9]*\).*/\1/p'; }
m1=$(hwm 1)
m200=$(hwm 200)

size() { stat -c %s "$1"; }
echo "Speed: 50 bilevel A4 300 dpi pages to one Group 4 PDF (best of 3 runs, ImageMagick 1 run)"
printf '  %-20s %9s %9s %11s\n' "" "wall s" "cpu s" "bytes"
printf '  %-20s %9.3f %9.3f %11d\n' bench_pdf_builder "$w_ours" "$c_ours" "$(size "$work/ours.pdf")"
printf '  %-20s %9.3f %9.3f %11d\n' ImageMagick "$w_im" "$c_im" "$(size "$work/im.pdf")"
printf '  %-20s %9.3f %9.3f %11d\n' "tiff2pdf (G4 TIFF)" "$w_t2p" "$c_t2p" "$(size "$work/t2p.pdf")"
awk -v ow="$w_ours" -v oc="$c_ours" -v iw="$w_im" -v ic="$c_im" -v tw="$w_t2p" -v tc="$c_t2p" 'BEGIN {
  printf "  ImageMagick / builder = %.2f wall, %.2f cpu (goal >= 3)\n", iw / ow, ic / oc
  printf "  builder / tiff2pdf    = %.2f wall, %.2f cpu (goal <= 2)\n", ow / tw, oc / tc
}'
echo "Memory: peak resident size (VmHWM) of bench_pdf_builder, A4 300 dpi Group 4 pages"
echo "  1 page    ${m1} KiB"
echo "  200 pages ${m200} KiB"
awk -v a="$m1" -v b="$m200" 'BEGIN { printf "  200 / 1 = %.3f (goal < 1.5)\n", b / a }'
