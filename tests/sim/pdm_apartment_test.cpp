// The simulated Kestrana client in its own thread and apartment: calls from
// other apartments reach it through proxies and run on its thread, an open
// dialog keeps serving the calls that arrive meanwhile, and its references
// come back when the proxies go.
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript_verifier.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::PrepThrough;
using testing_support::TextResult;

constexpr auto kPatience = std::chrono::seconds(10);
constexpr wchar_t kSelect[] = L"@(=calldbpproc(\"SelectDocument\", \"'Open' QPT\", \"$(choosenDocument)\"))";
constexpr wchar_t kConfirm[] = L"@(=calldbpproc(\"ConfirmNewModal\", \"NewModalFileName\", \"$(NewModalFileName)\"))";

// A thread in an apartment of its own that asks the client through its own
// proxy, as the add-in's dialog worker does.
class ApartmentThread {
 public:
  ApartmentThread(KestranaClient& client, std::function<void(IQRTCallback*)> body)
      : thread_([&client, body = std::move(body), this] {
          id_ = GetCurrentThreadId();
          const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          IQRTCallback* callback = nullptr;
          setUp_ = SUCCEEDED(entered) ? client.GetCallback(&callback) : entered;
          if (SUCCEEDED(setUp_)) {
            body(callback);
            callback->Release();
          }
          if (SUCCEEDED(entered)) CoUninitialize();
        }) {}
  ~ApartmentThread() { Join(); }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // After Join.
  DWORD Id() const { return id_; }
  HRESULT SetUp() const { return setUp_; }

 private:
  DWORD id_ = 0;
  HRESULT setUp_ = E_UNEXPECTED;
  std::thread thread_;
};

class PdmApartmentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, client_.StartResult());
    std::wstring error;
    ASSERT_EQ(S_OK, client_.LoadFixture(L"[client]\ncurrent document = 1001\n[document 1001]\n", &error)) << error;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    entered_ = true;
  }

  void TearDown() override {
    // A dialog left open must not keep the client's thread from ending.
    client_.Core().ReleaseAllHeldRequests(Reply::Failure(E_ABORT));
    if (entered_) CoUninitialize();
  }

  KestranaClient client_;
  bool entered_ = false;
};

TEST_F(PdmApartmentTest, CallsFromAnotherApartmentRunOnTheClientThread) {
  IQRTCallback* callback = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&callback));
  IQRTCallback* again = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&again));
  EXPECT_EQ(callback, again) << "one proxy per apartment, as on Windows";
  again->Release();

  EXPECT_EQ(L"1001", PrepThrough(callback, L"#ZELKEY").text);
  callback->Release();

  const std::vector<TranscriptEntry> transcript = client_.Core().Transcript();
  const TranscriptVerifier verifier(transcript);
  EXPECT_NE(GetCurrentThreadId(), client_.ThreadId());
  EXPECT_TRUE(verifier.AllRanOnThread(client_.ThreadId()));
  EXPECT_TRUE(verifier.CameFrom(RequestMatcher::AnyOf(RequestKind::kPrep),
                                ProxiesTellTheCallerThread() ? GetCurrentThreadId() : 0));
}

TEST_F(PdmApartmentTest, EachApartmentCallsThroughItsOwnProxy) {
  IQRTCallback* mine = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&mine));
  HRESULT throughMine = S_OK;
  TextResult throughOwn{E_UNEXPECTED, {}};
  ApartmentThread worker(client_, [&](IQRTCallback* own) {
    EXPECT_NE(mine, own);
    throughMine = PrepThrough(mine, L"#ZELKEY").hr;
    throughOwn = PrepThrough(own, L"#ZELKEY");
  });
  worker.Join();
  mine->Release();

  ASSERT_EQ(S_OK, worker.SetUp());
  EXPECT_EQ(RPC_E_WRONG_THREAD, throughMine) << "a proxy belongs to the apartment that unmarshalled it";
  EXPECT_EQ(L"1001", throughOwn.text);
  const TranscriptVerifier verifier(client_.Core().Transcript());
  EXPECT_TRUE(verifier.LinesAre({L"Prep \"#ZELKEY\" -> \"1001\""}));
  EXPECT_TRUE(
      verifier.CameFrom(RequestMatcher::AnyOf(RequestKind::kPrep), ProxiesTellTheCallerThread() ? worker.Id() : 0));
}

