#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs the whole suite there: the C++ suites through CTest, then the
# real-browser scenarios against the sanitized server programs. Any report
# fails the run; the only one suppressed is fontconfig's configuration kept
# for the life of the process (scripts/sanitize-leaks.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  -DQUENDAR_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"

# fontconfig is built without frame pointers: only the slow unwinder gives the
# whole allocation stack that the suppression matches.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
if [ -f tests/browser/package.json ]; then
  (cd tests/browser && QUENDAR_BUILD_DIR="$root/build-asan" npm test)
fi
echo "Sanitizer run: no reports"
