// zeld_pdm_requests: runs a scenario of the gateway's PDM requests against
// the simulated Kestrana client, so that an administrator can try a PDM
// configuration (a fixture) without Corvael.
//
//   zeld_pdm_requests <scenario file>
#include <objbase.h>

#include <iostream>
#include <string>

#include "runner/GatewayRunner.h"
#include "runner/ScenarioFile.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).rfind("--", 0) == 0) {
    std::cerr << "usage: zeld_pdm_requests <scenario file>\n";
    return 2;
  }
  const std::string scenarioPath = argv[1];
  const auto scenario = runner::ReadScenarioFile(scenarioPath, runner::ScenarioProgram::kGateway, std::cerr);
  if (!scenario) return 2;

  // The gateway's requests wait for the client in a single-threaded
  // apartment that keeps dispatching messages, as Corvael's main thread.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "the COM runtime cannot be initialised\n";
    return 2;
  }
  runner::GatewayRunOptions options;
  options.scenarioName = scenario->name;
  options.scenarioFolder = scenario->folder;
  const int result = runner::RunGatewayScenario(scenario->steps, options, std::wcout);
  std::wcout.flush();
  CoUninitialize();
  return result;
}
