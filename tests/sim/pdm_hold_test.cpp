// A request held open, as the client's dialog is: it waits until the test
// releases it, and other requests are answered meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/pdm/transcript.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::InThreadClient;
using testing_support::TextResult;

constexpr auto kPatience = std::chrono::seconds(10);
constexpr wchar_t kSelect[] = L"@(=calldbpproc(\"SelectDocument\", \"'Open' QPT\", \"$(choosenDocument)\"))";

class PdmHoldFixture : public testing::Test {
 protected:
  void SetUp() override {
    client_.Core().EditModel([](PdmModel& model) {
      model.PutDocument(L"1001");
      model.SetCurrentDocument(L"1001");
    });
    client_.Core().HoldRequestsMatching(RequestMatcher::Containing(RequestKind::kPrep, L"calldbpproc"));
  }

  // A request that stays open must not keep the test from ending.
  void TearDown() override {
    client_.Core().ReleaseAllHeldRequests(Reply::Failure(E_ABORT));
    if (dialog_.joinable()) dialog_.join();
  }

  // Sends the dialog expression from another thread, as the add-in's worker does.
  void OpenDialog() {
    dialog_ = std::thread([this] { dialogResult_ = client_.Prep(kSelect); });
  }

  TextResult DialogResult() {
    dialog_.join();
    return dialogResult_;
  }

  InThreadClient client_;
  std::thread dialog_;
  TextResult dialogResult_{E_UNEXPECTED, {}};
};

struct ReleaseCase {
  const char* name;
  std::optional<Reply> release;
  HRESULT hr;
  const wchar_t* text;
  AnsweredBy answeredBy;
};

class PdmHoldTest : public PdmHoldFixture, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(PdmHoldTest, WaitsForTheReleaseWhileOtherRequestsAreAnswered) {
  const ReleaseCase& c = GetParam();
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, kSelect), Reply::Text(L"!"));
  OpenDialog();

  const std::optional<TranscriptEntry> held = client_.Core().WaitForHeldRequest(kPatience);
  ASSERT_TRUE(held);
  EXPECT_EQ(kSelect, held->request.text);
  EXPECT_TRUE(held->held);
  EXPECT_EQ(AnsweredBy::kPending, held->answeredBy);
  EXPECT_EQ(1u, client_.Core().HeldRequestCount());
  EXPECT_EQ(L"1001", client_.Prep(L"#ZELKEY").text);

  ASSERT_TRUE(client_.Core().ReleaseHeldRequest(c.release));
  const TextResult result = DialogResult();
  EXPECT_EQ(c.hr, result.hr);
  EXPECT_EQ(c.text, result.text);

  const std::vector<TranscriptEntry> transcript = client_.Core().Transcript();
  ASSERT_EQ(2u, transcript.size());
  EXPECT_EQ(kSelect, transcript[0].request.text) << "entered when it arrived";
  EXPECT_TRUE(transcript[0].held);
  EXPECT_EQ(c.answeredBy, transcript[0].answeredBy);
  EXPECT_EQ(c.hr, transcript[0].reply.hr);
  EXPECT_EQ(L"#ZELKEY", transcript[1].request.text);
  EXPECT_FALSE(transcript[1].held);
  EXPECT_EQ(0u, client_.Core().HeldRequestCount());
}

INSTANTIATE_TEST_SUITE_P(Releases, PdmHoldTest,
                         testing::Values(ReleaseCase{"WithTheChosenFile", Reply::Text(L"C:\\Work\\Chosen.crvprt"), S_OK,
                                                     L"C:\\Work\\Chosen.crvprt", AnsweredBy::kRelease},
                                         ReleaseCase{"AsScripted", std::nullopt, S_OK, L"!", AnsweredBy::kScript},
                                         ReleaseCase{"WithAFailure", Reply::Failure(kServerUnavailable),
                                                     kServerUnavailable, L"", AnsweredBy::kRelease}),
                         [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(PdmHoldFixture, NothingHeldIsReportedAfterTheBoundedWait) {
  EXPECT_EQ(L"1001", client_.Prep(L"#ZELKEY").text);
  EXPECT_FALSE(client_.Core().WaitForHeldRequest(std::chrono::milliseconds(20)));
  EXPECT_FALSE(client_.Core().ReleaseHeldRequest());
}

TEST_F(PdmHoldFixture, StoppingHoldsNewRequestsNoLongerButKeepsTheHeldOne) {
  OpenDialog();
  ASSERT_TRUE(client_.Core().WaitForHeldRequest(kPatience));
  client_.Core().StopHolding();
  EXPECT_EQ(L"", client_.Prep(kSelect).text) << "answered at once";
  EXPECT_EQ(1u, client_.Core().HeldRequestCount());

  ASSERT_TRUE(client_.Core().ReleaseHeldRequest(Reply::Text(L"C:\\A.crvprt")));
  EXPECT_EQ(L"C:\\A.crvprt", DialogResult().text);
}

}  // namespace
}  // namespace sim::pdm
