#!/usr/bin/env bash
# Builds the Windows DLL, the simulators and the tests with mingw-w64 and runs
# every test under Wine: run-windows-tests.sh [build folder]. The Wine prefix
# is made fresh in the build folder; CTest registers the DLL with regsvr32
# around the tests of the installed add-in and unregisters it after them.
# Each test program writes its GoogleTest report to <folder>/test-results.
# Tests run one at a time, as they share the prefix's registry. Each program
# gets a server of its own: Wine's service processes hold the program's
# output open until their server ends, so with a persistent server CTest
# would wait for them for ever.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-build-windows}")

start=$SECONDS
scripts/build.sh "$folder" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
built=$SECONDS

export WINEPREFIX=$folder/wine-prefix
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
results=$folder/test-results
rm -rf "$results"
mkdir -p "$results"
# The test programs read the report folder as a Windows path.
GTEST_OUTPUT=xml:$(scripts/wine-run.sh winepath -w "$results/" | tr -d '\r')
export GTEST_OUTPUT

status=0
ctest --test-dir "$folder" --output-on-failure --timeout 600 || status=$?

wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -w  # the prefix is on disk once its server has ended
echo "Windows build: $((built - start)) s; Wine prefix and tests under Wine: $((SECONDS - built)) s"
exit "$status"
