// A scenario: a designer's session as plain text, one step per line.
//
//   # a comment; blank lines are ignored
//   load                 Corvael loads the add-in library
//   command 27           Corvael runs the add-in's command 27
//
// See examples/README.md for every verb.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

enum class Verb {
  kLoad,
  kRegister,
  kCreateServer,
  kActivate,
  kCommand,
  kAnswer,
  kAutomation,
  kDeactivate,
  kReleaseServer,
  kCanUnload,
  kUnload,
  kUnregister,
  kPdmClient,
  kPdmInitialize,
  kPdmQuit,
  kPdmReconnect,
};

struct Step {
  int line = 0;
  Verb verb = Verb::kLoad;
  std::wstring text;  // the line as written, for the output
  int number = 0;     // command id
  std::wstring word;  // answer button; fixture file of the Kestrana client
};

struct ScenarioError {
  int line = 0;
  std::string message;
};

// Parses the whole text; the first bad line stops parsing with its line
// number and a message that says what the line should look like.
std::optional<ScenarioError> ParseScenario(const std::string& text, std::vector<Step>& steps);

}  // namespace runner
