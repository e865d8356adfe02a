#!/bin/sh
# velmaro-cli convert of the bilevel corpus pages to one PDF, JBIG2 against
# Group 4, in one run: file sizes, the best of three wall and CPU times,
# and the peak memory (maximum resident set) of the same pages repeated to
# 10 and to 100 pages, which shows whether JBIG2's batches keep it flat.
#   bench/jbig2/bench_jbig2_cli.sh [path of velmaro-cli] [corpus folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../../build/cli/velmaro-cli}
corpus=${2:-$here/../../../shared/corpus}
[ -x "$cli" ] || { echo "velmaro-cli not found at $cli" >&2; exit 2; }
[ -d "$corpus" ] || { echo "corpus not found at $corpus; nothing to measure" >&2; exit 0; }

pages=""
for p in text/png/feyn.png text/png/8071_093.3B.png text/png/pport_g4.png text/png/boismort.1.png \
         text/png/patent.norm.png mixed/png/pageseg2.png; do
    [ -f "$corpus/$p" ] && pages="$pages $corpus/$p"
done
[ -n "$pages" ] || { echo "no bilevel corpus pages found" >&2; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run <name> <compression> <files...>: prints "elapsed user+sys maxrss_kb"
run() {
    name=$1 comp=$2
    shift 2
    /usr/bin/time -f '%e %U %S %M' -o "$out/time" "$cli" convert "$@" --format pdf --color bw \
        --compression "$comp" --one-file --output-folder "$out" --name "$name" >/dev/null 2>"$out/$name.log"
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$out/time"
}

best() { sort -n -k2 | head -1; } # the run with the least CPU time

echo "pages: $(echo $pages | wc -w) bilevel corpus pages"
printf '%-6s %12s %10s %10s\n' codec bytes wall_s cpu_s
for comp in g4 jbig2; do
    t=$( (run "$comp" "$comp" $pages; run "$comp" "$comp" $pages; run "$comp" "$comp" $pages) | best)
    printf '%-6s %12s %10s %10s\n' "$comp" "$(stat -c %s "$out/$comp.pdf")" "$(echo "$t" | cut -d' ' -f1)" \
        "$(echo "$t" | cut -d' ' -f2)"
    [ -s "$out/$comp.log" ] && sed 's/^/  log: /' "$out/$comp.log"
done
echo "JBIG2 / Group 4 bytes: $(awk "BEGIN { printf \"%.3f\", $(stat -c %s "$out/jbig2.pdf") / $(stat -c %s "$out/g4.pdf") }")"

echo
echo "peak memory (maximum resident set) by document length"
printf '%-6s %6s %10s %12s\n' codec pages peak_kb bytes
for n in 10 100; do
    set --
    i=0
    while [ $i -lt "$n" ]; do
        for p in $pages; do
            [ $i -lt "$n" ] && set -- "$@" "$p" && i=$((i + 1))
        done
    done
    for comp in g4 jbig2; do
        t=$(run "mem$comp$n" "$comp" "$@")
        printf '%-6s %6s %10s %12s\n' "$comp" "$n" "$(echo "$t" | cut -d' ' -f3)" \
            "$(stat -c %s "$out/mem$comp$n.pdf")"
        rm -f "$out/mem$comp$n.pdf"
    done
done
