// The automation objects against the simulated Corvael and a Kestrana
// callback on the test's thread: the argument and environment checks of
// every method, the command numbers of ExecuteCommand, the start-up that
// Initialize runs once, the callback hand-over and the PDM facade's requests.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm/automation/ZELDAutomation.h"
#include "pdm/automation/ZELDKestrana.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "ui/base/CmdBase.h"

namespace {

using sim::host::Corvael;

// The success code (severity 0) that the fake command of an id answers, so
// that a result names the command that ran.
HRESULT CommandCode(int id) { return MAKE_HRESULT(0, 0x77, id); }

// Fake command that has no effect but its answer. Id 6 answers 0x00770006, and even id 0 answers
// 0x00770000, which differs from S_OK, so a method that ran command 0 can't be mistaken for one
// that did nothing.
class AnsweringCommand : public CCmdBase {
 public:
  explicit AnsweringCommand(int id) : m_id(id) {}
  HRESULT Execute() override { return CommandCode(m_id); }

 private:
  int m_id;
};

// The automation objects are globals, so these helpers hand out plain pointers without a
// reference. Calling through the interface pointer takes the same path as a COM client.
IZELDAutomation* Automation() { return &theAutomationObject; }
IZELDKestrana* Kestrana() { return &theKestranaObject; }

// Shared set-up of the tests. The constructor makes a server but does not activate it, so a test
// that never calls Start runs the automation objects without a server. Start and Stop may be
// paired several times within one test, as the table-driven tests do for each case.
class AutomationTest : public ::testing::Test {
 protected:
  AutomationTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    sim::host::InstallMessageBoxScript(m_boxes);
    CComObject<CZELDAddInServer>* server = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&server);
    // CreateInstance hands back an object with a reference count of zero. This assignment takes
    // the first reference, and the release in the destructor gives it back.
    m_server = server;
    // The log, once a start-up opens it, goes where every test's log goes.
    std::filesystem::create_directories(pdmtest::Workspace());
    // Joining with an empty path appends the trailing separator, so the answer is the workspace
    // directory in the form of a prefix.
    m_pdm.answers[L"Prep $(WSPATH:|+)"].text = (pdmtest::Workspace() / "").wstring();
  }
  ~AutomationTest() override {
    Stop();
    // Released by hand because members are destroyed after the destructor's body. Left to the
    // CComPtr, the release would come after CoUninitialize.
    m_server.Release();
    CAddInCore::DeleteInstance();
    // These flags are globals and outlive the fixture. Without the reset, a test that sets one
    // would change the starting state of the next test in the same process.
    g_bOpenDocFromQRT = 0;
    g_bResolveThroughPDM = 0;
    g_bSwitchedToPDMWithQuestion = 0;
    sim::host::RemoveMessageBoxScript();
    CoUninitialize();
  }

  // The server active with every command installed; connected to the
  // callback unless told otherwise.
  void Start(bool connected = true) {
    ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
    // Each slot takes ownership of its fake. The loop follows Activate, so what a test later runs
    // through a slot is the fake, whatever the slot held before.
    for (int id = 0; id < CZELDAddInServer::kCommandCount; ++id)
      m_server->CommandSlot(id).reset(new AnsweringCommand(id));
    if (connected) {
      ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
    }
  }
  // Deactivation deletes the commands, the core object and the callback.
  void Stop() {
    // Stop must work without a preceding Start, as in the cases without a server, and a second
    // time from the destructor after a test has already stopped. With no core object or no server
    // in it there is nothing to deactivate.
    if (CAddInCore::m_pInstance != nullptr && CAddInCore::m_pInstance->GetServer() != nullptr) {
      EXPECT_EQ(m_server->Deactivate(), S_OK);
    }
    // Outside the condition because a callback can be held without an active server: Initialize
    // accepts one in that state too.
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
  }

  sim::host::MessageBoxScript m_boxes;
  Corvael m_host;
  CComPtr<CComObject<CZELDAddInServer>> m_server;
  pdmtest::FakeCallback m_pdm;
};

// Where a case runs: no server at all, or an active and connected server
// with the host in an environment (nullptr: the one Corvael starts in,
// "": none at all).
struct Stage {
  bool active;
  const wchar_t* environment = nullptr;
};
constexpr Stage kNoServer{false};
constexpr Stage kActive{true};
Stage In(const wchar_t* environment) { return Stage{true, environment}; }

