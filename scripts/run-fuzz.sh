#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, ASan and UBSan) in
# build-fuzz/ and runs each of them: run-fuzz.sh [seconds per target]
# (default 600). Each starts from its seed corpus fuzz/corpus/<name>/; what
# it finds new goes to build-fuzz/fuzz/found/<name>/, a crash's input to
# build-fuzz/fuzz/<name>-crash-*. A finding's input joins the seed corpus
# together with its fix. CI runs the same targets for a fixed number of
# executions through CTest (scripts/run-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DZEL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

status=0
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  mkdir -p "build-fuzz/fuzz/found/$name"
  echo "== $name: $seconds s"
  "$target" -max_total_time="$seconds" -artifact_prefix="build-fuzz/fuzz/$name-" \
    "build-fuzz/fuzz/found/$name" "fuzz/corpus/$name" || status=1
done
exit "$status"
