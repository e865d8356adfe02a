# The ten corpus pages of the text recognition benchmarks, as PAGES (sourced;
# needs CORPUS, WORK and skip). Pages kept in PDF and multi-page TIFF files
# come out as PNG files in $WORK/pages first.
mkdir -p "$WORK/pages"
pdfimages -f 1 -l 1 -png "$CORPUS/documents/ccitt.pdf" "$WORK/ccitt"
convert "$WORK/ccitt-000.png" -units PixelsPerInch -density 300 "$WORK/pages/ccitt.png"
convert "$CORPUS/documents/bois-2-5-g4.tif[0]" -units PixelsPerInch -density 300 "$WORK/pages/bois-2.png"
PAGES=(
  "$CORPUS/text/png/feyn.png"
  "$CORPUS/text/png/8071_093.3B.png"
  "$CORPUS/text/png/pport_g4.png"
  "$CORPUS/text/png/patent.norm.png"
  "$CORPUS/mixed/png/pageseg2.png"
  "$WORK/pages/ccitt.png"
  "$CORPUS/text/png/notesB2.png"
  "$CORPUS/text/png/hebrew-nikud-genesis-1-2.norm.png"
  "$CORPUS/text/png/boismort.1.png"
  "$WORK/pages/bois-2.png"
)
for p in "${PAGES[@]}"; do [ -f "$p" ] || skip "page $p missing"; done
