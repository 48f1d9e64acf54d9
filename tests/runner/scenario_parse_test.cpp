// A scenario line is either a step or a clear message with its line number.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace {

using runner::ParseScenario;
using runner::ScenarioProgram;
using runner::Step;
using runner::Verb;

std::optional<runner::ScenarioError> ParseRequests(const std::string& text, std::vector<Step>& steps) {
  return ParseScenario(text, steps, ScenarioProgram::kGateway);
}

TEST(ScenarioParse, ReadsStepsAndSkipsCommentsAndBlankLines) {
  std::vector<Step> steps;
  const auto error = ParseScenario("# a session\n\nload\n  command 27  \r\nanswer yes\ncommand -1\n", steps);
  ASSERT_FALSE(error.has_value());
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].verb, Verb::kLoad);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].verb, Verb::kCommand);
  EXPECT_EQ(steps[1].number, 27);
  EXPECT_EQ(steps[1].text, L"command 27");
  EXPECT_EQ(steps[2].word, L"yes");
  EXPECT_EQ(steps[3].number, -1);
}

TEST(ScenarioParse, KestranaClientStepsNameTheirFixture) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("pdm-client road.fixture\npdm-initialize\npdm-quit\npdm-reconnect\n", steps).has_value());
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].verb, Verb::kPdmClient);
  EXPECT_EQ(steps[0].word, L"road.fixture");
  EXPECT_EQ(steps[1].verb, Verb::kPdmInitialize);
  EXPECT_EQ(steps[2].verb, Verb::kPdmQuit);
  EXPECT_EQ(steps[3].verb, Verb::kPdmReconnect);
}

TEST(ScenarioParse, ThePdmsDocumentsArePrintedOnlyByTheRunnerWithoutArguments) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("pdm-documents\n", steps).has_value());
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].verb, Verb::kPdmDocuments);
  EXPECT_TRUE(ParseScenario("pdm-documents 9001\n", steps).has_value());
  EXPECT_TRUE(ParseRequests("pdm-documents\n", steps).has_value());
}

TEST(ScenarioParse, DocumentStepsNameTheirFile) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("open C:\\Work\\A.qam\nzelkey C:\\Work\\A.qam\nclose C:\\Work\\A.qam\n", steps));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].verb, Verb::kOpen);
  EXPECT_EQ(steps[1].verb, Verb::kZelkey);
  EXPECT_EQ(steps[2].verb, Verb::kClose);
  for (const Step& step : steps) EXPECT_EQ(step.word, L"C:\\Work\\A.qam");
}

TEST(ScenarioParse, ANewDocumentNamesItsKindAndItsFile) {
  std::vector<Step> steps;
  ASSERT_FALSE(
      ParseScenario("new assembly C:\\Work\\Cart.qam\nedit C:\\Work\\Cart.qam\nsave C:\\Work\\Cart.qam\n", steps));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].verb, Verb::kNew);
  EXPECT_EQ(steps[0].word, L"assembly");
  EXPECT_EQ(steps[0].arguments, std::vector<std::wstring>{L"C:\\Work\\Cart.qam"});
  EXPECT_EQ(steps[1].verb, Verb::kEdit);
  EXPECT_EQ(steps[2].verb, Verb::kSave);
  EXPECT_EQ(steps[2].word, L"C:\\Work\\Cart.qam");
}

TEST(ScenarioParse, APlacementNamesTheAssemblyThenTheFile) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("place C:\\Work\\Cart.qam C:\\Work\\Wheel.qpt\n", steps));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].verb, Verb::kPlace);
  EXPECT_EQ(steps[0].word, L"C:\\Work\\Cart.qam");
  EXPECT_EQ(steps[0].arguments, std::vector<std::wstring>{L"C:\\Work\\Wheel.qpt"});
}

TEST(ScenarioParse, TheHostsDialogStepsAndTheResolutionSwitchTakeTheirArguments) {
  std::vector<Step> steps;
  ASSERT_FALSE(
      ParseScenario("file-open\nplace-component C:\\Work\\Cart.qam\npdm-resolve-references on\n"
                    "pdm-resolve-references off\njoinpins C:\\Work\\Wheel.qpt Axle Hub\n"
                    "levels-of-detail C:\\Work\\Cart.qam Master Simple\n",
                    steps));
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].verb, Verb::kFileOpen);
  EXPECT_EQ(steps[1].verb, Verb::kPlaceComponentThroughDialog);
  EXPECT_EQ(steps[1].word, L"C:\\Work\\Cart.qam");
  EXPECT_EQ(steps[2].verb, Verb::kPdmResolveReferences);
  EXPECT_EQ(steps[2].word, L"on");
  EXPECT_EQ(steps[3].word, L"off");
  EXPECT_EQ(steps[4].verb, Verb::kJoinpins);
  EXPECT_EQ(steps[4].arguments, (std::vector<std::wstring>{L"C:\\Work\\Wheel.qpt", L"Axle", L"Hub"}));
  EXPECT_EQ(steps[5].verb, Verb::kLevelsOfDetail);
  EXPECT_EQ(steps[5].arguments, (std::vector<std::wstring>{L"C:\\Work\\Cart.qam", L"Master", L"Simple"}));
}

