// A scenario line is either a step or a clear message with its line number.
#include <gtest/gtest.h>

#include "runner/Scenario.h"

namespace {

using runner::ParseScenario;
using runner::Step;
using runner::Verb;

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
  };
  for (const Case& c : cases) {
    std::vector<Step> steps;
    const auto error = ParseScenario(c.text, steps);
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << c.text << " gave: " << error->message;
  }
}

}  // namespace
