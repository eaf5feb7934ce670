#!/usr/bin/env bash
# Installs what is missing, builds Vesperlock and runs it.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

bash scripts/install-deps.sh
cmake -S . -B build -DVESPERLOCK_SHARED_DIR="$repo/../shared" >/dev/null
cmake --build build -j"$(nproc)"

if [ -x build/app/vesperlock ]; then
    exec build/app/vesperlock "$@"
fi
echo "Vesperlock is built, but the application is not there yet: so far only its schedule core exists."
