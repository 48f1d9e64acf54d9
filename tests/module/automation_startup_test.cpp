// The second half of the start-up through the real add-in library: Corvael
// has loaded and activated the add-in, the Kestrana client in its own
// thread finds the automation object through the server's Automation
// property and initialises the add-in with its callback. The requests that
// reach the client and the add-in's log are those of the start-up, once;
// after the connection dropped, the callback handed over again restores the
// add-in's requests.
#include <gtest/gtest.h>

#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sim/host/addin_boundary.h"
#include "sim/host/addin_loader.h"
#include "sim/host/corvael.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/addin_connection.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript_verifier.h"
#include "tests/temp_path.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::host::AddInLoader;

constexpr CLSID kAutomationClass = {0xDC7FAE5F, 0x6B9C, 0x49B9, {0x9B, 0x2E, 0x10, 0x30, 0x54, 0x9C, 0xC6, 0x7D}};

constexpr wchar_t kFixture[] =
    LR"(
[texts]
CRVT108 = Integration
crvt203 = Corvael Integration (in Kestrana 2011)
crvt201 = Version
crvt202 = Copyright (c) Brovane
crvt230 = Velstrom Professional
crvt231 = Switch to Kestrana now?
crvt232 = Kestrana
crvt541 = The document
crvt542 = is shown in Kestrana.
crvt543 = Kestrana has taken the document over.
crvt548 = Kestrana cannot be reached: the document is not saved.

[symbols]
JobServerRunning = 0

[application]
LogLevel = 15
)";

// The texts that the add-in loads at its start-up, in the order it asks.
const std::pair<std::wstring, std::wstring> kStartUpTexts[] = {
    {L"crvt203", L"Corvael Integration (in Kestrana 2011)"},
    {L"crvt201", L"Version"},
    {L"crvt202", L"Copyright (c) Brovane"},
    {L"crvt230", L"Velstrom Professional"},
    {L"crvt231", L"Switch to Kestrana now?"},
    {L"crvt232", L"Kestrana"},
    {L"crvt541", L"The document"},
    {L"crvt542", L"is shown in Kestrana."},
    {L"crvt543", L"Kestrana has taken the document over."},
    {L"crvt548", L"Kestrana cannot be reached: the document is not saved."},
};

std::filesystem::path Workspace() { return zeltest::ProcessTempPath("automation_startup"); }

// The log's lines without time stamps and header lines: "INFO: ...".
Lines LogLines() {
  std::ifstream file(Workspace() / "crvlog.err", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::wstring text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  Lines lines;
  const std::wstring head = L": ZELDAddIn ";
  for (std::size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    const std::wstring line = text.substr(start, end - start);
    const std::size_t at = line.find(head);
    if (at == std::wstring::npos || line.compare(at + head.size(), 1, L"(") == 0) continue;
    lines.push_back(line.substr(at + head.size()));
  }
  return lines;
}

class AutomationStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    sim::host::InstallMessageBoxScript(boxes_);
    std::filesystem::remove_all(Workspace());
    std::filesystem::create_directories(Workspace());
    for (const wchar_t* key : {L"CLSID", L"Interface", L"TypeLib"}) {
      HKEY created = nullptr;
      RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr);
      RegCloseKey(created);
    }
    StartClient(client_);
    host_.App().AddAddIn(L"Docfacet Publisher", false);
    ASSERT_EQ(loader_.Load(ZELD_ADDIN_PATH), S_OK);
    ASSERT_EQ(loader_.Register(), S_OK);
    ASSERT_EQ(loader_.FindClass(), S_OK);
    ASSERT_EQ(loader_.CreateServer(), S_OK);
    ASSERT_EQ(loader_.Activate(true), S_OK);
  }
  void TearDown() override {
    EXPECT_EQ(loader_.Deactivate(), S_OK);
    EXPECT_EQ(loader_.ReleaseServer(), S_OK);
    EXPECT_EQ(loader_.CanUnloadNow(), S_OK) << "the client let go of the automation object";
    EXPECT_EQ(loader_.Unregister(), S_OK);
    EXPECT_EQ(loader_.Unload(), S_OK);
    sim::host::RemoveMessageBoxScript();
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty()) << "an exception escaped the add-in";
    sim::host::ResetEscapedExceptionsForTesting();
    CoUninitialize();
  }

  static void StartClient(sim::pdm::KestranaClient& client) {
    ASSERT_EQ(client.StartResult(), S_OK);
    std::wstring error;
    ASSERT_EQ(client.LoadFixture(kFixture, &error), S_OK) << error;
    client.Core().EditModel(
        [](sim::pdm::PdmModel& model) { model.SetSymbol(L"WSPATH", (Workspace() / "").wstring()); });
  }

  sim::host::MessageBoxScript boxes_;
  sim::host::Corvael host_;
  AddInLoader loader_{host_};
  sim::pdm::KestranaClient client_;
};

