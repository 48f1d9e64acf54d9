#!/usr/bin/env bash
# The add-in's and the platform's interfaces never use a plain `long`: on
# LP64 it is 64 bits where the Windows LONG is 32. Use LONG, ULONG, DWORD,
# LONGLONG or the fixed-width types instead.
set -euo pipefail
cd "$(dirname "$0")/.."

dirs=(core pdm components lifecycle transfer ui resources platform sim)
hits=$(grep -rnwE --include='*.h' --include='*.hpp' 'long' "${dirs[@]}" 2>/dev/null \
  | grep -vE '^[^:]+:[0-9]+:\s*(//|/\*|\*)' | grep -vE '//.*\blong\b' || true)
if [ -n "$hits" ]; then
  echo "A plain 'long' stands in an interface:"
  echo "$hits"
  exit 1
fi
echo "check-no-long: no plain long in the interfaces"