// Each row gets its own Start and Stop, so a row doesn't inherit a server or callback from the one
// before. The rows for bad arguments run with an active server: a missing server also answers
// E_POINTER, and the cause of a failure would otherwise be ambiguous.
TEST_F(AutomationTest, MethodsCheckArgumentsServerAndEnvironment) {
  struct Case {
    const char* name;
    Stage stage;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  const CComBSTR empty(L"");
  const CComBSTR assembly(L"C:\\Work\\Frame.qam");
  LONG level = 0;
  // The expected code tells which check answered or which command ran. SendBOM in a drawing gives
  // CommandCode(12), 0x0077000C, while in a part it gives E_NOTIMPL because no command belongs to
  // that environment. The rows in lower and upper case pin that environment names are compared
  // without regard to case.
  const Case cases[] = {
      {"Initialize without callback", kActive, [] { return Automation()->Initialize(nullptr); }, E_INVALIDARG},
      {"SetQRTCallback without callback", kActive, [] { return Automation()->SetQRTCallback(nullptr); }, E_INVALIDARG},
      {"Joinpins placement of an empty name", kActive, [&] { return Automation()->PlaceComponentUsingJoinpins(empty); },
       E_INVALIDARG},
      {"Joinpins placement of no name", kActive, [] { return Automation()->PlaceComponentUsingJoinpins(nullptr); },
       E_INVALIDARG},
      {"Kestrana without out pointer", kActive, [] { return Automation()->get_Kestrana(nullptr); }, E_POINTER},
      {"SelectLOD without out pointer", kActive, [&] { return Automation()->SelectLOD(assembly, nullptr); }, E_POINTER},
      {"SetLogLevel without out pointer", kActive, [] { return Automation()->SetLogLevel(1, nullptr); }, E_POINTER},

      {"SendProperties without server", kNoServer, [] { return Automation()->SendProperties(); }, E_POINTER},
      {"SyncStructure without server", kNoServer, [] { return Automation()->SyncStructure(); }, E_POINTER},
      {"SyncLocks without server", kNoServer, [] { return Automation()->SyncLocks(); }, E_POINTER},
      {"SwitchToKestrana without server", kNoServer, [] { return Automation()->SwitchToKestrana(); }, E_POINTER},
      {"SendBOM without server", kNoServer, [] { return Automation()->SendBOM(); }, E_POINTER},
      {"ExportBOM without server", kNoServer, [] { return Automation()->ExportBOM(); }, E_POINTER},
      {"TransferComponents without server", kNoServer, [] { return Automation()->TransferComponents(); }, E_POINTER},
      {"UpdateProperties without host", kNoServer, [] { return Automation()->UpdateProperties(VARIANT_TRUE); }, E_FAIL},
      {"UpdateProperties without active document", kActive,
       [] { return Automation()->UpdateProperties(VARIANT_FALSE); }, E_POINTER},
      {"SetNonEditMode without active document", kActive, [] { return Automation()->SetNonEditMode(VARIANT_TRUE); },
       S_OK},

      {"SendProperties", kActive, [] { return Automation()->SendProperties(); }, CommandCode(6)},
      {"SyncStructure", kActive, [] { return Automation()->SyncStructure(); }, CommandCode(7)},
      {"SyncLocks", kActive, [] { return Automation()->SyncLocks(); }, CommandCode(17)},
      {"SwitchToKestrana", kActive, [] { return Automation()->SwitchToKestrana(); }, CommandCode(0)},

      {"SendBOM in a drawing", In(L"DLxDrawingEnvironment"), [] { return Automation()->SendBOM(); }, CommandCode(12)},
      {"SendBOM in a drawing, lower case", In(L"dlxdrawingenvironment"), [] { return Automation()->SendBOM(); },
       CommandCode(12)},
      {"SendBOM in an assembly", In(L"AMxAssemblyEnvironment"), [] { return Automation()->SendBOM(); },
       CommandCode(12)},
      {"SendBOM in a part", In(L"PMxPartEnvironment"), [] { return Automation()->SendBOM(); }, E_NOTIMPL},
      {"SendBOM in a weldment", In(L"AMxWeldmentEnvironment"), [] { return Automation()->SendBOM(); }, E_NOTIMPL},
      {"SendBOM in no environment", In(L""), [] { return Automation()->SendBOM(); }, E_NOTIMPL},
      {"ExportBOM in a drawing", In(L"DLxDrawingEnvironment"), [] { return Automation()->ExportBOM(); },
       CommandCode(14)},
      {"ExportBOM in an assembly", In(L"AMxAssemblyEnvironment"), [] { return Automation()->ExportBOM(); }, E_NOTIMPL},
      {"TransferComponents in a weldment", In(L"AMxWeldmentEnvironment"),
       [] { return Automation()->TransferComponents(); }, CommandCode(9)},
      {"TransferComponents in an assembly, upper case", In(L"AMXASSEMBLYENVIRONMENT"),
       [] { return Automation()->TransferComponents(); }, CommandCode(9)},
      {"TransferComponents in a drawing", In(L"DLxDrawingEnvironment"),
       [] { return Automation()->TransferComponents(); }, E_NOTIMPL},
      {"TransferComponents in the main frame", kActive, [] { return Automation()->TransferComponents(); }, E_NOTIMPL},

      {"SetLogLevel above the highest", kActive, [&] { return Automation()->SetLogLevel(16, &level); }, E_FAIL},
      {"SetLogLevel below zero", kActive, [&] { return Automation()->SetLogLevel(-1, &level); }, E_FAIL},
      {"SetLogLevel", kActive, [&] { return Automation()->SetLogLevel(15, &level); }, S_OK},
  };
  // The environment is set after Start and before the call, since the methods read it from the
  // host at the time of the call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stage.active) Start();
    if (c.stage.environment != nullptr) m_host.App().SetActiveEnvironment(c.stage.environment);
    EXPECT_EQ(c.call(), c.expected);
    Stop();
  }
  // Checked once after the loop, so it covers the whole table: refusals reach the caller as a
  // result code and never as a message box.
  EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(AutomationTest, JoinpinsPlacementIsRefusedWhileTheSettingsDoNotUseJoinpins) {
  CSettings* settings = CSettings::GetInstance();
  // The settings are a shared instance, so the test saves both values and puts them back. The
  // check in between is an EXPECT and not an ASSERT, because an ASSERT would leave the test on
  // failure and skip the restore.
  const UINT showDialog = settings->m_bShowJoinpinsDialog;
  const UINT useJoinpins = settings->m_bUseJoinpins;
  settings->m_bShowJoinpinsDialog = 0;
  settings->m_bUseJoinpins = 0;
  const CComBSTR part(L"C:\\Work\\Pin.qpt");
  EXPECT_EQ(Automation()->PlaceComponentUsingJoinpins(part), E_FAIL);
  settings->m_bShowJoinpinsDialog = showDialog;
  settings->m_bUseJoinpins = useJoinpins;
}

// Two failures with different outcomes. If the environment object can't be fetched, the host's
// error is passed on unchanged. If the object is there but its name can't be read, the name counts
// as unknown and the answer is E_NOTIMPL.
TEST_F(AutomationTest, EnvironmentThatCannotBeReadStopsBeforeTheCommand) {
  Start();
  m_host.App().FailNextCalls(sim::host::ids::kActiveEnvironment, 1, E_ACCESSDENIED);
  EXPECT_EQ(Automation()->SendBOM(), E_ACCESSDENIED);
  m_host.App().SetActiveEnvironment(L"DLxDrawingEnvironment");
  m_host.App().ActiveEnvironment()->FailNextCalls(sim::host::ids::kEnvironmentInternalName, 1, E_FAIL);
  EXPECT_EQ(Automation()->ExportBOM(), E_NOTIMPL) << "a name that cannot be read matches nothing";
  // The injected failure was good for one call and is used up, so the same request in the same
  // environment now reaches command 14.
  EXPECT_EQ(Automation()->ExportBOM(), CommandCode(14));
}

// The command is the id minus 9000: 9017 runs command 17, while 8999 would give -1 and is refused.
// INT_MIN is in the table because subtracting 9000 from it doesn't fit a LONG; it must be refused
// like the other ids below 9000 and not wrap round to a large positive number.
TEST_F(AutomationTest, ExecuteCommandRunsTheServersCommandNineThousandBelow) {
  struct Case {
    LONG cmdId;
    bool connected;
    HRESULT expected;
  };
  const Case cases[] = {
      {8999, true, E_NOTIMPL},
      {-1, true, E_NOTIMPL},
      {INT_MIN, true, E_NOTIMPL},
      {0, true, E_NOTIMPL},
      {9000, true, CommandCode(0)},
      {9001, false, CommandCode(1)},  // About runs without the connection check
      {9017, true, CommandCode(17)},
      {9026, true, CommandCode(26)},
      {9017, false, E_NOINTERFACE},  // no PDM client: the check's answer, nothing runs
      {9027, true, S_OK},            // the server's box, then the check's answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmdId);
    Start(c.connected);
    EXPECT_EQ(Automation()->ExecuteCommand(c.cmdId), c.expected);
    Stop();
  }
  const std::vector<sim::host::ShownMessageBox> shown = m_boxes.Shown();
  // Exactly one box for the whole table. It belongs to 9027, since 9027 - 9000 = 27, so the ids
  // below 9000 and the refused 9017 are shown to stay silent.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Velstrom Professional: Command 27 not implemented yet");

  // The last Stop in the loop has left no server. 8999 answered E_NOTIMPL in the table and answers
  // E_POINTER here, which fixes the order of the two checks.
  EXPECT_EQ(Automation()->ExecuteCommand(9001), E_POINTER) << "without server";
  EXPECT_EQ(Automation()->ExecuteCommand(8999), E_POINTER) << "the server is asked first";
}

// The recursive flag is bit 4 of the update mode: 3 becomes 3 | 4 = 7 and goes back to 3 when the
// bit is cleared. Both calls fail with E_POINTER as no document is open, yet the mode has changed,
// so the bit is written before the document is looked for.
TEST_F(AutomationTest, UpdatePropertiesLeavesTheRecursiveBitForTheNextUpdate) {
  Start();
  CAddInCore::GetInstance()->SetUpdateMode(3);
  EXPECT_EQ(Automation()->UpdateProperties(VARIANT_TRUE), E_POINTER);
  EXPECT_EQ(CAddInCore::GetInstance()->GetUpdateMode(), 7);
  // Only VARIANT_TRUE itself counts as recursive.
  EXPECT_EQ(Automation()->UpdateProperties(1), E_POINTER);
  EXPECT_EQ(CAddInCore::GetInstance()->GetUpdateMode(), 3);

  // Unlike UpdateProperties, which touches a single bit, this call replaces the whole mode.
  EXPECT_EQ(Automation()->SetUpdatePropertiesMode(15), S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->GetUpdateMode(), 15);
}

TEST_F(AutomationTest, SetLogLevelReportsTheMaskTheLogHolds) {
  Start();
  // -7 is a marker that no valid mask equals, so a method that leaves the out value unwritten is
  // noticed.
  LONG level = -7;
  ASSERT_EQ(Automation()->SetLogLevel(5, &level), S_OK);
  const LONG stored = level;
  // Compared with the log's own mask and not with the 5 passed in: the caller is told what the log
  // holds after the call.
  EXPECT_EQ(stored, static_cast<LONG>(CMsgHandler::TheMsgHandler()->GetLevelMask()));
  level = -7;
  EXPECT_EQ(Automation()->SetLogLevel(16, &level), E_FAIL);
  // The marker was set again before the refused call, so this also shows that the out value is
  // filled in when the method returns E_FAIL.
  EXPECT_EQ(level, stored) << "a refused level leaves the mask";
  // The mask lives in the shared message handler. Deleting the instance keeps the level set here
  // out of later tests.
  CMsgHandler::DeleteInstanceForTesting();
}

// Runs without Start, so the flags can be set before any server is active.
TEST_F(AutomationTest, FlagsFollowTheClientsAnnouncements) {
  EXPECT_EQ(Automation()->SetOpenDocFromQRT(), S_OK);
  EXPECT_EQ(g_bOpenDocFromQRT, 1);
  EXPECT_EQ(Automation()->SetKSTFileResolution(VARIANT_TRUE), S_OK);
  EXPECT_EQ(g_bResolveThroughPDM, 1);
  EXPECT_EQ(Automation()->SetKSTFileResolution(VARIANT_FALSE), S_OK);
  EXPECT_EQ(g_bResolveThroughPDM, 0);
  // 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). It switches the resolution on, and the
  // flag is stored as 1 and not as the value passed. The recursive argument of UpdateProperties is
  // stricter.
  EXPECT_EQ(Automation()->SetKSTFileResolution(2), S_OK);
  EXPECT_EQ(g_bResolveThroughPDM, 1);

  // A hand-over of anything clears both, even of an object that is no
  // callback.
  auto notACallback = sim::host::Make<sim::host::DispatchObject>();
  const ULONG references = notACallback->RefCountForTesting();
  EXPECT_EQ(Automation()->SetQRTCallback(notACallback.get()), S_OK);
  EXPECT_EQ(g_bOpenDocFromQRT, 0);
  EXPECT_EQ(g_bResolveThroughPDM, 0);
  // An unchanged count shows that whatever references were taken while asking the object for the
  // callback interface were given back, and that the object isn't kept.
  EXPECT_EQ(notACallback->RefCountForTesting(), references);
}

// The two objects are globals, so a client's reference can't keep them alive by itself. It is
// counted on the module instead: two references raise the lock count by 2, and releasing them
// brings it back to the start value.
TEST_F(AutomationTest, ReferencesToTheObjectsLockTheModule) {
  Start();
  const LONG locks = _Module.GetLockCount();
  CComPtr<IDispatch> automation;
  ASSERT_EQ(m_server->get_Automation(&automation), S_OK);
  EXPECT_TRUE(automation.IsEqualObject(Automation()));
  CComPtr<IZELDKestrana> kestrana;
  ASSERT_EQ(Automation()->get_Kestrana(&kestrana), S_OK);
  EXPECT_EQ(kestrana.p, Kestrana());
  EXPECT_EQ(_Module.GetLockCount(), locks + 2);
  automation.Release();
  kestrana.Release();
  EXPECT_EQ(_Module.GetLockCount(), locks);

  // A non-null pointer to nothing valid. The getter has to overwrite the out value without reading
  // or releasing what was in it, as COM out parameters arrive uninitialised.
  IDispatch* none = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(m_server->get_Automation(nullptr), E_POINTER);
  EXPECT_EQ(m_server->get_Automation(&none), S_OK);
  // The raw pointer owns the reference that the getter added, so it is given back by hand.
  none->Release();
}

// The start-up: the log opened, the ten texts loaded, the host's add-ins
// logged.
class InitializeTest : public AutomationTest {
 protected:
  // Each answer repeats its id, so the request "Utex crvt230" yields "text crvt230" and a slot's
  // content shows which text was loaded into it.
  InitializeTest() {
    const wchar_t* const texts[] = {L"crvt203", L"crvt201", L"crvt202", L"crvt230", L"crvt231",
                                    L"crvt232", L"crvt541", L"crvt542", L"crvt543", L"crvt548"};
    for (const wchar_t* id : texts) m_pdm.answers[std::wstring(L"Utex ") + id].text = std::wstring(L"text ") + id;
  }

  // The ten texts of the core's slots, and the name, tooltip and
  // description of each of the 25 buttons that the start makes.
  static constexpr int kStartTexts = 10 + 25 * 3;

  int TextRequests() const {
    int count = 0;
    for (const std::wstring& request : m_pdm.requests) count += request.starts_with(L"Utex ") ? 1 : 0;
    return count;
  }
  std::vector<std::wstring> AddInLines() const {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : m_log.Read()) {
      if (line.find(L"Add-In:") != std::wstring::npos) lines.push_back(line);
    }
    return lines;
  }

  pdmtest::LogLines m_log;
};

