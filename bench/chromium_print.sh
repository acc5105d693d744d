#!/bin/sh
# Prints an HTML file to PDF with headless Chromium, for the print benchmark's
# comparison: chromium_print.sh in.html out.pdf. Exits 3 when no Chromium is
# installed.
set -u
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome) || exit 3
profile=$(mktemp -d)
"$browser" --headless --disable-gpu --no-sandbox --user-data-dir="$profile" \
  --no-pdf-header-footer --print-to-pdf="$2" "file://$1" >/dev/null 2>&1
status=$?
rm -rf "$profile"
exit $status
