#!/usr/bin/env bash
# Measures how long the overlay takes to come up: from the deciding tick (the tray menu's resume
# command, which ticks at once) to both overlay windows mapped, as the X server reports the maps
# (MapNotify on the root window), and to the last "OVERLAY screen=" line. Runs on a private
# virtual desktop (Xvfb, openbox, tint2) with two monitors of 1280x800 and 800x600.
#
# usage: bench/overlay-latency.sh [VESPERLOCK_BINARY] [ROUNDS]
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/app/vesperlock}")"
rounds="${2:-8}"
source "$repo/bench/bench-desktop.sh" "$@"
xdotool windowmove "$(xdotool search --classname tint2 | head -1)" 1950 765
convert -size 2080x800 gradient:'#2b5876'-'#4e4376' "$work/background.png"
display -window root "$work/background.png" || true

cat >"$work/config.json" <<'JSON'
{ "start" : "23:30", "end" : "08:00", "graceMinutes" : 5, "message" : "Time to sleep",
  "passcodeSHA256" : "" }
JSON

# Time-stamped maps of top-level windows (override-redirect ones, such as menus, left out).
stamp_maps() {
    local line mapping=0
    while IFS= read -r line; do
        case "$line" in
        MapNotify*) mapping=1 ;;
        *override\ NO*) [ "$mapping" = 1 ] && echo "$EPOCHREALTIME map"; mapping=0 ;;
        *override\ YES*) mapping=0 ;;
        esac
    done
}
stamp_lines() {
    local line
    while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done
}
mkfifo "$work/xev.fifo" "$work/app.fifo"
stamp_maps <"$work/xev.fifo" >"$work/maps" &
pids+=("$!")
stamp_lines <"$work/app.fifo" >"$work/out" &
pids+=("$!")
stdbuf -oL xev -root -event substructure >"$work/xev.fifo" &
pids+=("$!")
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/config.json" "$binary" >"$work/app.fifo" &
app=$!
pids+=("$app")
sleep 3

choose_first_item() {
    vd_open_tray_menu "$app"
    t0="$EPOCHREALTIME"
    xdotool key Down Return
}

choose_first_item  # pause: the overlay goes
sleep 1.5
results=()
for round in $(seq "$rounds"); do
    choose_first_item  # resume: the tick shows the overlay at once
    sleep 2
    mapped="$(awk -v t="$t0" '$1 > t {n++; if (n == 2) {print $1; exit}}' "$work/maps")"
    printed="$(awk -v t="$t0" '$1 > t && /OVERLAY screen=1/ {print $1; exit}' "$work/out")"
    if [ -n "$mapped" ] && [ -n "$printed" ]; then
        results+=("$(awk -v t="$t0" -v m="$mapped" -v p="$printed" \
            'BEGIN {printf "%.1f %.1f", (m - t) * 1000, (p - t) * 1000}')")
        echo "round $round: both windows mapped after ${results[-1]% *} ms, second OVERLAY line after ${results[-1]#* } ms"
    else
        echo "round $round: no measurement"
    fi
    choose_first_item  # pause again
    sleep 1.5
done
printf '%s\n' "${results[@]}" | sort -n | awk '{m[NR] = $1; p[NR] = $2} END {
    if (NR) printf "median over %d rounds: both overlay windows mapped %.1f ms after the command\n", NR, m[int((NR + 1) / 2)] }'
