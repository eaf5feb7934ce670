#!/usr/bin/env bash
# Measures what Vesperlock costs while it waits: the time from start to its tray icon on screen,
# then resident memory, CPU and wakeups per second over a window of SECONDS with the tray up and
# no overlay, next to a bare Qt tray application with one 1-second timer
# (bench/TrayBaseline.cpp), each with its ratio to that baseline; then CPU and wakeups with the
# overlay up. Last, on a desktop of its own with larger monitors, bench/overlay-memory.sh: memory
# with the overlay up and after CYCLES show/hide cycles. OTHER_BINARY, when given (another build
# of Vesperlock), is measured beside them in the same run.
# Runs on a private virtual desktop (Xvfb, openbox, tint2).
#
# usage: [STARTUP_ROUNDS=N] [CYCLES=N] bench/idle-cost.sh [VESPERLOCK_BINARY] [SECONDS] [OTHER_BINARY]
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/app/vesperlock}")"
seconds="${2:-60}"
other="${3:+$(realpath "$3")}"
source "$repo/bench/bench-desktop.sh" "$@"

bench_target tray_baseline "$work/tray-baseline" || exit 1

vd_tray_to_corner

# A bedtime window that does not contain the next hours: the tray is up, the overlay is not.
config_at "$work/idle.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"
config_at "$work/overlay.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"

sample() {  # PID: utime+stime ticks, voluntary and involuntary switches, RSS in kB
    local ticks
    ticks="$(awk '{print $14 + $15}' "/proc/$1/stat")"
    awk -v t="$ticks" '/^voluntary_ctxt_switches/ {v=$2} /^nonvoluntary_ctxt_switches/ {n=$2}
        /^VmRSS/ {r=$2} END {print t, v, n, r}' "/proc/$1/status"
}

# The last resident memory measure() saw of each process, in kB, by process id.
last_rss=()

report() {  # NAME BEFORE AFTER SECONDS
    local hz
    hz="$(getconf CLK_TCK)"
    awk -v name="$1" -v s="$4" -v hz="$hz" -v b="$2" -v a="$3" 'BEGIN {
        split(b, x, " "); split(a, y, " ");
        printf "%-34s RSS %6.1f MB   CPU %6.3f %%   wakeups %5.2f /s (voluntary %d, involuntary %d)\n",
            name, y[4] / 1024, (y[1] - x[1]) / hz / s * 100, (y[2] - x[2]) / s, y[2] - x[2], y[3] - x[3] }'
}

