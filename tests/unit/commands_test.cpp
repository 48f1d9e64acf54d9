// The commands in the simulated Corvael: the buttons that installation
// makes (texts, icons, type, order), their clicks through the server, their
// places on bars, popups and ribbon panels, and what deactivation leaves in
// the host.
#include <olectl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/MsgHandler.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "client_id_registration.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/dialog_script.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_script.h"
#include "ui/CmdAbout.h"
#include "ui/base/CmdBase.h"
#include "ui/CmdHandler.h"
#include "ui/CommandTable.h"

#include "zel/config.h"
#if !ZEL_WINDOWS
#include "zelwin/desktop.h"
#endif

namespace {

using sim::host::ButtonDefinition;

// Runs the server against a simulated host and a fake PDM client, then compares what three places
// hold: the host's button definitions, the server's command slots and the client's request log. A
// test calls Start, which activates the server and then connects the client, and mostly
// InstallCommands next, which fills the slots and makes the buttons. A click travels from the
// definition through its handler to whatever object sits in the slot of that id, so the tests can
// swap recorders in. Answers for message boxes and dialogs are queued before the call that shows
// them.
constexpr LONG kSmallPictureSide = 423;  // 16 pixels in HIMETRIC units
// At 96 dots per inch and 2540 HIMETRIC units per inch, 16 pixels are 423.3 units and 32 pixels
// are 846.7. Both are rounded to the nearest unit, so this is 847 and not twice 423.
constexpr LONG kLargePictureSide = 847;  // 32 pixels

// The icons alive in the process, where the platform can tell.
std::size_t LiveIcons() {
#if ZEL_WINDOWS
  // With a constant count the before and after comparisons hold trivially, so icon leaks show up
  // in the other build alone.
  return 0;
#else
  return zelwin::LiveIconCountForTesting();
#endif
}

// Stands in for an installed command: takes over its button and records
// each run under its id.
class RecordingCommand : public CCmdBase {
 public:
  // Keeps a reference to the caller's vector, so no click may reach a recorder once that vector
  // has gone out of scope.
  RecordingCommand(int id, std::vector<int>& runs) : m_id(id), m_runs(runs) {}
  HRESULT Execute() override {
    m_runs.push_back(m_id);
    return S_OK;
  }

 private:
  int m_id;
  // One list shared by the recorders of a test, which therefore keeps the order of runs across
  // different commands.
  std::vector<int>& m_runs;
};

// Adds the PDM connection and lookups by command id to the hosted server. A test that calls Start
// more than once deactivates the server in between.
class CommandsTest : public addintest::HostedServerTest {
 protected:
  // The server active in a host of the version and style, connected to the
  // PDM client.
  void Start(bool ribbon = true, LONG majorVersion = 15) {
    // A fatal assertion inside Activate returns from Activate alone. This wrapper makes Start
    // return too, so the client is not connected to a server that did not activate.
    ASSERT_NO_FATAL_FAILURE(Activate(ribbon, majorVersion));
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  }

  sim::host::ControlDefinitions& Definitions() { return m_host.App().Definitions(); }
  // Goes from the id to the internal name in the command table and from there to the host's
  // definition. The result is null when the host has no definition of that name.
  ButtonDefinition* Button(int id) { return Definitions().FindButton(ui::CommandOf(id).internalName); }
  // The slot keeps ownership. A pointer taken here dangles as soon as the slot gets another
  // object, as in RecordRuns.
  CCmdBase* Command(int id) { return m_server->CommandSlot(id).get(); }

