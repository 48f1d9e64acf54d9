/*
 * Turns the text of a scenario into steps for one of two programs and stops at the first line it
 * cannot accept. The first word of a line is looked up in a table, and the verb's entry there
 * decides how the rest is read: not at all, as one or two words, as quoted arguments or as free
 * text. Gateway requests are checked as well against the method list that the gateway program runs
 * from. An error carries its line number, and the steps read before it stay in the caller's
 * vector.
 */
#include "runner/Scenario.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "zel/format.h"

namespace runner {
namespace {

// One row of the verb table. `program` has a default, so a row that leaves it out belongs to the
// host program alone.
struct VerbSpec {
  Verb verb;
  // kRest: the rest of the line, which may hold blanks.
  enum class Argument {
    kNone,
    kNumber,
    // One of the button words that IsAnswerWord knows; other words are refused.
    kWord,
    // A single word without blanks, taken as written. It is not checked here whether such a file
    // exists.
    kFile,
    kRest,
    kRequest,
    // Two or more arguments, which may be quoted to keep their blanks.
    kNames,
    kKindAndFile,
    kTwoFiles,
    kOnOff
  } argument;
  // Completes the "expected: " messages, so it shows the whole line, starting with the verb.
  const char* usage;
  // Which program runs the verb: both, or only the one named.
  enum class Program { kBoth, kHost, kGateway } program = Program::kHost;
};

// The table of verbs, built on first use and then shared. A new verb needs its row here, and a new
// kind of argument also needs a branch in ParseScenario. The lookup is exact, so "Load" is unknown
// where "load" is not.
const std::map<std::string, VerbSpec>& Verbs() {
  using A = VerbSpec::Argument;
  using P = VerbSpec::Program;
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
      {"pdm-client",
       {Verb::kPdmClient, A::kFile, "pdm-client <fixture file>, for example: pdm-client pdm.fixture", P::kBoth}},
      {"pdm-initialize", {Verb::kPdmInitialize, A::kNone, "pdm-initialize", P::kBoth}},
      {"pdm-quit", {Verb::kPdmQuit, A::kNone, "pdm-quit", P::kBoth}},
      {"pdm-reconnect", {Verb::kPdmReconnect, A::kNone, "pdm-reconnect", P::kBoth}},
      {"pdm-documents", {Verb::kPdmDocuments, A::kNone, "pdm-documents"}},
      {"pdm-request",
       {Verb::kPdmRequest, A::kRequest,
        "pdm-request <gateway method> <arguments>, for example: pdm-request GetLockUser 1001", P::kGateway}},
      {"stdparts-load", {Verb::kStdPartsLoad, A::kNone, "stdparts-load", P::kGateway}},
      {"hand-over",
       {Verb::kHandOver, A::kNames,
        "hand-over <assembly> <part>..., for example: hand-over Gearbox Housing Drive/Shaft (Shaft in the "
        "sub-assembly Drive) Bolt=C:\\Libraries\\Screws\\M8.qpt (a library part)",
        P::kGateway}},
      {"open", {Verb::kOpen, A::kFile, "open <file>, for example: open C:\\Work\\Bracket.qpt", P::kHost}},
      {"close", {Verb::kClose, A::kFile, "close <file>, for example: close C:\\Work\\Bracket.qpt", P::kHost}},
      {"new",
       {Verb::kNew, A::kKindAndFile,
        "new <part|assembly|drawing|presentation> <file>, for example: new part C:\\Work\\Wheel.qpt", P::kHost}},
      {"place",
       {Verb::kPlace, A::kTwoFiles,
        "place <assembly> <file>, for example: place C:\\Work\\Cart.qam C:\\Work\\Wheel.qpt", P::kHost}},
      {"edit", {Verb::kEdit, A::kFile, "edit <file>, for example: edit C:\\Work\\Bracket.qpt", P::kHost}},
      {"save", {Verb::kSave, A::kFile, "save <file>, for example: save C:\\Work\\Bracket.qpt", P::kHost}},
      {"save-as", {Verb::kSaveAs, A::kFile, "save-as <file>, for example: save-as C:\\Work\\Bracket.qpt", P::kHost}},
      {"save-copy-as",
       {Verb::kSaveCopyAs, A::kFile, "save-copy-as <file>, for example: save-copy-as C:\\Work\\Bracket.qpt", P::kHost}},
      {"dialog",
       {Verb::kDialog, A::kRest,
        "dialog <action>; <action>..., each click <id>, choose <id> <item>, type <id> <text>, esc, enter or close, "
        "for example: dialog choose 1136 DWF Files (*.dwf); click 1",
        P::kHost}},
      {"zelkey", {Verb::kZelkey, A::kFile, "zelkey <file>, for example: zelkey C:\\Work\\Bracket.qpt", P::kHost}},
      {"click", {Verb::kClick, A::kFile, "click <internal name>, for example: click ZELDAbout", P::kHost}},
      {"buttons", {Verb::kButtons, A::kNone, "buttons", P::kHost}},
      {"environment",
       {Verb::kEnvironment, A::kRest,
        "environment <internal name>, for example: environment Dynamic Simulation Env's Internal Name", P::kHost}},
      {"ui", {Verb::kUserInterface, A::kNone, "ui", P::kHost}},
      {"file-open", {Verb::kFileOpen, A::kNone, "file-open", P::kHost}},
      {"place-component",
       {Verb::kPlaceComponentThroughDialog, A::kFile,
        "place-component <assembly>, for example: place-component C:\\Work\\Cart.qam", P::kHost}},
      {"pdm-resolve-references", {Verb::kPdmResolveReferences, A::kOnOff, "pdm-resolve-references <on|off>", P::kHost}},
      {"joinpins",
       {Verb::kJoinpins, A::kNames, "joinpins <file> <name>..., for example: joinpins C:\\Work\\Wheel.qpt Axle Hub",
        P::kHost}},
      {"levels-of-detail",
       {Verb::kLevelsOfDetail, A::kNames,
        "levels-of-detail <assembly file> <name>..., for example: levels-of-detail C:\\Work\\Cart.qam Master Simple",
        P::kHost}},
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

bool IsDocumentKind(const std::string& word) {
  return word == "part" || word == "assembly" || word == "drawing" || word == "presentation";
}

// Accepts the text if the whole of it is a number that fits an int, and leaves `value` untouched
// otherwise. "27" gives 27 and "27a" is refused.
bool ParseWholeNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // Values outside 64 bits come back from strtoll as its limits, which this range test refuses
  // too.
  if (*end != '\0' || parsed < -2147483648LL || parsed > 2147483647LL) return false;
  value = static_cast<int>(parsed);
  return true;
}

// The carriage return counts as blank here, because getline cuts at the line feed and leaves it at
// the end of lines from a Windows text file. A line of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a request's arguments, separated by blanks. An argument in
// double quotes keeps its blanks, and a double quote inside it is written
// twice; "" is an empty argument. A message when the text breaks the rules.
std::optional<std::string> SplitArguments(const std::string& text, std::vector<std::string>& words) {
  // Each pass of the loop below skips the blanks and then reads one argument; reaching the end of
  // the text is the successful way out. For the text "a ""b"" c" d the words are a "b" c and d.
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) return std::nullopt;
    std::string word;
    if (text[i] == '"') {
      bool closed = false;
      // Starts behind the opening quote.
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          word += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          // Two quotes in a row stand for one; the extra step forward keeps the second from being
          // taken as the closing quote.
          word += '"';
          ++i;
        } else {
          closed = true;
          // Moves past the closing quote, so that the test below looks at the character behind it.
          ++i;
          break;
        }
      }
      if (!closed) return "the quoted argument " + word.substr(0, 20) + "... has no closing quote";
      // Refuses text such as "a"b, which could be meant as one argument or as two.
      if (i < text.size() && !IsBlank(text[i])) {
        return "a blank must follow the closing quote of \"" + word + "\"";
      }
    } else {
      for (; i < text.size() && !IsBlank(text[i]); ++i) {
        if (text[i] == '"') {
          // An unquoted word is copied character for character, so i less its length is where it
          // begins. The message quotes up to 20 characters from there.
          return "the argument " + text.substr(i - word.size(), 20) +
                 " has a double quote inside: quote the whole argument and write the quote twice";
        }
        word += text[i];
      }
    }
    // An empty word is stored as well, so "" counts as an argument when the number of arguments is
    // checked.
    words.push_back(word);
  }
}

