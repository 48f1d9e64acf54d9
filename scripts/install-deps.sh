#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the build and the tests
# need and that this machine lacks. Safe to run again.
set -euo pipefail

packages=(g++ cmake make libgtest-dev
  # The Windows build: the mingw-w64 cross compilers (posix thread model),
  # widl, the COM base IDL files that widl imports, googletest's sources to
  # cross-compile, and Wine to run the result.
  g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev googletest wine64
  # The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
  clang libclang-rt-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
