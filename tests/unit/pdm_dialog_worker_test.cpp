// Dialog expressions: evaluated on a worker thread through the worker's own
// proxy while the user-interface thread (the test's) keeps dispatching its
// messages; each with its own request and result, so that a dialog
// expression started from a message handled meanwhile cannot disturb the one
// that waits; and the ways the road can fail.
#include <gtest/gtest.h>

#include <atlbase.h>
#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/ModalPrepWorker.h"
#include "pdm/QRTCallbackHandler.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript_verifier.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;
using sim::pdm::TranscriptVerifier;

constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001
[document 1001]
path = C:\Work\Bracket.crvprt
)";
constexpr wchar_t kOuterDialog[] = L"#(call OpenMissingItemDialog)";
constexpr wchar_t kInnerDialog[] = L"#(call SelectItem \"'Pick one'\")";
constexpr std::chrono::seconds kPatience{10};

// A window of the user-interface thread whose messages run what the test
// gives them.
class TestWindow {
 public:
  TestWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TestWindow::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    m_window =
        CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~TestWindow() {
    DestroyWindow(m_window);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    s_handlers.clear();
  }

  // Each message posted to the window runs the next handler when the
  // window's thread dispatches it.
  void OnMessage(std::function<void()> handler) { s_handlers.push_back(std::move(handler)); }
  HWND Handle() const { return m_window; }

 private:
  static constexpr wchar_t kClassName[] = L"ZeldDialogWorkerTestWindow";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    if (s_handlers.empty()) return 0;
    const std::function<void()> handler = std::move(s_handlers.front());
    s_handlers.pop_front();
    handler();
    return 0;
  }

  static inline std::deque<std::function<void()>> s_handlers;
  HWND m_window = nullptr;
};

HANDLE WINAPI RefuseThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// A worker thread that is already in the multi-threaded apartment, so that
// its own single-threaded apartment cannot start.
struct WorkerStart {
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
};
WorkerStart g_workerStart{};

DWORD WINAPI RunInMultiThreadedApartment(LPVOID) {
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const DWORD exitCode = g_workerStart.routine(g_workerStart.parameter);
  if (SUCCEEDED(entered)) CoUninitialize();
  return exitCode;
}

HANDLE WINAPI ThreadWithoutItsApartment(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE routine,
                                        LPVOID parameter, DWORD flags, LPDWORD id) {
  g_workerStart = {routine, parameter};
  return CreateThread(security, stack, &RunInMultiThreadedApartment, nullptr, flags, id);
}

class DialogWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(pdmtest::StartWithFixture(client_, kFixture, nullptr));
    CComPtr<IQRTCallback> callback;
    ASSERT_EQ(client_.GetCallback(&callback), S_OK);
    ASSERT_EQ(handler_.SetCallback(callback), S_OK);
    connectedReferences_ = client_.CallbackReferencesForTesting().current;
  }
  void TearDown() override {
    if (poster_.joinable()) poster_.join();
    ModalPrepWorker::SetThreadCreatorForTesting(nullptr);
    handler_.ReleaseCallback();
    CAddInCore::DeleteInstance();  // the switch to the PDM client creates it
    CoUninitialize();
  }

  std::wstring RunDialog(const wchar_t* expression) {
    CString result = L"stale";
    handler_.PrepWithModalDialog(result, expression);
    return std::wstring(result);
  }
  // Once the client shows the dialog (holds the request), another thread
  // posts the window a message: it can only be handled while the dialog
  // expression waits. (Posted earlier, the message would already be handled
  // while the connection probe waits for the client.)
  void PostWhenTheDialogOpens() {
    poster_ = std::thread([this] {
      if (client_.Core().WaitForHeldRequest(kPatience)) PostMessageW(window_.Handle(), WM_APP, 0, 0);
    });
  }
  bool DialogIsOpen() { return client_.Core().HeldRequestCount() == 1; }
  std::vector<sim::pdm::TranscriptEntry> Entries() { return client_.Core().Transcript(); }

  pdmtest::LogLines log_;
  sim::pdm::KestranaClient client_;
  QRTCallbackHandler handler_;
  TestWindow window_;
  std::thread poster_;
  ULONG connectedReferences_ = 0;
};