// The name, tooltip and description messages of the buttons, in the order
// the start makes the buttons, then the labels; the fixture has none of
// these texts.
constexpr int kButtonMessages[] = {599, 599, 600, 205, 205, 222, 207, 207, 225, 206, 206, 226, 251, 251, 252, 220, 220,
                                   223, 723, 723, 724, 221, 221, 224, 238, 238, 239, 720, 720, 721, 259, 259, 260, 637,
                                   637, 638, 637, 637, 638, 635, 635, 636, 261, 261, 262, 536, 536, 537, 536, 536, 537,
                                   731, 588, 589, 268, 268, 269, 735, 521, 522, 732, 271, 272, 733, 500, 501, 734, 578,
                                   579, 505, 505, 506, 526, 526, 527,
                                   // the labels of the toolbar's two popups, of the submenus of the four
                                   // document environments' popups, and of the six kinds of ribbon panel
                                   298, 530, 298, 530, 298, 530, 298, 530, 298, 530, 725, 726, 727, 728, 729, 730};

void AppendButtonTexts(Lines& requests, Lines& log) {
  for (const int message : kButtonMessages) {
    const std::wstring key = L"crvt" + std::to_wstring(message);
    requests.push_back(L"Utex \"" + key + L"\" -> \"" + key + L"\" unknown: " + key);
    log.push_back(L"CB: Utex: " + key);
    log.push_back(L"CB: Utex result: " + key);
  }
}

// The ten texts of the start-up, each asked once: request and log lines.
Lines TextRequests() {
  Lines lines;
  for (const auto& [key, text] : kStartUpTexts) lines.push_back(L"Utex \"" + key + L"\" -> \"" + text + L"\"");
  return lines;
}
Lines TextLogLines() {
  Lines lines;
  for (const auto& [key, text] : kStartUpTexts) {
    lines.push_back(L"CB: Utex: " + key);
    lines.push_back(L"CB: Utex result: " + text);
  }
  return lines;
}

