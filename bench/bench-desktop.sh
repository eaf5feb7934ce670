# Sourced by the whole-process benchmarks once they have set `repo` and `binary`, with the
# script's own arguments: runs the script again inside a private session bus, then brings up the
# virtual desktop of tests/e2e/virtual-desktop.sh (Xvfb, two monitors, openbox, tint2, the
# accessibility bus) and a scratch folder `work`. Processes added to `pids` are stopped at exit.
# Also gives the helpers only the benchmarks use: bench_target, config_at, ratio, now_ms and
# menu_toggle.
#   source "$repo/bench/bench-desktop.sh" "$@"
[ -x "$binary" ] || { echo "no vesperlock binary at $binary" >&2; exit 1; }

# shellcheck source=../tests/e2e/virtual-desktop.sh
source "$repo/tests/e2e/virtual-desktop.sh"
vd_own_session_bus "$0" "$@"
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; vd_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

vd_start --wm || exit 1
# Only a program started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 joins it: the ones menu_toggle
# drives. Every other one is measured as it runs for a user.
vd_accessible_start || exit 1

# Builds one of the benchmarks' own programs in build/ (configured with the "full" preset, which
# has them) and copies it to DESTINATION.
bench_target() {  # TARGET DESTINATION
    { (cd "$repo" && cmake --preset full >/dev/null) &&
        cmake --build "$repo/build" --target "$1" --parallel "$(nproc)" >/dev/null &&
        cp "$repo/build/bench/$1" "$2"; } || { echo "could not build $1" >&2; return 1; }
}

# A configuration with a bedtime window from START to END and no code.
config_at() {  # FILE START END
    cat >"$1" <<JSON
{ "start" : "$2", "end" : "$3", "graceMinutes" : 5, "message" : "Time to sleep",
  "passcodeSHA256" : "" }
JSON
}

ratio() {  # VALUE BASELINE GOAL
    awk -v v="$1" -v b="$2" -v g="$3" 'BEGIN {printf "%.2f\xc3\x97 the baseline, goal \xe2\x89\xa4 %.2f\xc3\x97", v / b, g}'
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Chooses the tray menu item ITEM of PID (started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), then
# waits for one more line in OUT matching PATTERN, which says it took effect; a menu that missed
# the click is closed and opened again, counted in menu_retries.
menu_retries=0
menu_toggle() {  # PID ITEM OUT PATTERN
    local before
    before="$(grep -c -- "$4" "$3")"
    for _ in 1 2 3; do
        if vd_tray_choose "$1" "$2"; then
            vd_wait_lines "$3" "$4" $((before + 1)) 5 && return 0
        fi
        xdotool key Escape
        menu_retries=$((menu_retries + 1))
    done
    return 1
}