  std::vector<std::wstring> DefinitionNames() {
    std::vector<std::wstring> names;
    for (ButtonDefinition* button : Definitions().Buttons()) names.push_back(button->InternalName());
    return names;
  }
  // The message numbers asked for with Utex, in order.
  std::vector<int> TextsAsked() const {
    std::vector<int> numbers;
    for (const std::wstring& request : m_pdm.requests) {
      // The prefix is nine characters long, so "Utex crvt700" yields 700. std::stoi throws if no
      // digits follow the prefix.
      if (request.starts_with(L"Utex crvt")) numbers.push_back(std::stoi(request.substr(9)));
    }
    return numbers;
  }
  // Counts over the whole life of the fake client, so a test has to compare the count before and
  // after a click.
  int Probes() const {
    return static_cast<int>(std::count(m_pdm.requests.begin(), m_pdm.requests.end(), L"Prep #ZELKEY"));
  }
  // Every installed command replaced by a recorder that keeps its button.
  void RecordRuns(std::vector<int>& runs) {
    for (int id = 0; id < ui::kCommandCount; ++id) {
      std::unique_ptr<CCmdBase>& slot = m_server->CommandSlot(id);
      // Command 17 has no object in some host versions, and its slot stays empty.
      if (slot == nullptr) continue;
      auto recorder = std::make_unique<RecordingCommand>(id, runs);
      // The handler has to move before the slot is overwritten. The exchange leaves the old
      // command without it, so destroying that command in the next line does not take the button's
      // connection along. Command 15 has no button and passes on a null handler.
      recorder->m_pHandler = std::exchange(slot->m_pHandler, nullptr);
      slot = std::move(recorder);
    }
  }
};

// --- The label rule -------------------------------------------------------

TEST(ButtonLabelTest, BreaksAtOneBlankFromTheMiddleOn) {
  struct Case {
    const wchar_t* label;
    const wchar_t* expected;
  };
  // A blank from the middle on wins over an earlier one: in the second row the middle is 8 and the
  // blanks at 4 and 12 are equally far from it, yet 12 is taken. An earlier blank serves when no
  // later one exists, as index 6 of 17 characters shows.
  const Case cases[] = {
      {L"abcdef ghijklmnop", L"abcdef\nghijklmnop"},  // 17 characters, the only blank before the middle
      {L"abcd efghijk lmn", L"abcd efghijk\nlmn"},    // 16 characters, blanks at 4 and 12
      {L"abcd efgh", L"abcd\nefgh"},                  // the blank right at the middle
      {L" abcdefgh", L" abcdefgh"},                   // only a leading blank
      {L"abcdefgh", L"abcdefgh"},                     // no blank
      {L"", L""},
  };
  for (const Case& c : cases) {
    // The rule changes its argument in place, so it works on a copy of the table's text.
    CString label(c.label);
    CCmdBase::BreakIntoTwoLines(label);
    EXPECT_STREQ(static_cast<const wchar_t*>(label), c.expected) << "label \"" << CString(c.label).GetString() << "\"";
  }
}

TEST_F(CommandsTest, ButtonTextsFollowTheLabelRuleOnlyForPdmTextsOfLargeRibbonButtons) {
  struct Case {
    const char* name;
    bool ribbon;
    UINT id;
    const wchar_t* pdmText;  // null: the PDM has no text
    const wchar_t* expected;
  };
  // The first row is the one that meets all conditions, and the others each drop one. "Switch to
  // Kestrana" has 18 characters with blanks at 6 and 9, so the break falls at 9. "Command 0" has a
  // blank as well and stays whole because it is the fallback text.
  const Case cases[] = {
      {"large button on the ribbon", true, 0, L"Switch to Kestrana", L"Switch to\nKestrana"},
      {"fallback never split", true, 0, nullptr, L"Command 0"},
      {"classic interface", false, 0, L"Switch to Kestrana", L"Switch to Kestrana"},
      {"small button", true, 1, L"About the integration", L"About the integration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the text of the row before would still answer message 700, and the fallback row
    // would not see its fallback.
    m_pdm.answers.clear();
    if (c.pdmText != nullptr) m_pdm.answers[L"Utex crvt700"].text = c.pdmText;
    Start(c.ribbon);
    CCmdAbout command;
    CComBSTR name(L"ZELDLabelTest");
    ASSERT_EQ(command.CreateButton(m_server, c.id, name, 700, 701, 702, 307, 291, 2), S_OK);
    ButtonDefinition* button = Definitions().FindButton(L"ZELDLabelTest");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->DisplayName(), c.expected);
    // Messages 701 and 702 have no answer, so tooltip and description take their fallbacks, which
    // are built from the command id and not from the message number.
    EXPECT_EQ(button->Tooltip(), L"Tooltip " + std::to_wstring(c.id));
    EXPECT_EQ(button->Description(), L"Description " + std::to_wstring(c.id));
    EXPECT_EQ(m_server->Deactivate(), S_OK);
  }
}

TEST_F(CommandsTest, ButtonTextsGivenReadyAreTakenAsTheyStand) {
  Start(true);
  CCmdAbout command;
  CComBSTR name(L"ZELDAbout");
  CComBSTR label(L"Switch to Kestrana");
  CComBSTR tooltip(L"Tip");
  // An empty text counts as given: the button's description must stay empty instead of becoming
  // "Description 0".
  CComBSTR description(L"");
  ASSERT_EQ(command.CreateButtonFromTexts(m_server, 0, name, label, tooltip, description, 307, 291, 2), S_OK);
  ButtonDefinition* button = Definitions().FindButton(L"ZELDAbout");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->DisplayName(), L"Switch to Kestrana") << "no label rule for ready texts";
  EXPECT_EQ(button->Tooltip(), L"Tip");
  EXPECT_EQ(button->Description(), L"");
  // This also shows that activation itself asks the PDM for no texts.
  EXPECT_TRUE(TextsAsked().empty());
}