TEST_F(InitializeTest, RunsTheStartUpOnceWithTheCallbackItIsGiven) {
  m_host.App().AddAddIn(L"Docfacet Publisher", false);
  m_host.App().AddAddIn(L"Translator: STEP", true);
  // The server is active but has no callback yet, so the one passed to Initialize is the first it
  // gets.
  Start(false);

  ASSERT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->IsInitialized(), 1);
  EXPECT_EQ(TextRequests(), kStartTexts);
  for (int slot = 0; slot < CAddInCore::kTextSlots; ++slot) {
    CString text;
    CAddInCore::GetInstance()->GetString(text, slot);
    EXPECT_TRUE(text.Find(L"text crvt") == 0) << "slot " << slot;
  }
  CString caption;
  // Slot 3 holds the fourth text of the list in the fixture's constructor, crvt230, which ties the
  // slot number to the order of loading.
  CAddInCore::GetInstance()->GetString(caption, 3);
  EXPECT_STREQ(static_cast<const wchar_t*>(caption), L"text crvt230");
  // The level of the line follows the add-in's state: a deactivated one is logged as an error, an
  // activated one as information.
  const std::vector<std::wstring> expected = {L"ERROR: Add-In: 'Docfacet Publisher' (Deactivated)",
                                              L"INFO: Add-In: 'Translator: STEP' (Activated)"};
  EXPECT_EQ(AddInLines(), expected);

  // A second Initialize may hand over another callback, but starts nothing.
  pdmtest::FakeCallback second;
  EXPECT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&second)), S_OK);
  // Hands the fixture's callback back. The other one is a local that ends with the test, before
  // the fixture's Stop releases the callback then held.
  EXPECT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  EXPECT_EQ(TextRequests(), kStartTexts);
  for (const std::wstring& request : second.requests) EXPECT_FALSE(request.starts_with(L"Utex ")) << request;
  EXPECT_EQ(AddInLines().size(), 2u);
}

