#!/usr/bin/env bash
# Installs, as root on Debian 12, whatever the build, the program and the
# tests need and is not there yet.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev qt6-image-formats-plugins qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfreeimage3 libfreeimage-dev
  libjpeg-turbo-progs libjpeg62-turbo-dev imagemagick netpbm file
  libgif-dev giflib-tools
  chromium unzip
  fonts-dejavu-core fonts-liberation ghostscript poppler-utils
  clang libclang-rt-14-dev lld
  libsane1 sane-utils
  shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