// --- Installation ---------------------------------------------------------

struct VersionCase {
  const char* name;
  LONG majorVersion;
  // Whether command 17 exists in this host version. It decides about its object, its button and
  // the three texts asked for it.
  bool syncLocks;
};

class InstallationTest : public CommandsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(InstallationTest, MakesEveryObjectAndTheButtonsInTheirOrder) {
  const VersionCase& c = GetParam();
  Start(true, c.majorVersion);
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  for (int id = 0; id < ui::kCommandCount; ++id) {
    // For ids other than 17 the right side is true. For 17 it equals syncLocks, so with version 11
    // the slot has to be empty.
    EXPECT_EQ(Command(id) != nullptr, id != 17 || c.syncLocks) << "object " << id;
  }
  std::vector<std::wstring> names;
  if (c.syncLocks) names.push_back(L"ZELDSyncLocksInternal");
  // These are the ids 0 to 26 without 15, which has no button, and 17, which comes first where it
  // exists.
  for (int id : {20, 0, 2, 1, 3, 4, 23, 5, 6, 24, 7, 22, 25, 21, 8, 16, 26, 19, 9, 13, 10, 11, 18, 12, 14}) {
    names.push_back(ui::CommandOf(id).internalName);
  }
  // The comparison covers the whole list, so it also shows that About's definition from activation
  // was replaced: About stands at its place in the installation order and not at the front.
  EXPECT_EQ(DefinitionNames(), names);
  std::vector<int> texts;
  // A button asks for label, tooltip and description in this order, and here label and tooltip
  // share message 558.
  if (c.syncLocks) texts = {558, 558, 559};
  // Three messages each for commands 20, 0 and 2, the first buttons of the common order. Later
  // requests are not pinned down.
  for (int message : {599, 599, 600, 205, 205, 222, 207, 207, 225}) texts.push_back(message);
  const std::vector<int> asked = TextsAsked();
  // Must be fatal, since the next line builds a range of that length from the start of asked.
  ASSERT_GE(asked.size(), texts.size());
  EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(texts.size())), texts);
  EXPECT_EQ(Command(15)->m_pHandler, nullptr) << "command 15 has no button";
}

