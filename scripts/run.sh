#!/usr/bin/env bash
# Installs what is missing, builds Vesperlock and runs it.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

bash scripts/install-deps.sh --run
# The program alone: the tests and benchmarks are the test command's to build.
cmake --preset run >/dev/null
cmake --build build -j"$(nproc)" --target vesperlock

if [ -x build/app/vesperlock ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the self-verification on a private two-monitor virtual desktop instead; it takes about 64 seconds."
        exec dbus-run-session -- bash tests/e2e/headless-verify.sh build/app/vesperlock
    fi
    exec build/app/vesperlock "$@"
fi
echo "Vesperlock is built, but the application is not there yet: so far only its schedule core exists."
