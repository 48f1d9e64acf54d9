// zeld_pdm_requests: runs a scenario of the gateway's PDM requests against
// the simulated Kestrana client, so that an administrator can try a PDM
// configuration (a fixture) without Corvael.
//
//   zeld_pdm_requests <scenario file>
#include <objbase.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/GatewayRunner.h"
#include "runner/Scenario.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).rfind("--", 0) == 0) {
    std::cerr << "usage: zeld_pdm_requests <scenario file>\n";
    return 2;
  }
  const std::string scenarioPath = argv[1];
  std::ifstream file(scenarioPath);
  if (!file) {
    std::cerr << scenarioPath << ": cannot be read\n";
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<runner::Step> steps;
  if (const auto error = runner::ParseScenario(text.str(), steps, runner::ScenarioProgram::kGateway)) {
    std::cerr << scenarioPath << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }

  // The gateway's requests wait for the client in a single-threaded
  // apartment that keeps dispatching messages, as Corvael's main thread.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "the COM runtime cannot be initialised\n";
    return 2;
  }
  runner::GatewayRunOptions options;
  options.scenarioName = Widen(FileNameOf(scenarioPath));
  options.scenarioFolder = Widen(FolderOf(scenarioPath));
  const int result = runner::RunGatewayScenario(steps, options, std::wcout);
  std::wcout.flush();
  CoUninitialize();
  return result;
}