INSTANTIATE_TEST_SUITE_P(HostVersions, InstallationTest,
                         ::testing::Values(VersionCase{"version10", 10, true}, VersionCase{"version11", 11, false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           // The name becomes part of the test's name, where gtest accepts letters
                           // and digits but no blanks.
                           return std::string(info.param.name);
                         });

TEST_F(CommandsTest, EachButtonHasItsTypeStyleAndPicturesAndTheLargeIconOfTheStyle) {
  for (const bool ribbon : {true, false}) {
    SCOPED_TRACE(ribbon ? "ribbon" : "classic");
    Start(ribbon);
    EXPECT_EQ(m_server->InstallCommands(), S_OK);
    for (const ui::CommandEntry& entry : ui::CommandTable()) {
      // Command 17 has a name in the table but no button in this host, which Start gives version
      // 15.
      if (entry.internalName == nullptr || entry.id == 17) continue;
      SCOPED_TRACE(entry.id);
      ButtonDefinition* button = Button(entry.id);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->Classification(), static_cast<LONG>(entry.type));
      EXPECT_EQ(button->Style(), 0xA801);
      EXPECT_EQ(button->SmallPicture().type, PICTYPE_ICON);
      EXPECT_EQ(button->SmallPicture().width, kSmallPictureSide);
      EXPECT_EQ(button->LargePicture().height, kLargePictureSide);
      EXPECT_EQ(Command(entry.id)->m_pHandler->GetSmallIcon(), entry.smallIcon);
      // The small icon is the same in both styles, while the large one follows the style that was
      // set at activation.
      EXPECT_EQ(Command(entry.id)->m_pHandler->GetLargeIcon(), ribbon ? entry.largeRibbonIcon : entry.largeClassicIcon);
      // A second sink would run the command twice for one click.
      EXPECT_EQ(button->SinkCount(), 1u);
    }
    EXPECT_EQ(m_server->Deactivate(), S_OK);
  }
}

TEST_F(CommandsTest, AFailingButtonEndsTheInstallationWithEveryObjectInItsSlot) {
  // An earlier run's definition that the host will not delete: the add of
  // command 0's button fails.
  ButtonDefinition* stuck = Definitions().AddLeftover(L"ZELDSwitchToKstInternal", L"Switch");
  // The refusal is permanent, so repeated attempts at deleting the definition do not get past it
  // either.
  stuck->FailAlways(0x3009A03, E_ACCESSDENIED);
  Start(true, 10);
  // The result is that of adding a button under a name still taken. The host's E_ACCESSDENIED for
  // the delete does not reach the caller.
  EXPECT_EQ(m_server->InstallCommands(), E_INVALIDARG);
  // The slots are filled although installation stopped at its third button, because the objects
  // exist before the first button is made. Version 10 is needed for slot 17 to be filled too.
  for (int id = 0; id < ui::kCommandCount; ++id) EXPECT_NE(Command(id), nullptr) << "object " << id;
  // About's definition is the one made at activation.
  const std::vector<std::wstring> names = {L"ZELDSwitchToKstInternal", L"ZELDAbout", L"ZELDSyncLocksInternal",
                                           L"ZELDCreateVirtualComponentInternal"};
  // The leftover and About were there before installation, which then got through commands 17 and
  // 20 and stopped at 0.
  EXPECT_EQ(DefinitionNames(), names);
  EXPECT_NE(Command(17)->m_pHandler, nullptr);
}

TEST_F(CommandsTest, AnIconThatCannotBeLoadedFailsTheButtonAndLeavesNoIcon) {
  struct Case {
    const char* name;
    UINT smallIcon;
    UINT largeIcon;
  };
  Start();
  // Taken after Start, so icons that activation may hold are part of the baseline.
  const std::size_t icons = LiveIcons();
  // Each row spoils one icon and keeps the other loadable. In the second row a loaded icon 307 has
  // to be released again when 9999 is not found.
  for (const Case c : {Case{"small", 9998, 291}, Case{"large", 307, 9999}}) {
    SCOPED_TRACE(c.name);
    CCmdAbout command;
    CComBSTR name(L"ZELDIconTest");
    EXPECT_EQ(command.CreateButton(m_server, 1, name, 206, 206, 226, c.smallIcon, c.largeIcon, 2), E_FAIL);
    EXPECT_EQ(Definitions().FindButton(L"ZELDIconTest"), nullptr);
    EXPECT_EQ(LiveIcons(), icons);
  }
  CCmdAbout made;
  CComBSTR name(L"ZELDIconTest");
  // The same name works now, so the failed attempts left nothing behind in the host that would
  // block it.
  EXPECT_EQ(made.CreateButton(m_server, 1, name, 206, 206, 226, 307, 291, 2), S_OK);
  EXPECT_EQ(LiveIcons(), icons) << "the host copied the pictures; the icons are gone";
}

