// Faults and scripted replies of the simulated Kestrana client: which
// request fails, with which code, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/pdm/transcript.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::InThreadClient;

struct FaultCase {
  const char* name;
  std::function<void(ClientCore&)> arrange;
  // For the requests Prep #ZELKEY, Call ___Environment A=1, Prep #ZELKEY,
  // Utex crvt1, Prep $(A), in this order.
  std::vector<HRESULT> expected;
  const wchar_t* symbolAfterwards;  // what the last Prep answers, when it succeeds
};

class PdmFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(PdmFaultTest, FailsExactlyThePlannedRequests) {
  InThreadClient client;
  client.Core().EditModel([](PdmModel& model) {
    model.PutDocument(L"1001");
    model.SetCurrentDocument(L"1001");
  });
  GetParam().arrange(client.Core());

  std::vector<HRESULT> results;
  results.push_back(client.Prep(L"#ZELKEY").hr);
  const testing_support::CallResult call = client.Call(L"___Environment", L"A=1");
  results.push_back(call.hr);
  if (FAILED(call.hr)) {
    EXPECT_EQ(0, call.value) << "a failed Call leaves the value alone";
  }
  results.push_back(client.Prep(L"#ZELKEY").hr);
  results.push_back(client.Utex(L"crvt1").hr);
  const testing_support::TextResult last = client.Prep(L"$(A)");
  results.push_back(last.hr);

  EXPECT_EQ(GetParam().expected, results);
  if (SUCCEEDED(last.hr)) {
    EXPECT_EQ(GetParam().symbolAfterwards, last.text);
  }
  for (const TranscriptEntry& entry : client.Core().Transcript()) {
    EXPECT_EQ(FAILED(entry.reply.hr), entry.answeredBy == AnsweredBy::kFault) << DescribeEntry(entry);
  }
}

constexpr HRESULT kOk = S_OK;
constexpr HRESULT kGone = kServerUnavailable;
constexpr HRESULT kBusy = kCallRejected;

INSTANTIATE_TEST_SUITE_P(
    Plans, PdmFaultTest,
    testing::Values(
        FaultCase{"None", [](ClientCore&) {}, {kOk, kOk, kOk, kOk, kOk}, L"1"},
        FaultCase{
            "SecondPrep",
            [](ClientCore& core) { core.FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kPrep), kGone, 2); },
            {kOk, kOk, kGone, kOk, kOk},
            L"1"},
        FaultCase{"NextProbe",
                  [](ClientCore& core) {
                    core.FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"#ZELKEY"), kBusy);
                  },
                  {kBusy, kOk, kOk, kOk, kOk},
                  L"1"},
        FaultCase{"NextCallDoesNotRun",
                  [](ClientCore& core) {
                    core.FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kCall, L"___Environment A=1"),
                                             E_FAIL);
                  },
                  {kOk, E_FAIL, kOk, kOk, kOk},
                  L""},
        FaultCase{"SecondContaining",
                  [](ClientCore& core) {
                    core.FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"ZELKEY"), kGone, 2);
                  },
                  {kOk, kOk, kGone, kOk, kOk},
                  L"1"},
        FaultCase{"TwoFaultsCountTheSameRequests",
                  [](ClientCore& core) {
                    core.FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kPrep), kBusy, 1);
                    core.FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kPrep), kGone, 3);
                  },
                  {kBusy, kOk, kOk, kOk, kGone},
                  L""},
        FaultCase{"Utex",
                  [](ClientCore& core) { core.FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kUtex), E_FAIL); },
                  {kOk, kOk, kOk, E_FAIL, kOk},
                  L"1"},
        FaultCase{"EveryRequestAfterTheClientEnded",
                  [](ClientCore& core) { core.FailEveryRequest(kGone); },
                  {kGone, kGone, kGone, kGone, kGone},
                  L""},
        FaultCase{"Cleared",
                  [](ClientCore& core) {
                    core.FailEveryRequest(kGone);
                    core.FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kPrep), kBusy);
                    core.ClearFaults();
                  },
                  {kOk, kOk, kOk, kOk, kOk},
                  L"1"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(PdmFaultTest, AFailedRequestHandsNoTextOut) {
  InThreadClient client;
  client.Core().FailEveryRequest(kServerUnavailable);
  BSTR request = SysAllocString(L"#ZELKEY");
  BSTR result = SysAllocString(L"stale");
  BSTR stale = result;
  EXPECT_EQ(kServerUnavailable, client.Callback()->Prep(request, &result));
  EXPECT_EQ(nullptr, result);
  SysFreeString(stale);
  SysFreeString(request);
}

TEST(PdmScriptTest, RepliesInOrderThenRepeatsTheLast) {
  InThreadClient client;
  client.Core().EditModel([](PdmModel& model) { model.SetConfiguration(L"Corvael", L"Mode", L"model"); });
  const RequestMatcher mode = RequestMatcher::Exactly(RequestKind::kPrep, L"#(INI:Corvael:Mode)");
  client.Core().ScriptReply(mode, Reply::Text(L"1"));
  client.Core().ScriptReply(mode, Reply::Text(L"2"));
  client.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kCall, L"StartNewModal DTY:QPT"), Reply::Value(-100));
  client.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kUtex, L"crvt230"), Reply::Failure(E_FAIL));

  EXPECT_EQ(L"1", client.Prep(L"#(INI:Corvael:Mode)").text);
  EXPECT_EQ(L"2", client.Prep(L"#(INI:Corvael:Mode)").text);
  EXPECT_EQ(L"2", client.Prep(L"#(INI:Corvael:Mode)").text);
  EXPECT_EQ(L"model ", client.Prep(L"#(INI:Corvael:Mode) ").text) << "only the exact text is scripted";
  EXPECT_EQ(-100, client.Call(L"StartNewModal", L"DTY:QPT").value);
  EXPECT_EQ(E_FAIL, client.Utex(L"crvt230").hr);

  client.Core().FailMatchingRequest(mode, kCallRejected);
  EXPECT_EQ(kCallRejected, client.Prep(L"#(INI:Corvael:Mode)").hr) << "a fault comes before a script";

  client.Core().ClearScripts();
  EXPECT_EQ(L"model", client.Prep(L"#(INI:Corvael:Mode)").text);

  const std::vector<TranscriptEntry> transcript = client.Core().Transcript();
  ASSERT_EQ(8u, transcript.size());
  EXPECT_EQ(AnsweredBy::kScript, transcript[0].answeredBy);
  EXPECT_EQ(AnsweredBy::kModel, transcript[3].answeredBy);
  EXPECT_EQ(AnsweredBy::kFault, transcript[6].answeredBy);
  EXPECT_EQ(AnsweredBy::kModel, transcript[7].answeredBy);
}

}  // namespace
}  // namespace sim::pdm
