#!/usr/bin/env bash
# Runs one Windows program under Wine: wine-run.sh <program.exe> [args...]
# CTest's emulator for the Windows build. Unless WINEPREFIX is set, the
# prefix is "wine-prefix" in the build tree that holds the program, made
# fresh on first use: no Mono or Gecko installer (closed network), no
# Wine debug output, and the null graphics driver, so that windows need no
# display.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 <program.exe> [args...]" >&2
  exit 2
fi

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "$0: Wine is not installed (scripts/install-deps.sh --windows installs it)" >&2
  exit 2
fi

wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver

build_tree_of() {
  local dir
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] && echo "$dir"
}

if [ -z "${WINEPREFIX:-}" ]; then
  tree=$(build_tree_of "$1") || {
    echo "$0: $1 is not in a CMake build tree; set WINEPREFIX" >&2
    exit 2
  }
  export WINEPREFIX=$tree/wine-prefix
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Programs that CTest starts in parallel share the prefix; the first makes it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.zel-ready" ]; then
    "$wine" wineboot -i >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # The desktop process that wineboot started has no graphics driver; the
    # next program starts it again with the null driver.
    "$wineserver" -k || true
    touch "$WINEPREFIX/.zel-ready"
  fi
) 9>"$WINEPREFIX.lock"

exec "$wine" "$@"
