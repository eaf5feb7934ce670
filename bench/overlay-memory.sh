#!/usr/bin/env bash
# Measures what the overlay costs in memory on a large pair of monitors (1920x1080 and
# 1280x1024): resident memory with the overlay up and settled, next to a bare Qt program that
# shows the same windows without screen grab or blur (bench/OverlayBaseline.cpp); then whether
# showing and hiding it leaves memory behind: resident memory after the first of CYCLES show/hide
# cycles and after the last, each cycle a resume and a pause through the tray menu (with
# CYCLE_BY=schedule: the configuration file rewritten, as bedtime comes and goes), then the same
# count from bare Qt. OTHER_BINARY, when given (another build of Vesperlock), has its overlay
# measured beside them.
# Runs on a private virtual desktop (Xvfb, openbox, tint2); idle-cost.sh runs it last.
#
# usage: [CYCLE_BY=menu|schedule] bench/overlay-memory.sh [VESPERLOCK_BINARY] [CYCLES] [OTHER_BINARY]
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/app/vesperlock}")"
cycles="${2:-100}"
other="${3:+$(realpath "$3")}"
export VD_LAYOUT=large
source "$repo/bench/bench-desktop.sh" "$@"

bench_target overlay_baseline "$work/overlay-baseline" || exit 1

vd_tray_to_corner
vd_gradient_background "$work/background.png"

# Resident memory by kind: anonymous (heap, buffers), mapped files (program and library code
# touched so far), shared memory (window contents shared with the X server).
rss_parts() { awk '/^RssAnon/ {a=$2} /^RssFile/ {f=$2} /^RssShmem/ {s=$2}
    END {printf "anonymous %d kB, files %d kB, shared %d kB", a, f, s}' "/proc/$1/status"; }
mb() { awk -v kb="$1" 'BEGIN {printf "%.1f MB", kb / 1024}'; }

# One program at a time: two full-screen, always-on-top overlays would fight over the stacking
# and the keyboard. Prints the resident memory in kB once the windows are up and settled.
overlay_rss() {  # COMMAND...
    local pid rss=""
    VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/preview.json" "$@" >"$work/preview.out" 2>&1 &
    pid=$!
    if vd_wait_for 20 vd_covers "$pid" "0 0 1920 1080" "1920 0 1280 1024"; then
        sleep 5
        rss="$(vd_rss_kb "$pid")"
    else
        echo "$* did not cover both monitors" >&2
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null
    [ -n "$rss" ] && echo "$rss"
}
config_at "$work/preview.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"
app_rss="$(overlay_rss "$binary")" || exit 1
if [ -n "$other" ]; then other_rss="$(overlay_rss "$other")" || exit 1; fi
baseline_rss="$(overlay_rss "$work/overlay-baseline")" || exit 1
echo "Overlay up and settled on 1920x1080 + 1280x1024, resident memory:"
printf '%-34s %s   %s\n' "vesperlock" "$(mb "$app_rss")" "$(ratio "$app_rss" "$baseline_rss" 1.30)"
[ -n "$other" ] &&
    printf '%-34s %s   %s\n' "vesperlock (other build)" "$(mb "$other_rss")" \
        "$(ratio "$other_rss" "$baseline_rss" 1.30)"
printf '%-34s %s\n' "bare Qt, same windows, no blur" "$(mb "$baseline_rss")"

# A bedtime window around now: the overlay is up from the start. Through the tray menu, the
# configuration then moves the bedtime hours away and each cycle's overlay is the menu's preview,
# which goes by itself ten seconds later (pause and preview are refused while the overlay is up).
config_at "$work/bedtime.json" "$(date -d '-1 hour' +%H:%M)" "$(date -d '+1 hour' +%H:%M)"
: >"$work/cycles.out"  # before the program opens it, for the first vd_wait_lines
# Accessibility on, for the menu's items to be found by name: what Qt keeps for it is in these
# readings too.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 VESPERLOCK_CONFIG="$work/bedtime.json" "$binary" \
    >"$work/cycles.out" 2>&1 &
app=$!
pids+=("$app")
vd_wait_lines "$work/cycles.out" '^OVERLAY screen=1' 1 15 || { echo "the overlay did not come up"; exit 1; }
vd_wait_for 10 vd_tray_icon "$app"
config_at "$work/away.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"
toggle() {  # PATTERN
    local before
    before="$(grep -c -- "$1" "$work/cycles.out")"
    case "$1" in
    *hidden*)
        # The first hide moves the bedtime away; later ones are the preview's own end.
        [ -e "$work/moved" ] || { cp "$work/away.json" "$work/bedtime.json" && : >"$work/moved"; }
        vd_wait_lines "$work/cycles.out" "$1" $((before + 1)) 15
        ;;
    *) menu_toggle "$app" "Preview (10 seconds)" "$work/cycles.out" "$1" ;;
    esac
}
# Or through the schedule, as at night: the configuration is rewritten with a bedtime window around
# now (shown) or hours away (hidden), and the next tick follows it. No menu is involved.
if [ "${CYCLE_BY:-menu}" = schedule ]; then
    config_at "$work/away.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"
    toggle() {  # PATTERN
        local before
        before="$(grep -c -- "$1" "$work/cycles.out")"
        case "$1" in
        *hidden*) cp "$work/away.json" "$work/next.json" ;;
        *) config_at "$work/next.json" "$(date -d '-1 hour' +%H:%M)" "$(date -d '+1 hour' +%H:%M)" ;;
        esac
        mv "$work/next.json" "$work/bedtime.json"
        vd_wait_lines "$work/cycles.out" "$1" $((before + 1)) 5
    }
