#!/usr/bin/env bash
# usage: test_deb.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/velmaro-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/out/velmaro_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no .deb was made"; exit 1; }
echo "package: $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmaro ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6network6 libtiff6 libsane1 libpoppler-qt6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib (dpkg-shlibdeps)"
done
grep -q 'libc6 (>=' <<<"$depends" || fail "Depends carries no versioned libc6 (dpkg-shlibdeps did not run?)"

# File list.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/velmaro /usr/bin/velmaro-cli /usr/share/applications/velmaro.desktop \
         /usr/share/icons/hicolor/scalable/apps/velmaro.svg /usr/share/metainfo/org.velmaro.velmaro.metainfo.xml \
         /usr/share/doc/velmaro/copyright /usr/share/doc/velmaro/changelog.Debian.gz \
         /usr/share/velmaro/Lang/language.en; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
for code in de fr es it ru pt; do
  grep -qx "/usr/share/velmaro/Lang/language.$code" "$work/files" || fail "the package lacks language.$code"
done
# The page readers and text recognition are modules the programs load on
# first use.
for module in velmaro-pagefiles velmaro-tesseract; do
  grep -qE "^/usr/lib/(.*/)?velmaro/$module\.so\$" "$work/files" || fail "the package lacks $module.so"
done
if grep -E '^/usr/(include|lib/.*\.a$)|/test_|velmaro-langgen|bench' "$work/files"; then
  fail "the package carries build or test files"
fi

# Unpacked into a folder of its own, the programs run from there.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/velmaro-cli" convert --help >"$work/help.txt" 2>&1 || fail "velmaro-cli convert --help exited $?"
grep -q -- '--output-folder' "$work/help.txt" || fail "velmaro-cli convert --help does not list --output-folder"
# The unpacked program finds its modules: it reads a page and its text (a
# blank page: no words, and no error).
printf 'P1\n16 16\n%s\n' "$(printf '0 %.0s' $(seq 256))" >"$work/blank.pbm"
"$work/root/usr/bin/velmaro-cli" convert --ocr eng "$work/blank.pbm" --output-folder "$work" --name ocr \
  >"$work/ocr.txt" 2>&1 || { cat "$work/ocr.txt"; fail "velmaro-cli convert --ocr eng exited $? from the package"; }
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/velmaro" --version 2>&1) || fail "velmaro --version exited $?"
[ "$out" = "VELMARO $version" ] || fail "velmaro --version printed '$out'"
file "$work/root/usr/bin/velmaro" | grep -q 'not stripped' && fail "velmaro is not stripped"

# The desktop file and the metainfo as installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/velmaro.desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate not installed, not run"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.velmaro.velmaro.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "note: appstreamcli not installed, not run"
fi
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  cat "$work/lintian.txt"
  grep -q '^E:' "$work/lintian.txt" && fail "lintian reports errors"
else
  echo "note: lintian not installed, not run"
fi

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