TEST_F(DialogWorkerTest, MessagesAreDispatchedWhileTheDialogWaitsAndTheWorkerCallsThroughItsOwnProxy) {
  client_.Core().HoldRequestsMatching(RequestMatcher::Exactly(RequestKind::kPrep, kOuterDialog));
  bool dispatchedWhileOpen = false;
  window_.OnMessage([&] {
    dispatchedWhileOpen = DialogIsOpen();
    client_.Core().ReleaseHeldRequest(Reply::Text(L"4711"));
  });
  PostWhenTheDialogOpens();

  EXPECT_EQ(RunDialog(kOuterDialog), L"4711");
  EXPECT_TRUE(dispatchedWhileOpen);

  const auto entries = Entries();
  const TranscriptVerifier transcript(entries);
  EXPECT_TRUE(
      transcript.LinesAre({L"Prep \"#ZELKEY\" -> \"1001\"", L"Prep \"#(call OpenMissingItemDialog)\" -> \"4711\""}));
  EXPECT_TRUE(transcript.AllRanOnThread(client_.ThreadId()));
  EXPECT_TRUE(entries[1].held);
  if (sim::pdm::ProxiesTellTheCallerThread()) {
    // The probe comes from this thread; the dialog from another thread
    // through a proxy of its own: a call through this thread's proxy from
    // there would not even reach the client (RPC_E_WRONG_THREAD).
    EXPECT_TRUE(transcript.CameFrom(RequestMatcher::Exactly(RequestKind::kPrep, L"#ZELKEY"), GetCurrentThreadId()));
    EXPECT_NE(entries[1].callerThreadId, 0u);
    EXPECT_NE(entries[1].callerThreadId, GetCurrentThreadId());
    EXPECT_NE(entries[1].callerThreadId, client_.ThreadId());
  }
  EXPECT_EQ(log_.Read(), (Lines{L"CB: PrepWithModalDialog: #(call OpenMissingItemDialog)",
                                L"CB: PrepWithModalDialog result: 4711"}));
  EXPECT_EQ(client_.CallbackReferencesForTesting().current, connectedReferences_);  // the worker's proxy is gone
}

TEST_F(DialogWorkerTest, DialogStartedWhileAnotherWaitsCannotDisturbItsRequestOrResult) {
  client_.Core().HoldRequestsMatching(RequestMatcher::Exactly(RequestKind::kPrep, kOuterDialog));
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, kInnerDialog), Reply::Text(L"inner item"));
  std::wstring inner;
  // While the first dialog waits, a message starts a second dialog
  // expression; while that one runs, the designer closes the first dialog,
  // whose worker so answers before the second one's does.
  window_.OnMessage([&] {
    PostMessageW(window_.Handle(), WM_APP, 0, 0);
    inner = RunDialog(kInnerDialog);
  });
  window_.OnMessage([&] { client_.Core().ReleaseHeldRequest(Reply::Text(L"outer item")); });
  PostWhenTheDialogOpens();

  EXPECT_EQ(RunDialog(kOuterDialog), L"outer item");
  EXPECT_EQ(inner, L"inner item");

  const auto entries = Entries();
  EXPECT_TRUE(TranscriptVerifier(entries).LinesAre(
      {L"Prep \"#ZELKEY\" -> \"1001\"", L"Prep \"#(call OpenMissingItemDialog)\" -> \"outer item\"",
       L"Prep \"#ZELKEY\" -> \"1001\"", L"Prep \"#(call SelectItem \"'Pick one'\")\" -> \"inner item\""}));
  if (sim::pdm::ProxiesTellTheCallerThread()) {
    EXPECT_NE(entries[1].callerThreadId, entries[3].callerThreadId);  // each dialog had its own worker
  }
  EXPECT_EQ(log_.Read(),
            (Lines{L"CB: PrepWithModalDialog: #(call OpenMissingItemDialog)",
                   L"CB: PrepWithModalDialog: #(call SelectItem \"'Pick one'\")",
                   L"CB: PrepWithModalDialog result: inner item", L"CB: PrepWithModalDialog result: outer item"}));
}

