// zeld_runner: runs a designer's session (a scenario file) in the simulated
// Corvael with the add-in library.
//
//   zeld_runner --addin <path of ZELDAddIn_Crv15_x64.DLL> <scenario file>
#include <objbase.h>

#include <iostream>
#include <string>

#include "runner/ScenarioFile.h"
#include "runner/ScenarioRunner.h"
#include "zel/format.h"

namespace {

int Usage() {
  std::cerr << "usage: zeld_runner --addin <ZELDAddIn_Crv15_x64.DLL> <scenario file>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string addIn;
  std::string scenarioPath;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--addin" && i + 1 < argc) {
      addIn = argv[++i];
    } else if (scenarioPath.empty() && argument.rfind("--", 0) != 0) {
      scenarioPath = argument;
    } else {
      return Usage();
    }
  }
  if (addIn.empty() || scenarioPath.empty()) return Usage();

  const auto scenario = runner::ReadScenarioFile(scenarioPath, runner::ScenarioProgram::kHost, std::cerr);
  if (!scenario) return 2;

  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "the COM runtime cannot be initialised\n";
    return 2;
  }
  runner::RunOptions options;
  options.addInPath = zel::WidenUtf8(addIn.c_str());
  options.scenarioName = scenario->name;
  options.scenarioFolder = scenario->folder;
  const int result = runner::RunScenario(scenario->steps, options, std::wcout);
  std::wcout.flush();
  CoUninitialize();
  return result;
}