// The scenario's text is taken as UTF-8, and the steps carry wide strings.
std::wstring Widen(const std::string& text) { return zel::WidenUtf8(text.c_str()); }

// Answers null when the list has no method of exactly this name.
const GatewayMethodSignature* FindGatewayMethod(const std::string& name) {
  for (const GatewayMethodSignature& method : GatewayMethodSignatures()) {
    if (name == method.name) return &method;
  }
  return nullptr;
}

// The method and arguments of a `pdm-request` line (the text after the verb).
std::optional<std::string> ParseRequest(const std::string& rest, Step& step, const char* usage) {
  // The step is filled in after the last check, so a refused line leaves its word and arguments
  // empty.
  std::vector<std::string> words;
  if (auto error = SplitArguments(rest, words)) return *error + "; expected: " + usage;
  if (words.empty()) return std::string("expected: ") + usage;
  const GatewayMethodSignature* method = FindGatewayMethod(words[0]);
  if (method == nullptr) {
    return "unknown gateway method '" + words[0] + "' (see examples/README.md for the methods)";
  }
  // The first word is the method's name and is not counted: the words M, 1 and 2 are two
  // arguments.
  const int given = static_cast<int>(words.size()) - 1;
  // The gateway program passes the arguments on without counting them, so this test is what
  // guarantees their number.
  if (given != method->argumentCount) {
    const std::string usageOfMethod =
        std::string("pdm-request ") + method->name + (method->argumentCount > 0 ? " " : "") + method->usage;
    return std::string(method->name) + " takes " + std::to_string(method->argumentCount) +
           (method->argumentCount == 1 ? " argument, not " : " arguments, not ") + std::to_string(given) +
           "; expected: " + usageOfMethod;
  }
  step.word = Widen(words[0]);
  for (std::size_t i = 1; i < words.size(); ++i) step.arguments.push_back(Widen(words[i]));
  return std::nullopt;
}

