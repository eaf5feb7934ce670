#!/usr/bin/env bash
# Measures the overlay's backdrop cost (screen grab plus blur) for two 1080p monitors on a
# virtual desktop, with the binding's own BackdropBlur code.
# usage: bench/blur-cost.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
xpid=""
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT

(cd "$repo" && cmake --preset full >/dev/null &&
    cmake --build build --target backdrop_blur_cost --parallel "$(nproc)" >/dev/null) || exit 1
cp "$repo/build/bench/backdrop_blur_cost" "$work/backdrop-blur-cost"

Xvfb -displayfd 3 -screen 0 3840x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do grep -q . "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
xrandr --setmonitor '*A' 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor B 1920/508x1080/286+1920+0 none >/dev/null
# Something to blur: a picture with detail, as a desktop would have.
convert -size 3840x1080 plasma:fractal "$work/desk.png" 2>/dev/null ||
    convert -size 3840x1080 gradient:'#2b5876'-'#4e4376' "$work/desk.png"
display -window root "$work/desk.png" || xsetroot -solid "#3b4a6b"
QT_QPA_PLATFORM=xcb "$work/backdrop-blur-cost"
