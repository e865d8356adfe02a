#!/usr/bin/env bash
# Installs from Debian's packages everything VELMARO needs to build, run,
# test and benchmark. Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-image-formats-plugins qt6-svg-dev libqt6svg6 libqt6network6 qt6-translations-l10n
  libgl-dev
  libpoppler-qt6-dev libpoppler-private-dev
  libtiff-dev libjpeg-dev libpng-dev zlib1g-dev
  libsane-dev sane-utils libsane1
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu tesseract-ocr-osd
  sane-airscan
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth
  openssl file
  dpkg-dev lintian desktop-file-utils appstream
  qpdf poppler-utils libtiff-tools ghostscript mupdf-tools img2pdf
  jbig2dec libjbig2dec0-dev djvulibre-bin jbigkit-bin
  ocrmypdf
  imagemagick
  fonts-dejavu-core
  time
  locales
)

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
# A locale with a decimal comma, for the tests that prove numbers in PDF files ignore the locale.
trap 'locale -a 2>/dev/null | grep -qix de_DE.utf8 || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true' EXIT

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