// The client's second Initialize arrives while the first one's start-up
// waits for the PDM's answer to the log caption: it hands over its callback
// and starts nothing of its own.
TEST_F(InitializeTest, ASecondInitializeWhileTheFirstWaitsForThePDMStartsNothing) {
  const LONG locks = _Module.GetLockCount();
  CMsgHandler::DeleteInstanceForTesting();  // the start-up opens the log
  Start(false);
  pdmtest::FakeCallback second;
  // Once handed over, the second callback receives the rest of the start-up's requests, so it
  // needs the same answers as the first.
  second.answers = m_pdm.answers;
  // Serves as the mark for "not re-entered yet"; the hook below tests for it.
  HRESULT reentered = E_UNEXPECTED;
  m_pdm.during = [&] {
    // The hook runs during requests to the first callback, but acts on the log caption request
    // alone. The other two conditions keep it from handing over twice, should that request come
    // again.
    if (m_pdm.requests.back() != L"Utex CRVT108" || second.References() != 0 || reentered != E_UNEXPECTED) return;
    reentered = Automation()->Initialize(static_cast<IQRTCallback*>(&second));
  };
  ASSERT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  // The hook captures locals by reference, so it is removed before the rest of the test and the
  // tear-down can trigger it.
  m_pdm.during = nullptr;
  EXPECT_EQ(reentered, S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->IsInitialized(), 1);

  // The second callback was offered as a hand-over is: asked for its entity
  // type, then it replaced the first. Every start-up request went once.
  EXPECT_EQ(second.requests.front(), L"Prep #(ENTITY_TYPE)");
  std::vector<std::wstring> startUp = m_pdm.requests;
  // The start-up is split over two callbacks, so their requests are joined before counting. The
  // second one's first request is skipped because it belongs to the hand-over and not to the
  // start-up.
  startUp.insert(startUp.end(), second.requests.begin() + 1, second.requests.end());
  EXPECT_EQ(std::count(startUp.begin(), startUp.end(), L"Utex CRVT108"), 1);
  int texts = 0;
  // The comparison is case-sensitive, so the lower-case prefix leaves out the log caption CRVT108,
  // which is counted on its own above.
  for (const std::wstring& request : startUp) texts += request.starts_with(L"Utex crvt") ? 1 : 0;
  EXPECT_EQ(texts, kStartTexts);
  using sim::host::HostEvents;
  // A start-up that had run twice would show here as two sinks on a connection point.
  for (HostEvents events :
       {HostEvents::kApplication, HostEvents::kFileAccess, HostEvents::kFileUI, HostEvents::kUserInput,
        HostEvents::kRepresentation, HostEvents::kUserInterface, HostEvents::kAssembly}) {
    EXPECT_EQ(m_host.App().Events(events).Point(sim::host::EventInterfaceOf(events))->SinkCountForTesting(), 1u)
        << "one set of sinks";
  }

  // Called here and not left to the destructor: the add-in still holds the second callback, a
  // local of this test, and the lock count below is meaningful only after deactivation.
  Stop();
  EXPECT_EQ(_Module.GetLockCount(), locks) << "a sink or command is still alive";
  CMsgHandler::DeleteInstanceForTesting();
}