TEST(ScenarioParse, ButtonStepsNameTheButtonsDefinition) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("buttons\nclick ZELDAbout\n", steps));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].verb, Verb::kButtons);
  EXPECT_EQ(steps[1].verb, Verb::kClick);
  EXPECT_EQ(steps[1].word, L"ZELDAbout");
}

TEST(ScenarioParse, AnEnvironmentIsNamedByTheRestOfItsLine) {
  std::vector<Step> steps;
  ASSERT_FALSE(ParseScenario("environment Dynamic Simulation Env's Internal Name  \nui\n", steps));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].verb, Verb::kEnvironment);
  EXPECT_EQ(steps[0].word, L"Dynamic Simulation Env's Internal Name");
  EXPECT_EQ(steps[1].verb, Verb::kUserInterface);
  const auto error = ParseScenario("environment\n", steps);
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("expected: environment <internal name>"), std::string::npos);
}

TEST(ScenarioParse, BadLinesNameTheirLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    int line;
    const char* messagePart;
  };
  const Case cases[] = {
      {"load\nfly away\n", 2, "unknown verb 'fly'"},
      {"command\n", 1, "expected: command <id>"},
      {"command twelve\n", 1, "'twelve' is not a whole number"},
      {"command 12abc\n", 1, "is not a whole number"},
      {"command 99999999999\n", 1, "is not a whole number"},
      {"command 1 2\n", 1, "expected: command <id>"},
      {"load now\n", 1, "expected: load"},
      {"answer maybe\n", 1, "'maybe' is not a button"},
      {"pdm-client\n", 1, "expected: pdm-client <fixture file>"},
      {"pdm-initialize now\n", 1, "expected: pdm-initialize"},
      {"pdm-reconnect now\n", 1, "expected: pdm-reconnect"},
      {"zelkey\n", 1, "expected: zelkey <file>"},
      {"new part\n", 1, "expected: new <part|assembly|drawing|presentation> <file>"},
      {"new bracket C:\\Work\\A.qpt\n", 1, "expected: new <part|assembly|drawing|presentation> <file>"},
      {"new part C:\\My Work\\A.qpt\n", 1, "expected: new <part|assembly|drawing|presentation> <file>"},
      {"save\n", 1, "expected: save <file>"},
      {"place C:\\Work\\Cart.qam\n", 1, "expected: place <assembly> <file>"},
      {"place C:\\Work\\Cart.qam C:\\Work\\A.qpt C:\\Work\\B.qpt\n", 1, "expected: place <assembly> <file>"},
      {"edit\n", 1, "expected: edit <file>"},
      {"click\n", 1, "expected: click <internal name>"},
      {"buttons ZELDAbout\n", 1, "expected: buttons"},
      {"open C:\\My Work\\A.qpt\n", 1, "expected: open <file>"},
      {"file-open C:\\Work\\A.qpt\n", 1, "expected: file-open"},
      {"place-component\n", 1, "expected: place-component <assembly>"},
      {"pdm-resolve-references\n", 1, "expected: pdm-resolve-references <on|off>"},
      {"pdm-resolve-references yes\n", 1, "'yes' is neither on nor off"},
      {"joinpins C:\\Work\\Wheel.qpt\n", 1, "expected: joinpins <file> <name>..."},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps;
    const auto error = ParseScenario(c.text, steps);
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << c.text << " gave: " << error->message;
  }
}

TEST(ScenarioParse, GatewayRequestsSplitTheirArgumentsAsWritten) {
  struct Case {
    const char* line;
    std::wstring method;
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {"pdm-request GetLockUser 1001", L"GetLockUser", {L"1001"}},
      {"pdm-request   ChangeField\t1001  DESCRIPTION   x  ", L"ChangeField", {L"1001", L"DESCRIPTION", L"x"}},
      {"pdm-request FindKeyByPath \"C:\\Work\\Big  Bracket.crvprt\"",
       L"FindKeyByPath",
       {L"C:\\Work\\Big  Bracket.crvprt"}},
      {"pdm-request ChangeField 1001 DESCRIPTION \"the \"\"big\"\" one\"",
       L"ChangeField",
       {L"1001", L"DESCRIPTION", L"the \"big\" one"}},
      {"pdm-request ChangeField 1001 DESCRIPTION \"\"", L"ChangeField", {L"1001", L"DESCRIPTION", L""}},
      {"pdm-request ChangeField 1001 DESCRIPTION \"\"\"\"", L"ChangeField", {L"1001", L"DESCRIPTION", L"\""}},
      {"pdm-request ChangeField 1001 DESCRIPTION Jo's#1", L"ChangeField", {L"1001", L"DESCRIPTION", L"Jo's#1"}},
      {"pdm-request ChangeField 1001 DESCRIPTION \"M\xC3\xBCller\"",
       L"ChangeField",
       {L"1001", L"DESCRIPTION", L"M\u00FCller"}},
      {"pdm-request IsJobServer", L"IsJobServer", {}},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps;
    const auto error = ParseRequests(std::string("pdm-client a.fixture\n") + c.line + "\n", steps);
    ASSERT_FALSE(error.has_value()) << c.line << " gave: " << error->message;
    ASSERT_EQ(steps.size(), 2u) << c.line;
    EXPECT_EQ(steps[1].verb, Verb::kPdmRequest) << c.line;
    EXPECT_EQ(steps[1].line, 2) << c.line;
    EXPECT_EQ(steps[1].word, c.method) << c.line;
    EXPECT_EQ(steps[1].arguments, c.arguments) << c.line;
  }
}