TEST_F(CommandsTest, ASecondStartOrAnEarlierRunsLeftoversLeaveOneDefinitionPerName) {
  ButtonDefinition* leftover = Definitions().AddLeftover(L"ZELDAbout", L"About");
  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  // Keyed by name, so a name defined twice in the first run would make the map smaller than the
  // list of buttons.
  std::map<std::wstring, ButtonDefinition*> first;
  for (ButtonDefinition* button : Definitions().Buttons()) first[button->InternalName()] = button;
  EXPECT_TRUE(leftover->IsDeleted());
  EXPECT_NE(Button(1), leftover);
  EXPECT_EQ(m_server->Deactivate(), S_OK);

  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  EXPECT_EQ(Definitions().Buttons().size(), first.size());
  for (ButtonDefinition* button : Definitions().Buttons()) {
    SCOPED_TRACE(button->InternalName());
    EXPECT_EQ(button->SinkCount(), 1u) << "the sink on the new definition";
    // Reads a definition of the first run after the second run replaced it. This relies on the
    // simulated host keeping deleted definition objects alive, as the IsDeleted check above does.
    EXPECT_EQ(first[button->InternalName()]->SinkCount(), 0u);
    EXPECT_NE(first[button->InternalName()], button);
  }
}

// --- Clicks ---------------------------------------------------------------

TEST_F(CommandsTest, EachButtonsClickRunsTheObjectOfItsIdAfterTheProbeExceptAbout) {
  // Version 10 is chosen because command 17 exists there, so each table entry with a name has a
  // button to click.
  Start(true, 10);
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  std::vector<int> runs;
  RecordRuns(runs);
  for (const ui::CommandEntry& entry : ui::CommandTable()) {
    if (entry.internalName == nullptr) continue;
    SCOPED_TRACE(entry.id);
    runs.clear();
    const int probes = Probes();
    // Click returns one result per connected sink. A list with a single S_OK thus proves that
    // exactly one handler answered.
    EXPECT_EQ(Button(entry.id)->Click(), std::vector<HRESULT>{S_OK});
    EXPECT_EQ(runs, std::vector<int>{entry.id});
    // About is the exception because it has to work without a PDM client; other commands probe the
    // client once per click.
    EXPECT_EQ(Probes() - probes, entry.id == 1 ? 0 : 1);
  }

  // The client is gone: only About still runs.
  m_boxes.QueueAnswer(IDNO);
  m_boxes.QueueAnswer(IDNO);
  m_pdm.answers[L"Prep #ZELKEY"].hr = E_FAIL;
  runs.clear();
  // Which error comes back is left open. What counts is that command 4 does not report success
  // and, by the last check, did not run.
  EXPECT_NE(Button(4)->Click(), std::vector<HRESULT>{S_OK});
  EXPECT_EQ(Button(1)->Click(), std::vector<HRESULT>{S_OK});
  EXPECT_EQ(runs, std::vector<int>{1});
}

TEST_F(CommandsTest, AClickAfterTheCommandIsGoneWhileTheHostKeptItsSinkDoesNothing) {
  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  // An own reference keeps the definition usable after the server is released.
  sim::host::Ref<ButtonDefinition> button(Button(4));
  // The host refuses the unadvise: it still holds the handler afterwards.
  button->Point(sim::host::ids::kButtonDefinitionEventsInterface)->FailNextUnadvise(E_FAIL);
  // The refused unadvise does not turn the deactivation into a failure.
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  // Has to follow Deactivate: the fixture's destructor calls through m_server as long as the core
  // still knows a server.
  m_server.Release();  // the server is gone as well
  const std::size_t requests = m_pdm.requests.size();
  EXPECT_EQ(button->Click(), std::vector<HRESULT>{S_OK});
  // No request was added, so the orphaned handler returned S_OK without even probing the client.
  EXPECT_EQ(m_pdm.requests.size(), requests);
}

