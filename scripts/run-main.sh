#!/usr/bin/env bash
# The main job: builds the add-in and runs a designer's session in the
# simulated Corvael with the simulated Kestrana client (examples/startup.scenario
# unless another scenario is named).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build >/dev/null
scenario=${1:-examples/startup.scenario}
exec build/runner/zeld_runner --addin build/ZELDAddIn_Crv15_x64.DLL "$scenario"
