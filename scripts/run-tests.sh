#!/usr/bin/env bash
# Builds the add-in, the simulators and the tests, and runs every test (a
# test binary that hangs fails after its time-out): once
# in the normal configuration (warnings are errors), once with
# AddressSanitizer and UndefinedBehaviorSanitizer (with the fault sweep of
# every PDM protocol), the fuzz targets for a fixed number of executions,
# and once as the Windows DLL under Wine (run-windows-tests.sh); then checks that both builds passed
# the same tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows
scripts/check-no-long.sh

# Each test program also runs shuffled (its <name>_shuffled test), with this
# seed on both Linux builds; a failure replays with GTEST_RANDOM_SEED=<seed>.
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
echo "Shuffled test runs: GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED"

start=$SECONDS
scripts/build.sh build
rm -rf build/test-results
GTEST_OUTPUT=xml:$PWD/build/test-results/ ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)"
# Three more seeds, each run beside a second copy of the program.
scripts/check-test-isolation.sh build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-sanitize -DZEL_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j"$(nproc)"

# The fuzz targets, each for a fixed number of executions from its seed
# corpus (scripts/run-fuzz.sh runs them long).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DZEL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure --timeout 600 -j"$(nproc)"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# The comparison runs after failures too: it names each test that passed on
# one build only.
status=0
scripts/run-windows-tests.sh build-windows || status=$?
cmake -DLINUX_RESULTS=build/test-results -DWINDOWS_RESULTS=build-windows/test-results \
  -P cmake/CompareTestResults.cmake || status=1
echo "All builds and tests: $((SECONDS - start)) s"
exit "$status"