fi
rss=()
anon=()
toggle '^OVERLAY hidden' || { echo "the overlay did not go"; exit 1; }
sleep 1
if [ "${CYCLE_BY:-menu}" = schedule ]; then
    echo "Show/hide cycles (bedtime coming and going in the configuration file):"
else
    echo "Show/hide cycles (the tray menu's preview, shown and gone by itself):"
fi
start=$SECONDS
for cycle in $(seq "$cycles"); do
    toggle '^OVERLAY screen=1' || { echo "cycle $cycle: the overlay did not come"; exit 1; }
    # Up long enough for the backdrop to be made and painted.
    sleep 0.5
    toggle '^OVERLAY hidden' || { echo "cycle $cycle: the overlay did not go"; exit 1; }
    # Hidden windows are deleted on the next turn of the event loop.
    sleep 0.3
    if [ "$cycle" = 1 ] || [ "$cycle" = "$cycles" ] || ((cycle % 10 == 0)); then
        # Every reading after the same quiet second, so that they compare.
        sleep 1
        rss[cycle]="$(vd_rss_kb "$app")"
        anon[cycle]="$(awk '/^RssAnon/ {print $2}' "/proc/$app/status")"
        printf 'after %3d cycles: RSS %d kB (%s)\n' "$cycle" "${rss[cycle]}" "$(rss_parts "$app")"
    fi
done
echo "$cycles cycles in $((SECONDS - start)) s ($menu_retries menus opened again)"
awk -v a="${rss[1]}" -v b="${rss[cycles]}" -v n="$cycles" 'BEGIN {
    printf "RSS after the first cycle %.1f MB, after cycle %d %.1f MB: %+.1f MB (%+d kB)%s\n",
        a / 1024, n, b / 1024, (b - a) / 1024, b - a, (b > a ? ", higher" : ", not higher") }'
awk -v a="${anon[1]}" -v b="${anon[cycles]}" 'BEGIN {
    printf "anonymous memory (what the program allocates): %+d kB\n", b - a }'
# The same count of cycles from bare Qt: the same windows shown and deleted, no Vesperlock.
kill "$app"
wait "$app" 2>/dev/null
echo "Bare Qt, the same windows shown and deleted $cycles times:"
"$work/overlay-baseline" --cycles "$cycles"
