#!/usr/bin/env bash
# Takes the pictures in docs/ from the code as it is: builds it, runs the end-to-end tests that
# photograph the overlay, the settings window with some days' own times and a notice on their
# virtual desktops, and copies those screenshots into docs/ once the tests have passed.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

bash scripts/install-deps.sh
cmake --preset full >/dev/null
cmake --build build -j"$(nproc)" --target vesperlock
ctest --test-dir build -R '^e2e\.(x11|notices|weekly)$' --output-on-failure
artefacts=build/tests/e2e/artefacts
cp "$artefacts/overlay.png" "$artefacts/settings-days.png" "$artefacts/notice.png" docs/
echo "docs/overlay.png, docs/settings-days.png and docs/notice.png taken from $(git rev-parse --short HEAD)"
