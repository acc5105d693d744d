#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ suites
# through CTest, then the real-browser scenarios.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ -f tests/browser/package.json ]; then
  (cd tests/browser && npm test)
fi
