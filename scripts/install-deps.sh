#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that this machine lacks. Safe
# to run again.
#   install-deps.sh            what the Linux build and its tests need (the
#                              main job needs no more)
#   install-deps.sh --windows  that, the Windows build and Wine to run it,
#                              and clang for the fuzz targets (the test
#                              command)
#   install-deps.sh --bench    that of the Linux build, and Google Benchmark
#                              for the save benchmark (bench/README.md)
set -euo pipefail

packages=(g++ cmake make libgtest-dev)
case "${1:-}" in
  "") ;;
  --windows)
    # The mingw-w64 cross compilers (posix thread model), widl, the COM base
    # IDL files that widl imports, googletest's sources to cross-compile, and
    # Wine to run the result.
    packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev googletest wine64)
    # The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
    packages+=(clang libclang-rt-dev)
    ;;
  --bench)
    packages+=(libbenchmark-dev)
    ;;
  *)
    echo "usage: $0 [--windows | --bench]" >&2
    exit 2
    ;;
esac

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
