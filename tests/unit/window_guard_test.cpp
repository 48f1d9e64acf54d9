// The host windows kept from the designer while a PDM dialog runs, and the
// host's silent operation around a registration, against the simulated
// Corvael's real windows and Application.
#include "components/CorvaelSilentOperation.h"
#include "components/ModalWindowGuard.h"
#include <chrono>
#include <thread>

#include "registration_support.h"

namespace {

using namespace registrationtest;

// Gives each test two windows to watch: the simulated host's main window and a popup owned by it.
// Disabling an owner does not disable the popups it owns, so each window's enabled state shows
// separately what the guard did to it.
class WindowGuardTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kToolClass;
    RegisterClassW(&windowClass);
    tool_ = CreateWindowExW(0, kToolClass, L"Tool", WS_POPUP, 0, 0, 10, 10, main(), nullptr, windowClass.hInstance,
                            nullptr);
    ASSERT_NE(tool_, nullptr);
  }
  void TearDown() override {
    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists, and before the base teardown, because its owner belongs to the host.
    DestroyWindow(tool_);
    UnregisterClassW(kToolClass, GetModuleHandleW(nullptr));
    RegistrationTest::TearDown();
  }
  HWND main() { return host_.App().MainWindow(); }

  static constexpr wchar_t kToolClass[] = L"ZeldWindowGuardTestTool";
  HWND tool_ = nullptr;
};

TEST_F(WindowGuardTest, WithTheMainWindowActiveOnlyItIsDisabledAndItIsNotReactivated) {
  SetActiveWindow(main());
  {
    CModalWindowGuard guard;
    EXPECT_FALSE(IsWindowEnabled(main()));
    EXPECT_TRUE(IsWindowEnabled(tool_));
    EXPECT_EQ(guard.m_hOtherWindow, nullptr);
    // Moves the activation during the scope. Had the guard remembered the main window as the one
    // to reactivate, the last check would find it active instead of the tool window.
    SetActiveWindow(tool_);
  }
  EXPECT_TRUE(IsWindowEnabled(main()));
  EXPECT_EQ(GetActiveWindow(), tool_);
}

TEST_F(WindowGuardTest, AnActiveToolWindowIsDisabledTooAndMadeActiveAgain) {
  SetActiveWindow(tool_);
  {
    CModalWindowGuard guard(&host_.App());
    EXPECT_FALSE(IsWindowEnabled(main()));
    EXPECT_FALSE(IsWindowEnabled(tool_));
    // Asks for the activation to leave the tool window, so that the last check depends on the
    // guard handing it back.
    SetActiveWindow(main());
  }
  EXPECT_TRUE(IsWindowEnabled(main()));
  EXPECT_TRUE(IsWindowEnabled(tool_));
  EXPECT_EQ(GetActiveWindow(), tool_);
}

TEST_F(WindowGuardTest, AnEarlyEndGivesTheWindowsBackOnce) {
  SetActiveWindow(tool_);
  {
    CModalWindowGuard guard;
    // Ends the guard while its scope is still open; the destructor then has nothing left to give
    // back.
    guard.End();
    EXPECT_TRUE(IsWindowEnabled(main()));
    EXPECT_TRUE(IsWindowEnabled(tool_));
    // Disabled by someone else after the end: the scope's end leaves it so.
    EnableWindow(tool_, FALSE);
  }
  EXPECT_FALSE(IsWindowEnabled(tool_));
  EnableWindow(tool_, TRUE);
}

TEST_F(WindowGuardTest, WithoutAMainWindowHandleNothingIsDisabled) {
  SetActiveWindow(tool_);
  // Just one call fails, and the guard's constructor uses it up. The tool window is active here,
  // yet it stays enabled too: without a main window handle the guard leaves both alone.
  host_.App().FailNextCalls(sim::host::ids::kMainWindow, 1, E_FAIL);
  {
    CModalWindowGuard guard;
    EXPECT_EQ(guard.m_hMainWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main()));
    EXPECT_TRUE(IsWindowEnabled(tool_));
  }
  EXPECT_TRUE(IsWindowEnabled(tool_));
}

TEST_F(WindowGuardTest, TheSilentOperationIsOnForTheScopeAndRestoredAfterIt) {
  struct Case {
    const char* name;
    bool before;
    // When the old value cannot be read it counts as off, so a host that was silent before ends up
    // not silent.
    bool unreadable;
    bool after;
  };
  const Case cases[] = {
      {"off before", false, false, false},
      {"on before", true, false, true},
      {"unreadable: restored as off", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.App().SetProperty(sim::host::ids::kSilentOperation, sim::host::Variant::Bool(c.before));
    // Armed after the starting value is set, so that the one failure is left for the guard's own
    // read of the property.
    if (c.unreadable) host_.App().FailNextCalls(sim::host::ids::kSilentOperation, 1, E_FAIL);
    {
      CCorvaelSilentOperation silent(&host_.App());
      EXPECT_TRUE(host_.App().IsSilent());
    }
    EXPECT_EQ(host_.App().IsSilent(), c.after);
  }
  // A null application is accepted, and the real one's reference count stays as it was.
  const ULONG references = host_.App().RefCountForTesting();
  { CCorvaelSilentOperation nothing(nullptr); }
  EXPECT_EQ(host_.App().RefCountForTesting(), references);
}

// Every PDM dialog of registration runs with the windows disabled, and they
// come back also when the designer cancels.
TEST_F(WindowGuardTest, TheNewDocumentDialogRunsWithTheHostWindowsDisabled) {
  SetActiveWindow(tool_);
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"!"); });
  bool disabledDuringTheDialog = false;
  client_.Core().HoldRequestsMatching(
      sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kPrep, L"ConfirmNewModal"));
  // Registration blocks this thread while the dialog's request is held, so a second thread has to
  // look at the windows and then release the request. If no request is held within ten seconds,
  // the flag stays false and the test fails.
  std::thread releaser([&] {
    if (!client_.Core().WaitForHeldRequest(std::chrono::seconds(10))) return;
    disabledDuringTheDialog = !IsWindowEnabled(main()) && !IsWindowEnabled(tool_);
    client_.Core().ReleaseHeldRequest();
  });
  CString fileName;
  EXPECT_EQ(theComponentManager.RegisterDocument(New(DocumentType::kPart), nullptr, 0, fileName), 0);
  // Joined before the flag is read, since the flag is a plain bool written by the other thread.
  releaser.join();
  EXPECT_TRUE(disabledDuringTheDialog);
  EXPECT_TRUE(IsWindowEnabled(tool_));
  EXPECT_EQ(GetActiveWindow(), tool_);
}

}  // namespace
