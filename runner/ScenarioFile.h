// A scenario file as both programs read it: its steps, and its name and
// folder (the runner prints the name; fixtures are found in the folder).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace runner {

struct ScenarioFile {
  std::vector<Step> steps;
  std::wstring name;
  std::wstring folder;  // with its separator; "" for a bare file name
};

// The parsed file, or nothing after the reason ("<path>:<line>: ...") went
// to errors.
std::optional<ScenarioFile> ReadScenarioFile(const std::string& path, ScenarioProgram program, std::ostream& errors);

}  // namespace runner
