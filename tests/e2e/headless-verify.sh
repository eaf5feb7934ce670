#!/usr/bin/env bash
# Runs Vesperlock's self-verification (--verify) where there is no display: on a private
# two-monitor virtual desktop, with a preview configuration in a temporary file that holds the
# verification code's digest and a grace of one minute. Prints the application's lines and the
# result; exits with the application's status.
#
# usage: headless-verify.sh VESPERLOCK_BINARY   (run it under dbus-run-session)
set -uo pipefail

binary="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/virtual-desktop.sh"

config="$(mktemp --suffix=.json)"
trap 'vd_stop; rm -f "$config"' EXIT
trap 'exit 130' INT TERM

vd_write_verify_config "$config"

vd_start || exit 1
echo "Virtual desktop $DISPLAY: monitors 1280x800 at (0, 0) and 800x600 at (1280, 0); configuration $config"
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$config" "$binary" --verify
status=$?
if [ "$status" = 0 ]; then
    echo "Self-verification passed: the overlay covered both monitors, the code unlocked it and it came back when the grace minute ended."
else
    echo "Self-verification failed (exit status $status)."
fi
exit "$status"
