#!/usr/bin/env bash
# Measures a second start: from its launch to its exit after handing the request to the running
# instance (which opens its settings window), and the first start's claim of the socket, on a
# private virtual desktop (Xvfb, openbox, tint2). Prints the minimum, median and maximum in ms.
#
# usage: bench/handover-latency.sh [VESPERLOCK_BINARY] [ROUNDS]
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/app/vesperlock}")"
rounds="${2:-20}"
source "$repo/bench/bench-desktop.sh" "$@"
hour=$((10#$(date +%H)))
printf '{"start": "%02d:00", "end": "%02d:00"}\n' $(((hour + 2) % 24)) $(((hour + 3) % 24)) \
    >"$work/config.json"
export VESPERLOCK_CONFIG="$work/config.json" XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
summary() { sort -n | awk '{v[NR] = $1} END {printf "min %d ms, median %d ms, max %d ms (%d rounds)\n", v[1], v[int((NR + 1) / 2)], v[NR], NR}'; }

# The first start, to listening on its socket (includes Qt's start-up).
for round in $(seq "$rounds"); do
    start="$(now_ms)"
    "$binary" >/dev/null 2>&1 &
    pid=$!
    until vd_listening "$XDG_RUNTIME_DIR"; do sleep 0.002; done
    echo $(($(now_ms) - start))
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
done | summary | sed 's/^/first start to listening: /'

"$binary" >/dev/null 2>&1 &
pids+=("$!")
until vd_listening "$XDG_RUNTIME_DIR"; do sleep 0.01; done
for round in $(seq "$rounds"); do
    start="$(now_ms)"
    "$binary" >/dev/null 2>&1
    echo $(($(now_ms) - start))
done | summary | sed 's/^/second start, launch to exit: /'
echo "running instance: $(grep -E '^VmRSS' "/proc/${pids[0]}/status" | tr -s ' \t' ' ')"
