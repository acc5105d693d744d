#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds, and runs every
# test: the C++ suites through CTest, then the real-browser scenarios; then
# the same again under the sanitizers (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ -f tests/browser/package.json ]; then
  (cd tests/browser && npm test)
fi
scripts/sanitize.sh