TEST_F(AutomationStartupTest, InitializeRunsTheStartUpOnce) {
  sim::pdm::AddInConnection connection(client_);
  ASSERT_EQ(connection.FindAutomation(loader_.Server()), S_OK);
  ASSERT_EQ(connection.Initialize(), S_OK);

  // The log reads its set-up from the PDM before it writes its first line.
  Lines requests = {
      L"Utex \"CRVT108\" -> \"Integration\"",
      L"Prep \"$(JobServerRunning:-0)\" -> \"0\"",
      L"Prep \"$(WSPATH:|+)\" -> \"" + (Workspace() / "").wstring() + L"\"",
      L"Prep \"#(Appl:LogLevel)\" -> \"15\"",
  };
  Lines log = {L"INFO: CZELDAddInServer::InstallCommands(): Create Velstrom Professional menus."};
  AppendButtonTexts(requests, log);
  for (const std::wstring& line : TextRequests()) requests.push_back(line);
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(requests));
  for (const std::wstring& line : TextLogLines()) log.push_back(line);
  // The administrators find the Docfacet add-in in every log, whatever its level.
  log.push_back(L"ERROR: Add-In: 'Docfacet Publisher' (Deactivated)");
  log.push_back(L"INFO: Add-In: 'Velstrom Professional' (Activated)");
  EXPECT_EQ(LogLines(), log);

  // A second Initialize starts nothing.
  EXPECT_EQ(connection.Initialize(), S_OK);
  EXPECT_EQ(client_.Core().Transcript().size(), requests.size());
  EXPECT_EQ(LogLines(), log);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(AutomationStartupTest, CallbackHandedOverAfterADroppedConnectionRestoresRequests) {
  {
    sim::pdm::AddInConnection connection(client_);
    ASSERT_EQ(connection.FindAutomation(loader_.Server()), S_OK);
    ASSERT_EQ(connection.Initialize(), S_OK);
  }
  // The client program ends: the next command's probe fails and the add-in
  // drops the callback; from then on no PDM client is connected.
  client_.Quit();
  EXPECT_TRUE(FAILED(loader_.ExecuteCommand(4)));
  EXPECT_EQ(loader_.ExecuteCommand(4), E_NOINTERFACE);
  const std::size_t logLines = LogLines().size();

  // The client starts again and hands over its callback.
  sim::pdm::KestranaClient restarted;
  StartClient(restarted);
  sim::pdm::AddInConnection connection(restarted);
  ASSERT_EQ(connection.FindAutomation(loader_.Server()), S_OK);
  ASSERT_EQ(connection.HandOverCallback(), S_OK);
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(restarted.Core().Transcript()).LinesAre({})) << "no second start-up";

  // The command's connection check reaches the client again; the command
  // itself is not installed yet.
  EXPECT_EQ(loader_.ExecuteCommand(4), E_NOTIMPL);
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(restarted.Core().Transcript()).LinesAre({L"Prep \"#ZELKEY\" -> \"\""}));
  EXPECT_EQ(LogLines().size(), logLines) << "the hand-over and the probe write no log line";
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(AutomationStartupTest, TheAutomationObjectIsOneAndKeepsTheLibraryLoaded) {
  sim::pdm::AddInConnection connection(client_);
  ASSERT_EQ(connection.FindAutomation(loader_.Server()), S_OK);

  // Its class factory hands out the same object.
  const auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
      reinterpret_cast<void (*)()>(GetProcAddress(loader_.Module(), "DllGetClassObject")));
  ASSERT_NE(getClassObject, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClassObject(kAutomationClass, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* created = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IUnknown), reinterpret_cast<void**>(&created)), S_OK);
  factory->Release();
  IUnknown* found = nullptr;
  ASSERT_EQ(connection.Automation()->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&found)), S_OK);
  EXPECT_EQ(created, found);
  found->Release();
  created->Release();

  // Its members by name, at the dispids of the type library.
  struct Member {
    const wchar_t* name;
    DISPID dispid;
  };
  const Member members[] = {
      {L"Initialize", 1},
      {L"SetQRTCallback", 2},
      {L"SetOpenDocFromQRT", 3},
      {L"SetInsertVaripieceMode", 4},
      {L"SetNonEditMode", 5},
      {L"PlaceComponentUsingJoinpins", 6},
      {L"Kestrana", 7},
      {L"UpdateProperties", 8},
      {L"SendProperties", 9},
      {L"SyncStructure", 10},
      {L"SyncLocks", 11},
      {L"SendBOM", 12},
      {L"ExportBOM", 13},
      {L"TransferComponents", 14},
      {L"SelectLOD", 15},
      {L"SwitchToKestrana", 16},
      {L"SetUpdatePropertiesMode", 17},
      {L"ExecuteCommand", 18},
      {L"SetLogLevel", 19},
      {L"SetKSTFileResolution", 20},
  };
  for (const Member& member : members) {
    LPOLESTR name = const_cast<LPOLESTR>(member.name);
    DISPID dispid = DISPID_UNKNOWN;
    EXPECT_EQ(connection.Automation()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid), S_OK)
        << member.name;
    EXPECT_EQ(dispid, member.dispid);
  }

  // The Kestrana property answers the facade as an object.
  sim::host::Variant kestrana;
  EXPECT_EQ(loader_.Call(L"Kestrana", connection.Automation(), 7, DISPATCH_PROPERTYGET, {}, &kestrana), S_OK);
  EXPECT_EQ(kestrana.Type(), VT_DISPATCH);
  EXPECT_NE(kestrana.pdispVal, nullptr);
  EXPECT_EQ(loader_.CanUnloadNow(), S_FALSE) << "the client holds both objects";
}

}  // namespace
