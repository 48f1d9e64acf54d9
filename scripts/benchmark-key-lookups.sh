#!/usr/bin/env bash
# The speed of the key lookups as the document count grows, at 1,000 and
# 10,000 documents, in two runs:
# - the gateway's requests (zeld_pdm_requests): a PDM of n documents; for
#   each its key by its path, by a path it does not hold and by its link
#   name, and a value of the document by its key;
# - the designer's session (zeld_runner): Corvael opens the n documents, the
#   Kestrana client asks the add-in for each one's ZELKEY, Corvael closes
#   them, so that the simulated Corvael's documents are found by name among
#   thousands.
# It prints each run's two times and their ratio. The goal: a ratio of at
# most 11, so that a run of 10,000 documents measures the add-in and not the
# simulators (exit 1 when a ratio is above it). Run it on a quiet machine:
# it measures wall time.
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
  {
    echo "[symbols]"
    echo "USERID = designer"
    for ((i = 1; i <= n; i++)); do
      printf '[document %d]\npath = C:\\Work\\Part%d.qpt\nFILE_LINKNAME = C:\\WORK\\PART%d.QPT\n' $((100000 + i)) "$i" "$i"
    done
  } >"$folder/host_keys_$n.fixture"
  {
    echo "pdm-client host_keys_$n.fixture"
    printf 'load\nregister\ncreate-server\nactivate\npdm-initialize\n'
    for ((i = 1; i <= n; i++)); do
      printf 'open C:\\Work\\Part%d.qpt\nzelkey C:\\Work\\Part%d.qpt\n' "$i" "$i"
    done
    for ((i = 1; i <= n; i++)); do
      printf 'close C:\\Work\\Part%d.qpt\n' "$i"
    done
    printf 'deactivate\nrelease-server\ncan-unload\nunload\nunregister\n'
  } >"$folder/host_keys_$n.scenario"
}

# The wall time of one run in milliseconds: milliseconds <input> <program...>
milliseconds() {
  local input=$1 start end
  shift
  start=$(date +%s%N)
  if ! "$@" "$input" >"${input%.*}.out" 2>&1; then
    echo "$input did not run: see ${input%.*}.out" >&2
    return 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# Prints one run's line; false when its ratio is above the goal.
report() {
  local what=$1 small=$2 large=$3 ratio
  ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')
  echo "$what: 1,000 documents ${small} ms, 10,000 documents ${large} ms, ratio ${ratio} (goal: at most 11)"
  awk -v r="$ratio" 'BEGIN { exit !(r <= 11) }'
}

generate 1000
generate 10000
requests=(build/runner/zeld_pdm_requests)
session=(build/runner/zeld_runner --addin build/ZELDAddIn_Crv15_x64.DLL)
small=$(milliseconds "$folder/keys_1000.requests" "${requests[@]}")
large=$(milliseconds "$folder/keys_10000.requests" "${requests[@]}")
hostSmall=$(milliseconds "$folder/host_keys_1000.scenario" "${session[@]}")
hostLarge=$(milliseconds "$folder/host_keys_10000.scenario" "${session[@]}")
status=0
report "key lookups" "$small" "$large" || status=1
report "key lookups of open documents" "$hostSmall" "$hostLarge" || status=1
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
