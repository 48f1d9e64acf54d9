#!/usr/bin/env bash
# The main job: builds the add-in and runs a designer's session in the
# simulated Corvael with the simulated Kestrana client (examples/assembly.scenario
# unless another scenario is named), or a file of the gateway's requests
# (<name>.requests).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build >/dev/null
scenario=${1:-examples/assembly.scenario}
# A file of the gateway's requests runs without Corvael (examples/README.md).
if [[ $scenario == *.requests ]]; then
  exec build/runner/zeld_pdm_requests "$scenario"
fi
exec build/runner/zeld_runner --addin build/ZELDAddIn_Crv15_x64.DLL "$scenario"