TEST_F(InitializeTest, AnObjectWithoutCallbackLeavesTheAddInUninitialised) {
  Start(false);
  auto notACallback = sim::host::Make<sim::host::DispatchObject>();
  const ULONG references = notACallback->RefCountForTesting();
  // The result is S_OK although nothing was started, so success of Initialize doesn't mean that
  // the add-in is initialised; IsInitialized tells the two apart.
  EXPECT_EQ(Automation()->Initialize(notACallback.get()), S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->IsInitialized(), 0);
  EXPECT_EQ(theKestranaApp.CheckConnection(0, 0, 0), E_NOINTERFACE) << "no callback held";
  EXPECT_EQ(notACallback->RefCountForTesting(), references);
  EXPECT_TRUE(m_pdm.requests.empty()) << "nothing started";
}

TEST_F(InitializeTest, WithoutServerTheTextsLoadButNothingCountsAsStarted) {
  ASSERT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->IsInitialized(), 0);
  // Just the ten texts of the core's slots. The other 75 of a full start belong to buttons, which
  // aren't made without a server.
  EXPECT_EQ(TextRequests(), 10);
  EXPECT_TRUE(AddInLines().empty());
  ASSERT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  // 10 + 10: the first call didn't mark the add-in as initialised, so the second one loads the
  // texts again.
  EXPECT_EQ(TextRequests(), 20) << "a later call starts again";
}

