#!/usr/bin/env bash
# Installs the Debian packages Vesperlock needs to build, test and run; with --run only those that
# building and running it need.
# Runs apt-get update only when something is missing, so a prepared machine pays nothing.
set -euo pipefail

# What building and running the program needs (the self-verification on a private virtual
# desktop included, which scripts/run.sh runs where there is no display).
run_packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libxcb1-dev libxcb-render0-dev libxcb-xinerama0-dev
  libx11-dev libgl-dev
  librsvg2-bin imagemagick qt6-wayland
  xvfb x11-xserver-utils x11-utils dbus
)
# What the tests and benchmarks need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xdotool openbox tint2 dbus-x11 x11-xkb-utils libxtst6 tzdata util-linux mount
  tesseract-ocr tesseract-ocr-eng
  desktop-file-utils appstream lintian dpkg-dev file libglib2.0-bin python3 faketime dunst
  # the accessibility bus, through which the desktop tests find controls by name
  at-spi2-core python3-pyatspi
  # Wayland: the compositors the desktop tests run on
  xwayland iproute2 jq
  sway grim wtype
  mutter
  kwin-wayland libkf5screen-bin qtwayland5
  # Full desktops: Xfce on an Xorg server with real outputs, GNOME Shell and KDE Plasma
  xserver-xorg-core xserver-xorg-video-dummy
  xfwm4 xfce4-panel xfce4-settings xfce4-notifyd xfconf
  gnome-shell gnome-shell-extension-appindicator gjs python3-gi gir1.2-glib-2.0 python3-dbus
  plasma-workspace plasma-desktop kde-spectacle kscreen
)
packages=("${run_packages[@]}")
if [ "${1:-}" != --run ]; then
  packages+=("${test_packages[@]}")
fi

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
