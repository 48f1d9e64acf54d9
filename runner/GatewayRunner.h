// Runs a parsed scenario of the gateway's PDM requests (zeld_pdm_requests):
// the simulated Kestrana client hands its callback to the gateway that this
// program links, and each `pdm-request` step calls one gateway method. Writes
// every step, what reached the client with its answers, the add-in's new log
// lines and the method's result, then a summary.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace runner {

struct GatewayRunOptions {
  std::wstring scenarioName;    // as the reader should see it
  std::wstring scenarioFolder;  // where the files that a scenario names are, with its separator
};

// Returns the process exit code: 0 when every step ran, 1 when an argument
// could not be read or an exception left the gateway.
int RunGatewayScenario(const std::vector<Step>& steps, const GatewayRunOptions& options, std::wostream& out);

}  // namespace runner