TEST_F(AutomationTest, HandOverAfterASwitchWithQuestionConfirmsItOnce) {
  Start(false);
  m_pdm.answers[L"Utex crvt543"].text = L"Kestrana has the document now.";
  m_pdm.answers[L"Utex crvt230"].text = L"Velstrom";
  // Loads the message and its caption into the core's slots while the callback is there. The box
  // further down is filled from these.
  ASSERT_EQ(Automation()->Initialize(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  theKestranaApp.ReleaseCallback();  // the connection dropped
  EXPECT_EQ(theKestranaApp.CheckConnection(0, 0, 0), E_NOINTERFACE);

  g_bSwitchedToPDMWithQuestion = 1;
  g_bOpenDocFromQRT = 1;
  // Marks where the hand-overs begin, so that the loop at the end looks at their requests and not
  // at those of the start-up.
  const std::size_t requests = m_pdm.requests.size();
  EXPECT_EQ(Automation()->SetQRTCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  EXPECT_EQ(theKestranaApp.CheckConnection(0, 0, 0), S_OK) << "requests reach the client again";
  // The first hand-over has cleared the switch flag, so this second one must add no box; the count
  // below would otherwise be 2.
  EXPECT_EQ(Automation()->SetQRTCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);

  const std::vector<sim::host::ShownMessageBox> shown = m_boxes.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Kestrana has the document now.");
  EXPECT_EQ(shown[0].caption, L"Velstrom");
  EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_OK));
  EXPECT_EQ(shown[0].owner, m_host.App().MainWindow());
  EXPECT_EQ(g_bSwitchedToPDMWithQuestion, 0);
  EXPECT_EQ(g_bOpenDocFromQRT, 0);
  for (std::size_t i = requests; i < m_pdm.requests.size(); ++i) {
    EXPECT_FALSE(m_pdm.requests[i].starts_with(L"Utex ")) << "a hand-over starts nothing";
  }
  CMsgHandler::DeleteInstanceForTesting();
}

// The facade's requests, as the client receives them.
TEST_F(AutomationTest, FacadeSendsTheCallersRequestsForTheKeyItAdmits) {
  Start();
  // The answer for requests without an entry of their own. The 7 comes back in the value of Call
  // and CallEx.
  m_pdm.otherwise.value = 7;
  m_pdm.otherwise.text = L"B";
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
    const wchar_t* request;  // nullptr: nothing reaches the client
  };
  CComBSTR eval;
  LONG value = 0;
  // The key becomes part of a condition in the request, so it has to be one number other than 0.
  // Blanks around it are dropped, " 4711 " being sent as 4711, and anything else is refused before
  // a request is made. The rows with a NUL pass an explicit length, 6 for "4711", NUL and "X" and
  // 10 for "#REV", NUL and "ISION", because without it the string would end at the NUL.
  const Case cases[] = {
      {"Prepare", [&] { return Kestrana()->Prepare(CComBSTR(L"#REVISION"), &eval); }, S_OK, L"Prep #REVISION"},
      {"Call", [&] { return Kestrana()->Call(CComBSTR(L"Proc"), CComBSTR(L"a b"), &value); }, S_OK, L"Call Proc|a b|"},
      {"CallEx", [&] { return Kestrana()->CallEx(CComBSTR(L"4711"), CComBSTR(L"Proc"), CComBSTR(L"a b"), &value); },
       S_OK, L"Call ___ForRela|db=Folder_All_Document ZELKEY=4711 Proc a b|"},
      {"CallEx with blanks around the key",
       [&] { return Kestrana()->CallEx(CComBSTR(L" 4711 "), CComBSTR(L"Proc"), CComBSTR(L""), &value); }, S_OK,
       L"Call ___ForRela|db=Folder_All_Document ZELKEY=4711 Proc |"},
      {"PrepareEx", [&] { return Kestrana()->PrepareEx(CComBSTR(L"4711"), CComBSTR(L"#REVISION"), &eval); }, S_OK,
       L"Prep @(Where \"db=Folder_All_Document\" \"ZELKEY=4711\" #REVISION)"},
      {"CallEx with a widening key",
       [&] { return Kestrana()->CallEx(CComBSTR(L"1 OR 1=1"), CComBSTR(L"Proc"), CComBSTR(L""), &value); },
       E_INVALIDARG, nullptr},
      {"CallEx with a quote in the key",
       [&] { return Kestrana()->CallEx(CComBSTR(L"4711\""), CComBSTR(L"Proc"), CComBSTR(L""), &value); }, E_INVALIDARG,
       nullptr},
      {"CallEx without key", [&] { return Kestrana()->CallEx(nullptr, CComBSTR(L"Proc"), CComBSTR(L""), &value); },
       E_INVALIDARG, nullptr},
      {"PrepareEx with key 0", [&] { return Kestrana()->PrepareEx(CComBSTR(L"0"), CComBSTR(L"#ZELKEY"), &eval); },
       E_INVALIDARG, nullptr},
      {"CallEx with a NUL inside the key",
       [&] { return Kestrana()->CallEx(CComBSTR(6, L"4711\0X"), CComBSTR(L"Proc"), CComBSTR(L""), &value); },
       E_INVALIDARG, nullptr},
      {"PrepareEx with a NUL inside the expression",
       [&] { return Kestrana()->PrepareEx(CComBSTR(L"4711"), CComBSTR(10, L"#REV\0ISION"), &eval); }, E_INVALIDARG,
       nullptr},
      {"PrepareEx with a text for a key",
       [&] { return Kestrana()->PrepareEx(CComBSTR(L"\" \"ZELKEY>0"), CComBSTR(L"#ZELKEY"), &eval); }, E_INVALIDARG,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pdm.requests.clear();
    // Emptied before each call, as the address of a CComBSTR should be taken only while it holds
    // nothing. It also makes the null check of the refused cases mean that this call wrote no
    // text.
    eval.Empty();
    EXPECT_EQ(c.call(), c.expected);
    if (c.request == nullptr) {
      EXPECT_TRUE(m_pdm.requests.empty());
      EXPECT_EQ(eval.m_str, nullptr);
    } else {
      EXPECT_EQ(m_pdm.requests, std::vector<std::wstring>{c.request});
    }
  }
  // The refused calls come after the last successful CallEx, so the 7 also shows that a refusal
  // leaves the caller's value alone.
  EXPECT_EQ(value, 7);
}

// No Start, hence no callback. The key 4711 is one the facade admits, so E_POINTER here comes from
// the missing client and not from the key check.
TEST_F(AutomationTest, FacadeWithoutClientAnswersEPointer) {
  CComBSTR eval;
  LONG value = 0;
  EXPECT_EQ(Kestrana()->Prepare(CComBSTR(L"#REVISION"), &eval), E_POINTER);
  EXPECT_EQ(Kestrana()->CallEx(CComBSTR(L"4711"), CComBSTR(L"Proc"), CComBSTR(L""), &value), E_POINTER);
}

TEST_F(AutomationTest, GetZelkeyAsksOnlyForAHostDocument) {
  Start();
  CComBSTR key;
  EXPECT_EQ(Kestrana()->GetZELKEY(nullptr, &key), E_POINTER);
  // An object with IDispatch that isn't a host document gets the same answer as a null pointer.
  auto notADocument = sim::host::Make<sim::host::DispatchObject>();
  EXPECT_EQ(Kestrana()->GetZELKEY(notADocument.get(), &key), E_POINTER);
  sim::host::Document* part = m_host.User().NewDocument(sim::host::DocumentType::kPart);
  // With a real document the null out pointer is the one thing left to refuse, so this row checks
  // it separately from the document.
  EXPECT_EQ(Kestrana()->GetZELKEY(part, nullptr), E_POINTER);
  EXPECT_EQ(key.m_str, nullptr);
}

}  // namespace
