#!/usr/bin/env bash
# Runs each GoogleTest program of a build shuffled with three seeds, each
# seed's run beside a second copy of the program in its written order, so
# that an order dependence or a file two copies share fails here:
#   check-test-isolation.sh <build folder> [seed seed seed]
# The seeds are printed; a failing one replays with --gtest_random_seed.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
seeds=("$@")
if [ ${#seeds[@]} -eq 0 ]; then
  seeds=($((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)))
fi
echo "Isolation check: seeds ${seeds[*]}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
for program in platform_tests addin_unit_tests addin_module_tests sim_tests runner_tests; do
  # From the folder where CTest runs them too: what a test writes below its
  # working folder stays in the build.
  tests=$folder/tests
  for seed in "${seeds[@]}"; do
    (cd "$tests" && GTEST_OUTPUT= exec "./$program" --gtest_shuffle --gtest_random_seed="$seed") >"$logs/$program.$seed" 2>&1 &
    shuffled=$!
    (cd "$tests" && GTEST_OUTPUT= exec "./$program") >"$logs/$program.$seed.beside" 2>&1 &
    beside=$!
    if ! wait "$shuffled"; then
      echo "FAILED: $program --gtest_shuffle --gtest_random_seed=$seed"
      grep -E '^\[  FAILED  \]' "$logs/$program.$seed" | sort -u || true
      status=1
    fi
    if ! wait "$beside"; then
      echo "FAILED: $program beside its shuffled copy (seed $seed)"
      grep -E '^\[  FAILED  \]' "$logs/$program.$seed.beside" | sort -u || true
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "Isolation check: every program passed"
exit "$status"
