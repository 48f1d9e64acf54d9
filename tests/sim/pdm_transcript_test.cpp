// The transcript of the simulated Kestrana client and the verifier that
// golden tests compare it with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/pdm/transcript.h"
#include "sim/pdm/transcript_verifier.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::InThreadClient;

class PdmTranscriptTest : public testing::Test {
 protected:
  void SetUp() override {
    client_.Core().EditModel([](PdmModel& model) {
      model.SetConfiguration(L"Corvael", L"TransferComponentsMode", L"2");
      model.SetText(L"crvt230", L"Corvael");
    });
  }

  // One request of each kind, a failure and one the client does not know.
  void SendTheRequests() {
    client_.Prep(L"#(INI:Corvael:TransferComponentsMode)");
    client_.Call(L"___Environment", L"DisablePreLock=1");
    client_.Utex(L"CRVT230");
    client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"#ZELKEY"), kServerUnavailable);
    client_.Prep(L"#ZELKEY");
    client_.Prep(L"#(call OpenMissingItemDialog)");
  }

  InThreadClient client_;
};

TEST_F(PdmTranscriptTest, RecordsEveryRequestWithItsAnswerInOrder) {
  SendTheRequests();

  const std::vector<TranscriptEntry> transcript = client_.Core().Transcript();
  ASSERT_EQ(5u, transcript.size());
  const TranscriptEntry& call = transcript[1];
  EXPECT_EQ(RequestKind::kCall, call.request.kind);
  EXPECT_EQ(L"___Environment", call.request.text);
  EXPECT_EQ(L"DisablePreLock=1", call.request.arg1);
  EXPECT_EQ(L"", call.request.arg2);
  EXPECT_EQ(0, call.reply.value);
  EXPECT_EQ(AnsweredBy::kModel, call.answeredBy);
  for (const TranscriptEntry& entry : transcript) {
    EXPECT_EQ(GetCurrentThreadId(), entry.threadId) << "answered on the thread that asked";
    EXPECT_EQ(0u, entry.callerThreadId) << "no proxy between";
  }
  EXPECT_EQ(kServerUnavailable, transcript[3].reply.hr);
  EXPECT_EQ(std::vector<std::wstring>{L"#(call OpenMissingItemDialog)"}, transcript[4].unknownForms);

  EXPECT_TRUE(TranscriptVerifier(transcript)
                  .LinesAre({
                      L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> \"2\"",
                      L"Call \"___Environment\" \"DisablePreLock=1\" \"\" -> 0",
                      L"Utex \"CRVT230\" -> \"Corvael\"",
                      L"Prep \"#ZELKEY\" -> failed 0x800706BA",
                      L"Prep \"#(call OpenMissingItemDialog)\" -> \"\" unknown: #(call OpenMissingItemDialog)",
                  }));
}

TEST_F(PdmTranscriptTest, VerifierNamesWhatDiffers) {
  SendTheRequests();
  const TranscriptVerifier verifier(client_.Core().Transcript());

  EXPECT_TRUE(verifier.ContainsInOrder({L"Utex \"CRVT230\" -> \"Corvael\"", L"Prep \"#ZELKEY\" -> failed 0x800706BA"}));
  const testing::AssertionResult outOfOrder =
      verifier.ContainsInOrder({L"Prep \"#ZELKEY\" -> failed 0x800706BA", L"Utex \"CRVT230\" -> \"Corvael\""});
  EXPECT_FALSE(outOfOrder);
  EXPECT_NE(std::string::npos, std::string(outOfOrder.message()).find("no line \"Utex"));

  EXPECT_FALSE(verifier.LinesAre({L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> \"2\""}));

  const testing::AssertionResult unknown = verifier.NoUnknownForms();
  EXPECT_FALSE(unknown);
  EXPECT_NE(std::string::npos, std::string(unknown.message()).find("OpenMissingItemDialog"));

  EXPECT_TRUE(verifier.AllRanOnThread(GetCurrentThreadId()));
  EXPECT_FALSE(verifier.AllRanOnThread(GetCurrentThreadId() + 1));
  EXPECT_TRUE(verifier.CameFrom(RequestMatcher::AnyOf(RequestKind::kUtex), 0));
  EXPECT_FALSE(verifier.CameFrom(RequestMatcher::AnyOf(RequestKind::kUtex), GetCurrentThreadId()));
  EXPECT_FALSE(verifier.CameFrom(RequestMatcher::Exactly(RequestKind::kPrep, L"never sent"), 0));
}

TEST_F(PdmTranscriptTest, ClearingStartsAfresh) {
  SendTheRequests();
  client_.Core().ClearTranscript();
  client_.Utex(L"crvt230");
  EXPECT_TRUE(TranscriptVerifier(client_.Core().Transcript()).LinesAre({L"Utex \"crvt230\" -> \"Corvael\""}));
}

}  // namespace
}  // namespace sim::pdm