measure() {  # SECONDS PID NAME [PID NAME]...
    local s="$1" i
    shift
    local -a args=("$@") before=()
    local after
    for ((i = 0; i < ${#args[@]}; i += 2)); do before+=("$(sample "${args[$i]}")"); done
    sleep "$s"
    for ((i = 0; i < ${#args[@]}; i += 2)); do
        after="$(sample "${args[$i]}")"
        last_rss[args[i]]="${after##* }"
        report "${args[$((i + 1))]}" "${before[$((i / 2))]}" "$after" "$s"
    done
}

# One start to the tray icon docked and visible, in ms.
start_once() {  # COMMAND...
    local start pid
    start="$(now_ms)"
    VESPERLOCK_CONFIG="$work/idle.json" "$@" >/dev/null 2>&1 &
    pid=$!
    until vd_tray_icon "$pid" >/dev/null; do sleep 0.005; done
    echo $(($(now_ms) - start))
    kill "$pid"
    wait "$pid" 2>/dev/null
}
summary() {  # NAME < times
    sort -n | awk -v name="$1" '{v[NR] = $1} END {
        printf "%-34s start to tray icon: min %d ms, median %d ms, max %d ms (%d starts)\n",
            name, v[1], v[int((NR + 1) / 2)], v[NR], NR}'
}
median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
startup_rounds="${STARTUP_ROUNDS:-10}"
echo "Start-up, $startup_rounds starts each, taken in turns so that a slower moment of the machine"
echo "weighs on every program alike:"
for _ in $(seq "$startup_rounds"); do
    start_once "$binary" >>"$work/start-vesperlock"
    [ -n "$other" ] && start_once "$other" >>"$work/start-other"
    start_once "$work/tray-baseline" "$work/idle.json" >>"$work/start-baseline"
done
summary "vesperlock" <"$work/start-vesperlock"
[ -n "$other" ] && summary "vesperlock (other build)" <"$work/start-other"
summary "bare Qt tray app, 1 s timer" <"$work/start-baseline"
echo "median start to tray icon, vesperlock: $(ratio "$(median "$work/start-vesperlock")" \
    "$(median "$work/start-baseline")" 1.20)"
[ -n "$other" ] && echo "median start to tray icon, other build: $(ratio \
    "$(median "$work/start-other")" "$(median "$work/start-baseline")" 1.20)"

VESPERLOCK_CONFIG="$work/idle.json" "$binary" >/dev/null &
app=$!
pids+=("$app")
"$work/tray-baseline" "$work/idle.json" &
baseline=$!
pids+=("$baseline")
measured=("$app" "vesperlock")
if [ -n "$other" ]; then
    # A configuration file of its own: one running instance per file.
    cp "$work/idle.json" "$work/other-idle.json"
    VESPERLOCK_CONFIG="$work/other-idle.json" "$other" >/dev/null &
    pids+=("$!")
    measured+=("$!" "vesperlock (other build)")
fi
measured+=("$baseline" "bare Qt tray app, 1 s timer")
sleep 5
echo "Idle, tray up, no overlay, over $seconds s:"
measure "$seconds" "${measured[@]}"
echo "idle RSS, vesperlock: $(ratio "${last_rss[app]}" "${last_rss[baseline]}" 1.10)"
[ -n "$other" ] && echo "idle RSS, other build: $(ratio "${last_rss[measured[2]]}" \
    "${last_rss[baseline]}" 1.10)"
for ((i = 0; i < ${#measured[@]}; i += 2)); do
    kill "${measured[$i]}"
    wait "${measured[$i]}" 2>/dev/null
done

VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/overlay.json" "$binary" >"$work/overlay.out" &
app=$!
pids+=("$app")
sleep 5
echo "Overlay up on both monitors (steady caret), over $((seconds / 2)) s:"
measure "$((seconds / 2))" "$app" "vesperlock, overlay up"
# A new minute on the clock repaints it: over 65 s at least one falls inside. The switches of every
# thread count, so that work handed to helper threads shows; each thread is read every second, so
# one that ends within the window (an idle pool thread expires after 30 s) still counts.
declare -A first_seen=() last_seen=()
read_threads() {  # PID BASE: BASE "now" counts a thread from its switches so far, "zero" from none
    local task tid v
    for task in /proc/"$1"/task/*; do
        tid="${task##*/}"
        v="$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)"
        [ -n "$v" ] || continue
        if [ -z "${first_seen[$tid]:-}" ]; then
            if [ "$2" = now ]; then first_seen[$tid]="$v"; else first_seen[$tid]=0; fi
        fi
        last_seen[$tid]="$v"
    done
}
read_threads "$app" now
for second in $(seq 65); do
    sleep 1
    read_threads "$app" zero
done
woke=0
for tid in "${!last_seen[@]}"; do
    woke=$((woke + last_seen[$tid] - first_seen[$tid]))
done
echo "vesperlock, overlay up, 65 s across a new minute, every thread: wakeups $(awk -v w="$woke" \
    'BEGIN {printf "%.2f", w / 65}') /s ($woke), ${#last_seen[@]} threads seen"
kill "$app"
wait "$app" 2>/dev/null

# The larger monitors need a desktop of their own; this one goes first, with everything on it.
pids=()
vd_stop
bash "$repo/bench/overlay-memory.sh" "$binary" "${CYCLES:-100}" ${other:+"$other"}
