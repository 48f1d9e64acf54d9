#!/usr/bin/env bash
# Configures and builds one configuration: build.sh <folder> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)"
