#!/usr/bin/env bash
# Measures how long the overlay takes to come up, from inside the process: from the tick that
# decides to show it ("TRACE show <ns>" on standard error) to the last screen's window painted for
# the first time, covering its screen dimmed ("TRACE covered screen=<i> <ns>"), and to the last
# blurred backdrop painted ("TRACE painted screen=<i> <ns>"), all on the monotonic clock. Only a build
# configured with -DVESPERLOCK_BENCH_TRACE=ON prints these; without TRACE_BINARY the script builds
# one in build-bench. Each of ROUNDS rounds resumes through the tray menu (the tick runs at once),
# then pauses again. Prints every round, then the median and the worst.
# Runs on a private virtual desktop (Xvfb, openbox, tint2) with monitors of 1920x1080 and
# 1280x1024 over a gradient background.
# With --parse it reads trace lines instead and prints, for each complete show, the two latencies
# in ms: covered, then blurred.
#
# usage: bench/overlay-latency.sh [TRACE_BINARY] [ROUNDS]
#        bench/overlay-latency.sh --parse [SCREENS] <TRACE_LINES
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Per show whose every screen has covered and painted: the last "covered" and the last "painted",
# each minus the show, in ms.
latencies() {  # SCREENS < trace lines
    awk -v screens="$1" '
    $1 == "TRACE" && $2 == "show" {
        show = $3; covered = 0; painted = 0; lastCovered = 0; lastPainted = 0
        split("", seenCovered); split("", seenPainted); next
    }
    $1 == "TRACE" && $2 == "covered" && show != "" && !($3 in seenCovered) {
        seenCovered[$3] = 1; covered++
        if ($4 > lastCovered) lastCovered = $4
    }
    $1 == "TRACE" && $2 == "painted" && show != "" && !($3 in seenPainted) {
        seenPainted[$3] = 1; painted++
        if ($4 > lastPainted) lastPainted = $4
    }
    show != "" && covered == screens && painted == screens {
        printf "%.1f %.1f\n", (lastCovered - show) / 1e6, (lastPainted - show) / 1e6; show = ""
    }'
}
if [ "${1:-}" = --parse ]; then
    latencies "${2:-2}"
    exit
fi

if [ -n "${1:-}" ]; then
    binary="$(realpath "$1")"
else
    binary="$repo/build-bench/app/vesperlock"
    # Once, before the script runs again inside its own session bus.
    if [ -z "${VD_SESSION_BUS:-}" ]; then
        { (cd "$repo" && cmake --preset bench-trace) &&
            cmake --build "$repo/build-bench" --target vesperlock --parallel "$(nproc)"; } >&2 ||
            exit 1
    fi
fi
rounds="${2:-20}"
export VD_LAYOUT=large
source "$repo/bench/bench-desktop.sh" "$@"
vd_tray_to_corner
vd_gradient_background "$work/background.png"
screens="$(xrandr --listmonitors | awk 'NR == 1 {print $2}')"

# A bedtime hours away: each round the tray menu's preview brings the overlay, which goes by
# itself ten seconds later (pause and preview are refused while it is up).
config_at "$work/config.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"

toggle() {  # PATTERN
    case "$1" in
    *hidden*) vd_wait_lines "$work/out" "$1" $(($(grep -c -- "$1" "$work/out") + 1)) 15 ;;
    *) menu_toggle "$app" "Preview (10 seconds)" "$work/out" "$1" ;;
    esac
}

: >"$work/out"  # before the program opens it, for the first vd_wait_lines
# Accessibility on, for the menu's item to be found by name: its cost is in the latencies.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 VESPERLOCK_CONFIG="$work/config.json" \
    "$binary" >"$work/out" 2>"$work/trace" &
app=$!
pids+=("$app")
vd_wait_for 10 vd_tray_icon "$app" || { echo "the tray icon did not come"; exit 1; }
sleep 1.5

results=()
for round in $(seq "$rounds"); do
    seen="$(wc -l <"$work/trace")"
    if ! toggle '^OVERLAY screen=1'; then
        echo "round $round: resuming from the tray menu failed"
        exit 1
    fi
    if [ "$round" = 1 ] && ! grep -q '^TRACE show' "$work/trace"; then
        echo "$binary prints no TRACE lines: it needs a build configured with -DVESPERLOCK_BENCH_TRACE=ON"
        exit 1
    fi
    deadline=$((SECONDS + 5))
    until latency="$(tail -n +"$((seen + 1))" "$work/trace" | latencies "$screens" | head -1)" &&
        [ -n "$latency" ]; do
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.05
    done
    if [ -n "$latency" ]; then
        results+=("$latency")
        echo "round $round: all $screens screens covered ${latency% *} ms, blurred ${latency#* } ms after the deciding tick"
    else
        echo "round $round: not every screen painted within 5 s"
    fi
    sleep 0.5
    toggle '^OVERLAY hidden' || { echo "round $round: the preview did not end"; exit 1; }
    # The desktop repaints what the overlay covered, and the machine goes quiet again.
    sleep 1.5
done
[ "${#results[@]}" -gt 0 ] || { echo "no round measured"; exit 1; }
summary() {  # NAME COLUMN
    printf '%s\n' "${results[@]}" | awk -v c="$2" '{print $c}' | sort -n | awk -v name="$1" '
        {v[NR] = $1} END {
        printf "over %d rounds, %s: median %.1f ms, worst %.1f ms (goal: median \xe2\x89\xa4 40 ms)\n",
            NR, name, v[int((NR + 1) / 2)], v[NR] }'
}
summary "every screen covered, dimmed" 1
summary "every blurred backdrop painted" 2
