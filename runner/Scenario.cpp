#include "runner/Scenario.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace runner {
namespace {

struct VerbSpec {
  Verb verb;
  enum class Argument { kNone, kNumber, kWord, kFile } argument;
  const char* usage;
};

const std::map<std::string, VerbSpec>& Verbs() {
  using A = VerbSpec::Argument;
  static const std::map<std::string, VerbSpec> verbs = {
      {"load", {Verb::kLoad, A::kNone, "load"}},
      {"register", {Verb::kRegister, A::kNone, "register"}},
      {"create-server", {Verb::kCreateServer, A::kNone, "create-server"}},
      {"activate", {Verb::kActivate, A::kNone, "activate"}},
      {"command", {Verb::kCommand, A::kNumber, "command <id>, for example: command 27"}},
      {"answer", {Verb::kAnswer, A::kWord, "answer <ok|cancel|yes|no|abort|retry|ignore>"}},
      {"automation", {Verb::kAutomation, A::kNone, "automation"}},
      {"deactivate", {Verb::kDeactivate, A::kNone, "deactivate"}},
      {"release-server", {Verb::kReleaseServer, A::kNone, "release-server"}},
      {"can-unload", {Verb::kCanUnload, A::kNone, "can-unload"}},
      {"unload", {Verb::kUnload, A::kNone, "unload"}},
      {"unregister", {Verb::kUnregister, A::kNone, "unregister"}},
      {"pdm-client", {Verb::kPdmClient, A::kFile, "pdm-client <fixture file>, for example: pdm-client pdm.fixture"}},
      {"pdm-initialize", {Verb::kPdmInitialize, A::kNone, "pdm-initialize"}},
      {"pdm-quit", {Verb::kPdmQuit, A::kNone, "pdm-quit"}},
      {"pdm-reconnect", {Verb::kPdmReconnect, A::kNone, "pdm-reconnect"}},
  };
  return verbs;
}

bool IsAnswerWord(const std::string& word) {
  static const char* const kWords[] = {"ok", "cancel", "yes", "no", "abort", "retry", "ignore"};
  for (const char* w : kWords) {
    if (word == w) return true;
  }
  return false;
}

bool ParseWholeNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < -2147483648LL || parsed > 2147483647LL) return false;
  value = static_cast<int>(parsed);
  return true;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<ScenarioError> ParseScenario(const std::string& text, std::vector<Step>& steps) {
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(lines, raw)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;

    std::istringstream words(line);
    std::string verbWord, argument, extra;
    words >> verbWord >> argument >> extra;
    const auto found = Verbs().find(verbWord);
    if (found == Verbs().end()) {
      return ScenarioError{lineNumber, "unknown verb '" + verbWord + "' (see examples/README.md for the verbs)"};
    }
    const VerbSpec& spec = found->second;
    Step step;
    step.line = lineNumber;
    step.verb = spec.verb;
    step.text.assign(line.begin(), line.end());
    const bool wantsArgument = spec.argument != VerbSpec::Argument::kNone;
    if (!extra.empty() || wantsArgument == argument.empty()) {
      return ScenarioError{lineNumber, "expected: " + std::string(spec.usage)};
    }
    if (spec.argument == VerbSpec::Argument::kNumber && !ParseWholeNumber(argument, step.number)) {
      return ScenarioError{lineNumber, "'" + argument + "' is not a whole number; expected: " + spec.usage};
    }
    if (spec.argument == VerbSpec::Argument::kWord) {
      if (!IsAnswerWord(argument)) {
        return ScenarioError{lineNumber, "'" + argument + "' is not a button; expected: " + spec.usage};
      }
      step.word.assign(argument.begin(), argument.end());
    }
    if (spec.argument == VerbSpec::Argument::kFile) step.word.assign(argument.begin(), argument.end());
    steps.push_back(step);
  }
  return std::nullopt;
}

}  // namespace runner
