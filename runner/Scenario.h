// A scenario: a designer's session as plain text, one step per line.
//
//   # a comment; blank lines are ignored
//   load                 Corvael loads the add-in library
//   command 27           Corvael runs the add-in's command 27
//   pdm-request GetLockUser 1001
//                        the gateway's method with its arguments (only in
//                        zeld_pdm_requests, which links the gateway)
//   stdparts-load        the standard-parts libraries are loaded (also only
//                        in zeld_pdm_requests)
//   hand-over <names>    a new assembly of new parts handed over to the PDM
//                        (also only in zeld_pdm_requests)
//
// See examples/README.md for every verb.
#pragma once

#include <cstddef>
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
  kPdmDocuments,
  kPdmRequest,
  kStdPartsLoad,
  kHandOver,
  kOpen,
  kClose,
  kNew,
  kPlace,
  kEdit,
  kSave,
  kSaveAs,
  kSaveCopyAs,
  kDialog,
  kZelkey,
  kClick,
  kButtons,
  kEnvironment,
  kUserInterface,
  kFileOpen,
  kPlaceComponentThroughDialog,
  kPdmResolveReferences,
  kJoinpins,
  kLevelsOfDetail,
};

// The program that runs the scenario: the runner, which loads the add-in as
// Corvael does, or zeld_pdm_requests, which links the add-in's gateway and
// never loads the library. Each takes the PDM client's verbs; the host's
// verbs and `pdm-request` belong to one of them.
enum class ScenarioProgram { kHost, kGateway };

struct Step {
  int line = 0;
  Verb verb = Verb::kLoad;
  std::wstring text;  // the line as written, for the output
  int number = 0;     // command id
  // answer button; fixture file of the Kestrana client; gateway method;
  // document path; internal name of a button or an environment; the kind
  // of a new document (its file in `arguments`); the assembly a file is
  // placed in (the file in `arguments`)
  std::wstring word;
  std::vector<std::wstring> arguments;  // of the gateway method; the documents of a hand-over
};

// One row of the gateway methods' table (runner/GatewayMethods.h) as the
// parser sees it.
struct GatewayMethodSignature {
  const char* name;
  int argumentCount;
  const char* usage;
  const char* call;  // the arguments of the call as the row writes them
};
const std::vector<GatewayMethodSignature>& GatewayMethodSignatures();

struct ScenarioError {
  int line = 0;
  std::string message;
};

// The longest line a scenario may have, in bytes of UTF-8.
inline constexpr std::size_t kLongestLine = 8192;

// Parses the whole text; the first bad line stops parsing with its line
// number and a message that says what the line should look like (also for
// a line holding a NUL or longer than kLongestLine).
std::optional<ScenarioError> ParseScenario(const std::string& text, std::vector<Step>& steps,
                                           ScenarioProgram program = ScenarioProgram::kHost);

}  // namespace runner