TEST_F(PdmApartmentTest, AnOpenDialogServesTheCallsThatArriveMeanwhileOnTheClientThread) {
  client_.Core().HoldRequestsMatching(RequestMatcher::Containing(RequestKind::kPrep, L"calldbpproc"));
  TextResult outer{E_UNEXPECTED, {}};
  TextResult inner{E_UNEXPECTED, {}};
  ApartmentThread outerWorker(client_, [&](IQRTCallback* callback) { outer = PrepThrough(callback, kSelect); });
  const std::optional<TranscriptEntry> outerHeld = client_.Core().WaitForHeldRequest(kPatience);
  ASSERT_TRUE(outerHeld);
  EXPECT_EQ(kSelect, outerHeld->request.text);

  // While the dialog is open: a plain request, and a second dialog over the first.
  IQRTCallback* callback = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&callback));
  EXPECT_EQ(L"1001", PrepThrough(callback, L"#ZELKEY").text);
  callback->Release();
  ApartmentThread innerWorker(client_, [&](IQRTCallback* own) { inner = PrepThrough(own, kConfirm); });
  const std::optional<TranscriptEntry> innerHeld = client_.Core().WaitForHeldRequest(kPatience, 2);
  ASSERT_TRUE(innerHeld);
  EXPECT_EQ(kConfirm, innerHeld->request.text);

  ASSERT_TRUE(client_.Core().ReleaseHeldRequest(Reply::Text(L"C:\\Work\\New.crvprt")));
  innerWorker.Join();
  EXPECT_EQ(L"C:\\Work\\New.crvprt", inner.text);
  EXPECT_EQ(1u, client_.Core().HeldRequestCount()) << "the first dialog is still open";
  ASSERT_TRUE(client_.Core().ReleaseHeldRequest(Reply::Text(L"C:\\Work\\Chosen.crvprt")));
  outerWorker.Join();
  EXPECT_EQ(S_OK, outer.hr);
  EXPECT_EQ(L"C:\\Work\\Chosen.crvprt", outer.text);

  const TranscriptVerifier verifier(client_.Core().Transcript());
  EXPECT_TRUE(verifier.LinesAre({
      std::wstring(L"Prep \"") + kSelect + L"\" -> \"C:\\Work\\Chosen.crvprt\"",
      L"Prep \"#ZELKEY\" -> \"1001\"",
      std::wstring(L"Prep \"") + kConfirm + L"\" -> \"C:\\Work\\New.crvprt\"",
  }));
  EXPECT_TRUE(verifier.AllRanOnThread(client_.ThreadId()));
  if (ProxiesTellTheCallerThread()) {
    EXPECT_TRUE(verifier.CameFrom(RequestMatcher::Exactly(RequestKind::kPrep, kSelect), outerWorker.Id()));
    EXPECT_TRUE(verifier.CameFrom(RequestMatcher::Exactly(RequestKind::kPrep, kConfirm), innerWorker.Id()));
  }
}

TEST_F(PdmApartmentTest, TheCallbackGetsBackEveryReferenceThatItsProxiesTook) {
  const ReferenceCounts& counts = client_.CallbackReferencesForTesting();
  const ULONG before = counts.current;
  IQRTCallback* callback = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&callback));
  callback->AddRef();
  EXPECT_EQ(L"1001", PrepThrough(callback, L"#ZELKEY").text);
  callback->Release();
  callback->Release();
  EXPECT_EQ(before, counts.current);
  EXPECT_EQ(counts.addRefs, counts.releases) << "balanced but for the client's own first reference";
}

TEST_F(PdmApartmentTest, AfterTheClientEndedItsCallbackFailsAndItsObjectIsGone) {
  client_.Core().HoldRequestsMatching(RequestMatcher::Containing(RequestKind::kPrep, L"calldbpproc"));
  IQRTCallback* callback = nullptr;
  ASSERT_EQ(S_OK, client_.GetCallback(&callback));
  TextResult dialog{S_OK, {}};
  ApartmentThread worker(client_, [&](IQRTCallback* own) { dialog = PrepThrough(own, kSelect); });
  ASSERT_TRUE(client_.Core().WaitForHeldRequest(kPatience));

  client_.Quit();
  worker.Join();
  EXPECT_EQ(kServerUnavailable, dialog.hr) << "the open dialog ended with the program";
  EXPECT_EQ(kServerUnavailable, PrepThrough(callback, L"#ZELKEY").hr);
  callback->Release();
  EXPECT_EQ(0u, client_.CallbackReferencesForTesting().current);
  EXPECT_TRUE(TranscriptVerifier(client_.Core().Transcript())
                  .LinesAre({std::wstring(L"Prep \"") + kSelect + L"\" -> failed 0x800706BA"}));

  IQRTCallback* none = nullptr;
  EXPECT_EQ(kServerUnavailable, client_.GetCallback(&none));
  EXPECT_EQ(nullptr, none);
}

TEST(PdmClientThreadTest, ClientsOneAfterAnotherOutnumberWhatAProcessMayStartApartmentsFor) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  for (int i = 0; i < 100; ++i) {
    KestranaClient client;
    IQRTCallback* callback = nullptr;
    ASSERT_EQ(S_OK, client.GetCallback(&callback)) << "client " << i;
    EXPECT_EQ(L"", PrepThrough(callback, L"#ZELKEY").text);
    callback->Release();
  }
  CoUninitialize();
}

TEST(PdmClientThreadTest, ClientsAtTheSameTimeHaveThreadsOfTheirOwn) {
  KestranaClient first;
  KestranaClient second;
  ASSERT_EQ(S_OK, first.StartResult());
  ASSERT_EQ(S_OK, second.StartResult());
  EXPECT_NE(first.ThreadId(), second.ThreadId());
}

}  // namespace
}  // namespace sim::pdm
