// zeld_runner: runs a designer's session (a scenario file) in the simulated
// Corvael with the add-in library.
//
//   zeld_runner --addin <path of ZELDAddIn_Crv15_x64.DLL> <scenario file>
#include <objbase.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/Scenario.h"
#include "runner/ScenarioRunner.h"

namespace {

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of the path, with its separator; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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

  std::ifstream file(scenarioPath);
  if (!file) {
    std::cerr << scenarioPath << ": cannot be read\n";
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<runner::Step> steps;
  if (const auto error = runner::ParseScenario(text.str(), steps)) {
    std::cerr << scenarioPath << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }

  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "the COM runtime cannot be initialised\n";
    return 2;
  }
  runner::RunOptions options;
  options.addInPath = Widen(addIn);
  options.scenarioName = Widen(FileNameOf(scenarioPath));
  options.scenarioFolder = Widen(FolderOf(scenarioPath));
  const int result = runner::RunScenario(steps, options, std::wcout);
  std::wcout.flush();
  CoUninitialize();
  return result;
}