TEST(ScenarioParse, BadGatewayRequestsNameTheirLineAndTheMistake) {
  struct Case {
    const char* text;
    int line;
    const char* messagePart;
  };
  const Case cases[] = {
      {"pdm-request\n", 1, "expected: pdm-request <gateway method> <arguments>"},
      {"pdm-initialize\npdm-request LockDocumnet 1001\n", 2, "unknown gateway method 'LockDocumnet'"},
      {"pdm-request getlockuser 1001\n", 1, "unknown gateway method 'getlockuser'"},
      {"pdm-request GetLockUser\n", 1, "GetLockUser takes 1 argument, not 0; expected: pdm-request GetLockUser <key>"},
      {"pdm-request GetLockUser 1001 1002\n", 1, "GetLockUser takes 1 argument, not 2"},
      {"pdm-request IsJobServer now\n", 1, "IsJobServer takes 0 arguments, not 1; expected: pdm-request IsJobServer"},
      {"pdm-request ChangeField 1001 \"DESCRIPTION x\n", 1, "has no closing quote"},
      {"pdm-request ChangeField 1001 \"DESC\"RIPTION x\n", 1, "a blank must follow the closing quote"},
      {"pdm-request ChangeField 1001 DE\"SC x\n", 1, "has a double quote inside"},
      {"pdm-request ChangeField 1001 \"a b\"\n", 1, "ChangeField takes 3 arguments, not 2"},
  };
  for (const Case& c : cases) {
    std::vector<Step> steps;
    const auto error = ParseRequests(c.text, steps);
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << c.text << " gave: " << error->message;
  }
}

// The runner loads the library and cannot reach the gateway's methods;
// zeld_pdm_requests links the gateway and has no Corvael.
TEST(ScenarioParse, EachProgramRefusesTheOthersVerbs) {
  std::vector<Step> steps;
  auto error = ParseScenario("load\npdm-request GetLockUser 1001\n", steps);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, 2);
  EXPECT_NE(error->message.find("runs in zeld_pdm_requests"), std::string::npos) << error->message;

  steps.clear();
  error = ParseRequests("pdm-client a.fixture\npdm-initialize\ncommand 4\n", steps);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, 3);
  EXPECT_NE(error->message.find("runs in zeld_runner"), std::string::npos) << error->message;

  steps.clear();
  EXPECT_FALSE(ParseRequests("pdm-client a.fixture\npdm-initialize\npdm-quit\npdm-reconnect\n", steps).has_value());
  EXPECT_EQ(steps.size(), 4u);
}

// A row whose usage names other parameters than it counts would mislead
// every message about it; one whose call reads an argument past its count
// would read past the step's arguments.
TEST(ScenarioParse, EachGatewayMethodIsListedOnceAndUsesEachArgumentItCounts) {
  std::set<std::string> names;
  for (const runner::GatewayMethodSignature& method : runner::GatewayMethodSignatures()) {
    EXPECT_TRUE(names.insert(method.name).second) << method.name << " is listed twice";
    const std::string usage = method.usage;
    int parameters = 0;
    for (char c : usage) parameters += c == '<' ? 1 : 0;
    EXPECT_EQ(parameters, method.argumentCount) << method.name << " " << usage;
    const std::string call = method.call;
    std::set<int> used;
    for (std::size_t at = call.find("a["); at != std::string::npos; at = call.find("a[", at + 2)) {
      used.insert(std::stoi(call.substr(at + 2)));
    }
    std::set<int> counted;
    for (int i = 0; i < method.argumentCount; ++i) counted.insert(i);
    EXPECT_EQ(used, counted) << method.name << " " << call;
  }
  EXPECT_TRUE(names.count("GetLockUser") && names.count("LockDocument") && names.count("ChangeField"));
}

}  // namespace