TEST_F(DialogWorkerTest, FailedDialogAnswersNothingAndKeepsTheClient) {
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, kOuterDialog),
                                     sim::pdm::kCallRejected);
  EXPECT_EQ(RunDialog(kOuterDialog), L"");
  EXPECT_TRUE(TranscriptVerifier(Entries()).LinesAre(
      {L"Prep \"#ZELKEY\" -> \"1001\"", L"Prep \"#(call OpenMissingItemDialog)\" -> failed 0x80010001"}));
  EXPECT_EQ(log_.Read(),
            (Lines{L"CB: PrepWithModalDialog: #(call OpenMissingItemDialog)", L"CB: PrepWithModalDialog failed"}));
  EXPECT_EQ(client_.CallbackReferencesForTesting().current, connectedReferences_);
}

TEST_F(DialogWorkerTest, ClientThatDoesNotAnswerTheProbeGetsNoDialog) {
  client_.Core().FailEveryRequest(sim::pdm::kServerUnavailable);
  EXPECT_EQ(RunDialog(kOuterDialog), L"");
  EXPECT_TRUE(TranscriptVerifier(Entries()).LinesAre({L"Prep \"#ZELKEY\" -> failed 0x800706BA"}));
  EXPECT_TRUE(log_.Read().empty());
  EXPECT_LT(client_.CallbackReferencesForTesting().current, connectedReferences_);  // dropped
}

TEST_F(DialogWorkerTest, EmptyExpressionSendsNothing) {
  EXPECT_EQ(RunDialog(L""), L"");
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(log_.Read().empty());
}

TEST_F(DialogWorkerTest, WorkerThatCannotBeCreatedIsLoggedAndAnswersNothing) {
  ModalPrepWorker::SetThreadCreatorForTesting(&RefuseThread);
  EXPECT_EQ(RunDialog(kOuterDialog), L"");
  EXPECT_TRUE(TranscriptVerifier(Entries()).LinesAre({L"Prep \"#ZELKEY\" -> \"1001\""}));
  EXPECT_EQ(log_.Read(), (Lines{L"ERROR: PrepWithModalDialog: no worker thread for #(call OpenMissingItemDialog) "
                                L"(hr = 80070008)"}));
  // The reference marshalled for the worker is given back.
  EXPECT_EQ(client_.CallbackReferencesForTesting().current, connectedReferences_);
}

TEST_F(DialogWorkerTest, WorkerWhoseApartmentCannotStartGivesTheMarshalledCallbackBack) {
  ModalPrepWorker::SetThreadCreatorForTesting(&ThreadWithoutItsApartment);
  EXPECT_EQ(RunDialog(kOuterDialog), L"");
  EXPECT_TRUE(TranscriptVerifier(Entries()).LinesAre({L"Prep \"#ZELKEY\" -> \"1001\""}));
  EXPECT_EQ(log_.Read(),
            (Lines{L"CB: PrepWithModalDialog: #(call OpenMissingItemDialog)", L"CB: PrepWithModalDialog failed"}));
  EXPECT_EQ(client_.CallbackReferencesForTesting().current, connectedReferences_);
}

TEST_F(DialogWorkerTest, AQuitRequestTakenWhileTheDialogWaitsIsPostedAgainAfterIt) {
  client_.Core().HoldRequestsMatching(RequestMatcher::Exactly(RequestKind::kPrep, kOuterDialog));
  window_.OnMessage([&] {
    PostQuitMessage(7);
    PostMessageW(window_.Handle(), WM_APP, 0, 0);
  });
  // Handled after the wait took the quit request: the dialog is still open.
  window_.OnMessage([&] { client_.Core().ReleaseHeldRequest(Reply::Text(L"4711")); });
  PostWhenTheDialogOpens();

  EXPECT_EQ(RunDialog(kOuterDialog), L"4711");
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
