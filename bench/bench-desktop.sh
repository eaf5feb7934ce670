# Sourced by the whole-process benchmarks once they have set `repo` and `binary`, with the
# script's own arguments: runs the script again inside a private session bus, then brings up the
# virtual desktop (Xvfb, two monitors, openbox, tint2) and a scratch folder `work`. Processes
# added to `pids` are stopped at exit. Also gives the helpers the benchmarks share: bench_target,
# gradient_background, config_at, wait_lines and menu_toggle.
#   source "$repo/bench/bench-desktop.sh" "$@"
[ -x "$binary" ] || { echo "no vesperlock binary at $binary" >&2; exit 1; }

if [ -z "${VESPERLOCK_BENCH_BUS:-}" ]; then
    export VESPERLOCK_BENCH_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=../tests/e2e/virtual-desktop.sh
source "$repo/tests/e2e/virtual-desktop.sh"
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; vd_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

vd_start --wm || exit 1

# Builds one of the benchmarks' own programs in build/ (configured with the "full" preset, which
# has them) and copies it to DESTINATION.
bench_target() {  # TARGET DESTINATION
    { (cd "$repo" && cmake --preset full >/dev/null) &&
        cmake --build "$repo/build" --target "$1" --parallel "$(nproc)" >/dev/null &&
        cp "$repo/build/bench/$1" "$2"; } || { echo "could not build $1" >&2; return 1; }
}

# The blur works on what the screens show; a gradient over the whole root, in the background,
# is closer to a desktop than black.
gradient_background() {
    convert -size "$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" \
        gradient:'#2b5876'-'#4e4376' "$work/background.png"
    display -window root "$work/background.png" || true
}

# A configuration with a bedtime window from START to END and no code.
config_at() {  # FILE START END
    cat >"$1" <<JSON
{ "start" : "$2", "end" : "$3", "graceMinutes" : 5, "message" : "Time to sleep",
  "passcodeSHA256" : "" }
JSON
}

# Waits until FILE has more than COUNT lines matching PATTERN.
wait_lines() {  # FILE PATTERN COUNT SECONDS
    local deadline=$((SECONDS + $4))
    until [ "$(grep -c -- "$2" "$1")" -gt "$3" ]; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.02
    done
}

# Chooses the first item of the tray menu of PID (its icon ICON), then waits for a line in OUT
# matching PATTERN that says it took effect; a menu that missed the keys is closed and opened
# again, counted in menu_retries.
menu_retries=0
menu_toggle() {  # PID ICON OUT PATTERN
    local before
    before="$(grep -c -- "$4" "$3")"
    for _ in 1 2 3; do
        if vd_popup_tray_menu "$1" "$2"; then
            xdotool key Down Return
            wait_lines "$3" "$4" "$before" 5 && return 0
        fi
        xdotool key Escape
        menu_retries=$((menu_retries + 1))
    done
    return 1
}
