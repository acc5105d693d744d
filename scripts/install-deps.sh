#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Safe to run again:
# it only calls apt-get when a package is missing, and npm only when the
# browser-test packages are missing or the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang-format
  libboost-dev libsqlite3-dev sqlite3
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  nlohmann-json3-dev libssl-dev zlib1g-dev libpugixml-dev
  libpango1.0-dev libcairo2-dev libfontconfig-dev fonts-tlwg-laksaman
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js comes with the machine; Debian's own is a fallback for a bare system.
if ! command -v npm >/dev/null 2>&1; then
  apt-get install -y -qq --no-install-recommends nodejs npm
fi

if [ -f tests/browser/package.json ]; then
  stamp=tests/browser/node_modules/.installed-lock
  if [ ! -f "$stamp" ] || ! cmp -s tests/browser/package-lock.json "$stamp"; then
    (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
    cp tests/browser/package-lock.json "$stamp"
  fi
fi