TEST_F(CommandsTest, AboutShowsTheHintBeforeTheClientInitialisesTheAddIn) {
  Start();
  m_boxes.QueueAnswer(IDOK);
  // This object has no button. Execute is called directly and does not depend on one.
  CCmdAbout about;
  EXPECT_EQ(about.Execute(), S_OK);
  const std::vector<sim::host::ShownMessageBox> shown = m_boxes.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Velstrom Corvael Integration");
  EXPECT_EQ(shown[0].text,
            L"Attention!\nTo activate the Velstrom AddIn you have to open a document with Velstrom.\n\nAchtung!\nDas "
            L"Velstrom Zusatzmodul wird erst aktiviert, wenn Sie ein Dokument \u00fcber Velstrom \u00f6ffnen.");
  // The mask leaves the icon bits, so other flags of the style do not matter here.
  EXPECT_EQ(shown[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(shown[0].owner, m_host.App().MainWindow());
  EXPECT_TRUE(m_dialogs.Shown().empty());
}

TEST_F(CommandsTest, AboutShowsTheAboutBoxWithThePdmsTextsOnceInitialised) {
  std::filesystem::create_directories(pdmtest::Workspace());
  // Appending an empty path adds the trailing separator.
  m_pdm.answers[L"Prep $(WSPATH:|+)"].text = (pdmtest::Workspace() / "").wstring();
  m_pdm.answers[L"Utex crvt203"].text = L"Corvael Integration";
  m_pdm.answers[L"Utex crvt201"].text = L"Release";
  m_pdm.answers[L"Utex crvt202"].text = L"Copyright Brovane";
  Start();
  // Start alone does not initialise the core; without this call About would show its hint instead
  // of the dialog.
  CAddInCore::GetInstance()->Initialize();
  ASSERT_EQ(CAddInCore::GetInstance()->IsInitialized(), 1);
  m_dialogs.QueueAnswer({sim::host::DialogAction::Click(IDOK)});
  EXPECT_EQ(Button(1)->Click(), std::vector<HRESULT>{S_OK});

  const std::vector<sim::host::ScriptedDialog> shown = m_dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  const sim::host::DialogView& view = shown[0].views[0];
  EXPECT_EQ(view.templateId, 207);
  EXPECT_EQ(view.caption, std::wstring(CMsgHandler::TheMsgHandler()->GetCaption()));
  // The controls map to messages out of step: message 203 fills control 203, message 201 followed
  // by the version fills 204, and message 202 fills 205.
  const std::pair<int, const wchar_t*> texts[] = {
      {203, L"Corvael Integration"}, {204, L"Release 1.0.0.0"}, {205, L"Copyright Brovane"}};
  for (const auto& [id, text] : texts) {
    ASSERT_NE(view.Find(id), nullptr) << id;
    EXPECT_EQ(view.Find(id)->text, text) << id;
  }
  EXPECT_TRUE(shown[0].refusals.empty());
  EXPECT_TRUE(m_boxes.Shown().empty());
  // The fixture does not reset the message handler, so without this its instance would carry over
  // into later tests.
  CMsgHandler::DeleteInstanceForTesting();
}

// --- Placements -----------------------------------------------------------

// A control as the host shows it on a panel: its definitions' internal
// names, large or small, split or not.
std::wstring Describe(const sim::host::CommandControl& control) {
  // A large split button of commands 4, 5 and 6 becomes "split[4,5,6] L", and a small single
  // button of command 8 becomes "8 S".
  std::wstring text = control.IsSplit() ? L"split[" : L"";
  bool first = true;
  for (const std::wstring& name : control.Names()) {
    if (!first) text += L",";
    first = false;
    for (const ui::CommandEntry& entry : ui::CommandTable()) {
      if (entry.internalName != nullptr && name == entry.internalName) text += std::to_wstring(entry.id);
    }
  }
  if (control.IsSplit()) text += L"]";
  // The second flag is mentioned when it is missing, so the plain texts expected below also
  // require it to be set.
  return text + (control.IsLarge() ? L" L" : L" S") + (control.SecondFlag() ? L"" : L" without second flag");
}

TEST_F(CommandsTest, FillRibbonPanelsPlacesEachPanelsButtonsInOrder) {
  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  const std::map<ui::RibbonPanelSlot, std::vector<std::wstring>> expected = {
      {ui::kFileAssembly, {L"22 L", L"16 L", L"split[21,8] S", L"19 S"}},
      {ui::kFileDrawing, {L"16 L", L"8 S", L"19 S"}},
      {ui::kFilePart, {L"22 L", L"16 L", L"8 S", L"19 S"}},
      {ui::kFilePresentation, {L"22 L", L"16 L", L"8 S", L"19 S"}},
      {ui::kSynchronizeAssembly, {L"split[4,5,6] L", L"7 L"}},
      {ui::kSynchronizeDrawing, {L"split[4,5,6] L", L"7 L"}},
      {ui::kSynchronizePart, {L"split[4,5,6] L", L"7 L"}},
      {ui::kSynchronizePresentation, {L"split[4,5,6] L", L"7 L"}},
      {ui::kTransferDrawing, {L"13 L"}},
      {ui::kTransferPart, {L"13 L"}},
      {ui::kTransferPresentation, {L"13 L"}},
      {ui::kReplaceAssembly, {L"10 S", L"11 S", L"18 S"}},
      {ui::kBomAssembly, {L"12 L", L"20 L"}},
      {ui::kBomDrawing, {L"12 L", L"14 L"}},
      {ui::kOthersAssembly, {L"0 L", L"3 S", L"2 S", L"1 S"}},
      {ui::kOthersDrawing, {L"0 L", L"3 S", L"2 S", L"1 S"}},
      {ui::kOthersPart, {L"0 L", L"3 S", L"2 S", L"1 S"}},
      {ui::kOthersPresentation, {L"0 L", L"3 S", L"2 S", L"1 S"}},
      {ui::kOthersZeroDoc, {L"0 L", L"3 S", L"2 S", L"1 S"}},
  };
  // The Transfer panel of the Assembly tab was never made: its placements
  // fail unreported.
  sim::host::RibbonTab* tab = m_host.App().FindRibbon(L"Assembly")->Tab(L"id_GetStarted");
  std::map<ui::RibbonPanelSlot, sim::host::RibbonPanel*> panels;
  for (const auto& [slot, controls] : expected) {
    // The slot number makes the internal names distinct, which matters because the panels of all
    // document types share one tab here.
    panels[slot] = tab->Panels().AddPanel(L"Panel", L"ZELDPanel" + std::to_wstring(slot));
    m_server->RibbonPanel(slot) = panels[slot];
  }
  EXPECT_EQ(m_server->FillRibbonPanels(), S_OK);
  for (const auto& [slot, controls] : expected) {
    SCOPED_TRACE(slot);
    std::vector<std::wstring> shown;
    for (const sim::host::CommandControl* control : panels[slot]->Controls().Controls()) {
      shown.push_back(Describe(*control));
    }
    EXPECT_EQ(shown, controls);
  }

  // Again: a button already on its panel stays alone, a split button is
  // added once more.
  EXPECT_EQ(m_server->FillRibbonPanels(), S_OK);
  EXPECT_EQ(panels[ui::kOthersZeroDoc]->Controls().Count(), 4u);
  // Four controls from the first fill plus the split button added again.
  EXPECT_EQ(panels[ui::kFileAssembly]->Controls().Count(), 5u);

  // This slot is filled last, so its missing panel decides the result, while the missing Transfer
  // panel above left it at S_OK.
  m_server->RibbonPanel(ui::kOthersZeroDoc).Release();
  EXPECT_EQ(m_server->FillRibbonPanels(), E_POINTER) << "the last placement's result";
}

TEST_F(CommandsTest, AddToMenuWritesTheGroupFlagOfAFoundControlAndAddToBarLeavesItAlone) {
  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  sim::host::CommandBar* bar = m_host.App().Bars().AddBar(L"Velstrom", L"ZELDTestBar", 0xA901);
  sim::host::CommandBarControl* earlier = bar->Controls().AddButton(Button(4));

  CComPtr<IDispatch> control;
  EXPECT_EQ(Command(4)->AddToMenu(bar, control, 1), S_OK);
  EXPECT_EQ(control.p, static_cast<IDispatch*>(earlier));
  EXPECT_TRUE(earlier->BeginsGroup());
  // Command 6 is not on the bar yet, so a control is added for it. Together with the found control
  // of command 4 this makes the count of 2.
  EXPECT_EQ(Command(6)->AddToMenu(bar, control, 0), S_OK);
  EXPECT_FALSE(bar->Controls().FindControl(L"ZELDGetPropsInternal")->BeginsGroup());
  EXPECT_EQ(bar->Controls().Count(), 2u);

  // A popup's controls: About first, then command 4 without group flag.
  sim::host::CommandBar* popup = m_host.App().Bars().AddBar(L"Velstrom", L"ZELDTestPopup", 0xA905);
  sim::host::CommandBarControls& controls = popup->Controls();
  controls.AddButton(Button(1));
  sim::host::CommandBarControl* properties = controls.AddButton(Button(4));
  EXPECT_EQ(Command(4)->AddToBar(&controls, 1), S_OK);
  EXPECT_FALSE(properties->BeginsGroup()) << "a found control keeps its flag";
  // About is taken out and added anew, so unlike command 4 it does receive the group flag.
  EXPECT_EQ(Command(1)->AddToBar(&controls, 1), S_OK);
  const std::vector<std::wstring> order = {L"ZELDUpdatePropsInternal", L"ZELDAbout"};
  EXPECT_EQ(controls.Names(), order) << "About moves to the end";
  EXPECT_TRUE(controls.FindControl(L"ZELDAbout")->BeginsGroup());

  EXPECT_EQ(Command(4)->AddToMenu(nullptr, control, 0), E_POINTER);
  EXPECT_EQ(Command(4)->AddToBar(nullptr, 0), E_POINTER);
  // A command whose button was not created has no handler, and the calls below must report that
  // instead of using it.
  CCmdAbout withoutButton;
  EXPECT_EQ(withoutButton.AddToBar(&controls, 0), E_POINTER);
  EXPECT_EQ(withoutButton.AddToMenu(bar, control, 0), E_POINTER);
  EXPECT_EQ(withoutButton.SetEnabled(VARIANT_FALSE), E_POINTER);
  EXPECT_EQ(withoutButton.GetControlDefinition().p, nullptr);
}

TEST_F(CommandsTest, SetEnabledWritesTheDefinitionsFlag) {
  Start();
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  EXPECT_EQ(Command(9)->SetEnabled(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(Button(9)->Enabled());
  EXPECT_EQ(Command(9)->SetEnabled(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(Button(9)->Enabled());
  EXPECT_EQ(Command(9)->GetControlDefinition().p, static_cast<IDispatch*>(Button(9)));
}

// --- Deactivation ---------------------------------------------------------

TEST_F(CommandsTest, DeactivationDisconnectsEveryHandlerAndLeavesTheDefinitionsToTheHost) {
  // Nothing but the host holds this definition, so its count is the measure for the add-in's own
  // definitions after deactivation.
  ButtonDefinition* untouched = Definitions().AddLeftover(L"HostOwnCmd", L"Host");
  const ULONG hostOnly = untouched->RefCountForTesting();
  const ULONG application = m_host.App().RefCountForTesting();
  const ULONG definitions = Definitions().RefCountForTesting();
  // No bar, popup or tab: only the definitions and their handlers are made,
  // and no host control holds a definition.
  m_host.App().UserInterfaceManager().FailAlways(sim::host::ids::kCommandBars, E_FAIL);
  Start();
  EXPECT_EQ(m_server->InstallCommands(), E_FAIL);
  // Plain pointers, so the list itself does not raise the counts compared below.
  const std::vector<ButtonDefinition*> made = Definitions().Buttons();
  EXPECT_EQ(m_server->Deactivate(), S_OK);

  EXPECT_EQ(Definitions().Buttons().size(), made.size());
  for (ButtonDefinition* button : made) {
    SCOPED_TRACE(button->InternalName());
    EXPECT_EQ(button->SinkCount(), 0u);
    EXPECT_EQ(button->RefCountForTesting(), hostOnly);
  }
  // Equal counts here and in the next line mean that no reference taken during activation or
  // installation is left.
  EXPECT_EQ(m_host.App().RefCountForTesting(), application);
  EXPECT_EQ(Definitions().RefCountForTesting(), definitions);
}

}  // namespace
