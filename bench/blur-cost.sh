#!/usr/bin/env bash
# Measures the overlay's backdrop cost (screen grab plus blur) for two 1080p monitors on a
# virtual desktop, with the binding's own BackdropBlur code.
# usage: bench/blur-cost.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=../tests/e2e/virtual-desktop.sh
source "$repo/tests/e2e/virtual-desktop.sh"
work="$(mktemp -d)"
trap vd_cleanup EXIT

(cd "$repo" && cmake --preset full >/dev/null &&
    cmake --build build --target backdrop_blur_cost --parallel "$(nproc)" >/dev/null) || exit 1
cp "$repo/build/bench/backdrop_blur_cost" "$work/backdrop-blur-cost"

VD_LAYOUT=wide vd_start || exit 1
# Something to blur: a picture with detail, as a desktop would have.
convert -size 3840x1080 plasma:fractal "$work/desk.png" 2>/dev/null ||
    convert -size 3840x1080 gradient:'#2b5876'-'#4e4376' "$work/desk.png"
display -window root "$work/desk.png" || xsetroot -solid "#3b4a6b"
QT_QPA_PLATFORM=xcb "$work/backdrop-blur-cost"
