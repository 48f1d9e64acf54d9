#!/usr/bin/env bash
# The speed of the key lookups as the document count grows: generates the
# key-lookup scenario of the gateway's requests (a PDM of n documents; for
# each its key by its path, by a path it does not hold and by its link name,
# and a value of the document by its key) at 1,000
# and 10,000 documents, runs each with zeld_pdm_requests and prints the two
# times and their ratio. The goal: a ratio of at most 11, so that a run of
# 10,000 documents measures the add-in and not the simulators (exit 1 when
# the ratio is above it). Run it on a quiet machine: it measures wall time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh build >/dev/null
folder=build/benchmark
mkdir -p "$folder"

generate() {
  local n=$1
  {
    echo "[symbols]"
    echo "USERID = designer"
    for ((i = 1; i <= n; i++)); do
      printf '[document %d]\npath = C:\\Work\\Part%d.crvprt\nFILE_LINKNAME = C:\\W\\P%d\n' $((100000 + i)) "$i" "$i"
    done
  } >"$folder/keys_$n.fixture"
  {
    echo "pdm-client keys_$n.fixture"
    echo "pdm-initialize"
    for ((i = 1; i <= n; i++)); do
      printf 'pdm-request FindKeyByPath C:\\Work\\Part%d.crvprt\n' "$i"
      printf 'pdm-request FindKeyByPath C:\\Work\\Elsewhere%d.crvprt\n' "$i"
      printf 'pdm-request FindKeyByLinkName C:\\W\\P%d\n' "$i"
      printf 'pdm-request GetDocumentName %d\n' $((100000 + i))
    done
  } >"$folder/keys_$n.requests"
}

milliseconds() {
  local start end
  start=$(date +%s%N)
  if ! build/runner/zeld_pdm_requests "$1" >"${1%.requests}.out" 2>&1; then
    echo "$1 did not run: see ${1%.requests}.out" >&2
    return 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

generate 1000
generate 10000
small=$(milliseconds "$folder/keys_1000.requests")
large=$(milliseconds "$folder/keys_10000.requests")
ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')
echo "key lookups: 1,000 documents ${small} ms, 10,000 documents ${large} ms, ratio ${ratio} (goal: at most 11)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 11) }'
