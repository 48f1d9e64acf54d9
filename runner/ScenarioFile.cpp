#include "runner/ScenarioFile.h"

#include <fstream>
#include <sstream>

namespace runner {
namespace {

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::optional<ScenarioFile> ReadScenarioFile(const std::string& path, ScenarioProgram program, std::ostream& errors) {
  std::ifstream file(path);
  if (!file) {
    errors << path << ": cannot be read\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  ScenarioFile scenario;
  if (const auto error = ParseScenario(text.str(), scenario.steps, program)) {
    errors << path << ":" << error->line << ": " << error->message << "\n";
    return std::nullopt;
  }
  const auto slash = path.find_last_of("/\\");
  scenario.name = Widen(slash == std::string::npos ? path : path.substr(slash + 1));
  scenario.folder = Widen(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
  return scenario;
}

}  // namespace runner
