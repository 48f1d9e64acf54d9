#!/usr/bin/env bash
# Builds the add-in, the simulators and the tests, and runs every test: once
# in the normal configuration (warnings are errors) and once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-no-long.sh

scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-sanitize -DZEL_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
