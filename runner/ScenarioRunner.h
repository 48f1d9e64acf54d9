// Runs a parsed scenario in the simulated Corvael and writes, in order, what
// the host calls in the add-in and what the add-in answers, each message box
// the add-in shows, and a summary.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace runner {

struct RunOptions {
  std::wstring addInPath;
  std::wstring scenarioName;    // as the reader should see it
  std::wstring scenarioFolder;  // where the files that a scenario names are, with its separator
};

// Returns the process exit code: 0 when every step ran and nothing escaped
// the add-in, 1 otherwise.
int RunScenario(const std::vector<Step>& steps, const RunOptions& options, std::wostream& out);

}  // namespace runner
