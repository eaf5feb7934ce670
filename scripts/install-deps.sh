#!/usr/bin/env bash
# Installs the Debian packages Vesperlock needs to build, test and run.
# Runs apt-get update only when something is missing, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libxcb1-dev libxcb-render0-dev libx11-dev libgl-dev
  xvfb x11-xserver-utils x11-utils xdotool imagemagick openbox tint2 dbus-x11
  tesseract-ocr tesseract-ocr-eng
  desktop-file-utils appstream lintian dpkg-dev file libglib2.0-bin librsvg2-bin python3 faketime dunst
  # Wayland: the native path's platform plugin, and the compositors the desktop tests run on
  qt6-wayland xwayland iproute2 jq
  sway grim wtype
  mutter
  kwin-wayland libkf5screen-bin qtwayland5
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