// Called for a verb that the current program refuses. Verbs of both programs do not get that far,
// so two answers are enough.
std::string ProgramOfVerb(VerbSpec::Program program) {
  return program == VerbSpec::Program::kHost ? "zeld_runner, which loads the add-in as Corvael does"
                                             : "zeld_pdm_requests, which runs the gateway's methods";
}

}  // namespace

// The signatures come from the list in GatewayMethods.h, where each entry gives the name, the
// count, the usage and, as text, the argument expression. The `printing` entry is left out, since
// it matters just for running the method.
const std::vector<GatewayMethodSignature>& GatewayMethodSignatures() {
  static const std::vector<GatewayMethodSignature> methods = {
#define ZELD_GATEWAY_METHOD(name, count, printing, usage, arguments) {#name, count, usage, #arguments},
#include "runner/GatewayMethods.h"
#undef ZELD_GATEWAY_METHOD
  };
  return methods;
}

// Appends to `steps` and answers no value on success. Every branch for a special kind of argument
// stores its step and goes on to the next line; the kinds with no argument or a single one share
// the checks at the end.
std::optional<ScenarioError> ParseScenario(const std::string& text, std::vector<Step>& steps, ScenarioProgram program) {
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(lines, raw)) {
    // Blank lines and comments are counted too, so the number matches what an editor shows.
    ++lineNumber;
    // A NUL would end the text where the programs read it, and hide the
    // rest of the line; a line this long is no step.
    if (raw.find('\0') != std::string::npos) return ScenarioError{lineNumber, "the line holds a NUL character"};
    if (raw.size() > kLongestLine) {
      return ScenarioError{lineNumber, "the line is longer than " + std::to_string(kLongestLine) + " characters"};
    }
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;

    std::istringstream words(line);
    std::string verbWord, argument, extra;
    // Words that are missing leave their strings empty, and the tests below rely on that. The
    // third word serves as the second file of some verbs and as the sign of a surplus word for
    // others.
    words >> verbWord >> argument >> extra;
    const auto found = Verbs().find(verbWord);
    if (found == Verbs().end()) {
      return ScenarioError{lineNumber, "unknown verb '" + verbWord + "' (see examples/README.md for the verbs)"};
    }
    const VerbSpec& spec = found->second;
    const VerbSpec::Program runsIn =
        program == ScenarioProgram::kHost ? VerbSpec::Program::kHost : VerbSpec::Program::kGateway;
    // In the gateway program "open" is refused, because its row says host, while "pdm-quit" passes
    // in both.
    if (spec.program != VerbSpec::Program::kBoth && spec.program != runsIn) {
      return ScenarioError{lineNumber, "'" + verbWord + "' runs in " + ProgramOfVerb(spec.program)};
    }
    Step step;
    step.line = lineNumber;
    step.verb = spec.verb;
    step.text = Widen(line);
    if (spec.argument == VerbSpec::Argument::kRequest) {
      // The line is trimmed and starts with the verb, so cutting off the verb's length leaves
      // exactly its arguments. They are split again from there because the words read above know
      // nothing of quotes.
      if (auto error = ParseRequest(line.substr(verbWord.size()), step, spec.usage)) {
        return ScenarioError{lineNumber, *error};
      }
      steps.push_back(step);
      continue;
    }
    if (spec.argument == VerbSpec::Argument::kNames) {
      std::vector<std::string> names;
      if (auto error = SplitArguments(line.substr(verbWord.size()), names))
        return ScenarioError{lineNumber, *error + "; expected: " + spec.usage};
      // One name alone is not enough: a hand-over needs the assembly and a part, and the other
      // verbs of this kind a file and a name.
      if (names.size() < 2) return ScenarioError{lineNumber, std::string("expected: ") + spec.usage};
      for (const std::string& name : names) step.arguments.push_back(Widen(name));
      steps.push_back(step);
      continue;
    }
    if (spec.argument == VerbSpec::Argument::kRest) {
      // Blanks inside the text are kept. From "dialog choose 1136 DWF Files (*.dwf); click 1"
      // everything after the verb becomes the step's word.
      const std::string rest = Trim(line.substr(verbWord.size()));
      if (rest.empty()) return ScenarioError{lineNumber, "expected: " + std::string(spec.usage)};
      step.word = Widen(rest);
      steps.push_back(step);
      continue;
    }
    if (spec.argument == VerbSpec::Argument::kKindAndFile) {
      std::string more;
      words >> more;
      // In "new part C:\Work\Wheel.qpt" the kind is `argument` and the file is `extra`. A fourth
      // word is refused, which also catches a path with a blank in it.
      if (!IsDocumentKind(argument) || extra.empty() || !more.empty())
        return ScenarioError{lineNumber, "expected: " + std::string(spec.usage)};
      step.word = Widen(argument);
      step.arguments.push_back(Widen(extra));
      steps.push_back(step);
      continue;
    }
    if (spec.argument == VerbSpec::Argument::kTwoFiles) {
      std::string more;
      words >> more;
      // If there is a third word there is a second one too, so `argument` needs no test of its
      // own.
      if (extra.empty() || !more.empty()) return ScenarioError{lineNumber, "expected: " + std::string(spec.usage)};
      step.word = Widen(argument);
      step.arguments.push_back(Widen(extra));
      steps.push_back(step);
      continue;
    }
    const bool wantsArgument = spec.argument != VerbSpec::Argument::kNone;
    // The two flags are equal in both wrong cases. "command" alone wants an argument and has none
    // (true, true); "load x" wants none and has one (false, false). "command 27" gives true and
    // false and passes.
    if (!extra.empty() || wantsArgument == argument.empty()) {
      return ScenarioError{lineNumber, "expected: " + std::string(spec.usage)};
    }
    // On success this call also stores the number in the step.
    if (spec.argument == VerbSpec::Argument::kNumber && !ParseWholeNumber(argument, step.number)) {
      return ScenarioError{lineNumber, "'" + argument + "' is not a whole number; expected: " + spec.usage};
    }
    if (spec.argument == VerbSpec::Argument::kOnOff) {
      if (argument != "on" && argument != "off") {
        return ScenarioError{lineNumber, "'" + argument + "' is neither on nor off; expected: " + spec.usage};
      }
      step.word = Widen(argument);
    }
    if (spec.argument == VerbSpec::Argument::kWord) {
      if (!IsAnswerWord(argument)) {
        return ScenarioError{lineNumber, "'" + argument + "' is not a button; expected: " + spec.usage};
      }
      // Copying character by character is enough here, as the word has just been matched with one
      // of the plain ASCII answers.
      step.word.assign(argument.begin(), argument.end());
    }
    if (spec.argument == VerbSpec::Argument::kFile) step.word = Widen(argument);
    steps.push_back(step);
  }
  return std::nullopt;
}

}  // namespace runner
