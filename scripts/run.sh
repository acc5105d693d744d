#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application on the embedded
# demo database at http://localhost:8077/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/app/quendar-salary
