// The insert-file dialog against the simulated Corvael and Kestrana: the
// caption and document types by the running command, the PDM's selection
// and what the host gets back (code, file, options map), for placing parts
// and assemblies (level of detail unless a Varigroup), spreadsheets with
// their options, the rule's placement and the commands the add-in leaves
// alone, placement by named constraints and a Varipiece factory whose
// member the PDM makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/VaripieceManager.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/Settings.h"
#include "lifecycle/base/PressButtonHook.h"
#include "lifecycle/PlaceFromPDMState.h"
#include "hosted_pdm_test.h"
#include "resource.h"
#include "sim/host/dialog_script.h"
#include "sim/host/families.h"
#include "sim/host/file_manager.h"
#include "sim/host/host_journal.h"
#include "sim/host/joinpins.h"
#include "sim/host/name_value_map.h"
#include "sim/host/selection.h"

namespace {

using namespace registrationtest;
using sim::host::DialogAction;

// The records differ in FILE_TYPE where the extension does not tell: Wheel.qpt and Screw.qpt are
// both parts, Frame.qam and Group.qam both assemblies. The [extensions] lines turn the dialog's
// filters into the types the PDM is asked for, and the quotes in SHORT_DESC have to survive the
// way to the new member.
constexpr wchar_t kFixture[] =
    LR"(
[document 7101]
path = {folder}\Wheel.qpt
FILE_TYPE = QPT

[document 7102]
path = {folder}\Frame.qam
FILE_TYPE = QAM

[document 7103]
path = {folder}\Group.qam
FILE_TYPE = VARIGROUP

[document 7104]
path = {folder}\Table.xls
FILE_TYPE = XLS

[document 7105]
path = {folder}\Screw.qpt
FILE_TYPE = VARIPIECE
SHORT_DESC = Screw "M6"

[extensions]
qpt = QPT VARIPIECE
qam = QAM
dwf = DWF_MARKUP DWF
dws = DWFSTD

[texts]
CRVT658 = The command offers no file types.
)";

// Each test sets a running command and the PDM's answer, lets the host raise its insert dialog,
// and then compares the journal's line, the PDM's dialogs and the file the host received.
class InsertDialogTest : public FileDialogTest {
 protected:
  InsertDialogTest() : FileDialogTest(L"OnInsertFileDialog") {}
  std::wstring OwnFixture() const override { return kFixture; }
  void SetUp() override {
    FileDialogTest::SetUp();
    assembly_ = Track(New(DocumentType::kAssembly));
    // The settings are one object for the whole program, so they are set for every test; the
    // joinpin test switches m_bUseJoinpins on and leaves it on.
    CSettings::GetInstance()->m_bShowJoinpinsDialog = 0;
    CSettings::GetInstance()->m_bUseJoinpins = 0;
    // Both assemblies get levels of detail, so that the missing question for Group.qam can only
    // come from its type and not from a lack of levels.
    host_.App().Files().SetLevelsOfDetail(Folder() + L"\\Frame.qam", {L"Master", L"Light"});
    host_.App().Files().SetLevelsOfDetail(Folder() + L"\\Group.qam", {L"Master", L"Light"});
  }
  void TearDown() override {
    // This state outlives the fixture, and the rule's placement leaves the mark at 1, which the
    // next test would otherwise start with.
    GetPlaceFromPDMState()->m_bPlacingChosenFile = 0;
    FileDialogTest::TearDown();
  }
  // The PDM's selection dialogs shown since `from`.
  std::vector<sim::pdm::ShownDialog> SelectionsFrom(std::size_t from) {
    // The list grows over the whole test. A caller notes its size before an insertion and passes
    // it here, so that it sees only the dialogs of that insertion.
    const auto shown = client_.Core().ModelForTesting().Dialogs().Shown();
    return std::vector<sim::pdm::ShownDialog>(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end());
  }

  Document* assembly_ = nullptr;
};

// The order matters: the expected types follow it. The dwf filter stands for DWF_MARKUP and DWF,
// which are both dropped, while DWFSTD stays although it begins with DWF; what is left is QPT
// VARIPIECE DWFSTD QAM.
const std::vector<std::wstring> kPlaceFilters = {L"DWF Files (*.dwf)|*.dwf", L"Part Files (*.qpt)|*.qpt",
                                                 L"Standards (*.dws)|*.dws", L"Assembly Files (*.qam)|*.qam"};

TEST_F(InsertDialogTest, TheInsertRoadsAnswerTheirCaptionsTypesCodesAndFiles) {
  struct Case {
    const char* name;
    LONG type;
    const wchar_t* command;
    std::vector<std::wstring> filters;
    const wchar_t* selected;  // the PDM's answer below the folder; "": none chosen; null: no answer
    bool selectionFails;
    std::vector<std::vector<DialogAction>> user;
    LONG code;
    const wchar_t* procedure;  // the PDM's selection dialog; null: none shown
    const wchar_t* title;
    const wchar_t* types;
    const wchar_t* chosen;  // below the folder; null: the name stays empty
  };
  // In these cases the code is 513 when a file goes to the host, 514 when the PDM fails and 515
  // when no file was chosen or none could be asked for. The two northwest arrow cases differ in
  // their filter: "None|" has no pattern and so yields no types, which ends in a message instead
  // of a selection.
  const Case cases[] = {
      {"placing a part: whole markup entries removed",
       2054,
       L"AssemblyPlaceComponentCmd",
       kPlaceFilters,
       L"\\Wheel.qpt",
       false,
       {},
       513,
       L"SelectDocument",
       L"#Txcrvt243",
       L"QPT VARIPIECE DWFSTD QAM",
       L"\\Wheel.qpt"},
      {"placing an assembly: its level of detail",
       2054,
       L"AssemblyPlaceComponentCmd",
       kPlaceFilters,
       L"\\Frame.qam",
       false,
       {{DialogAction::Choose(IDC_LOD_NAMES, L"Light"), DialogAction::Click(IDOK)}},
       513,
       L"SelectDocument",
       L"#Txcrvt243",
       L"QPT VARIPIECE DWFSTD QAM",
       L"\\Frame.qam<Light>"},
      {"placing a Varigroup: no level of detail",
       2054,
       L"AssemblyPlaceComponentCmd",
       kPlaceFilters,
       L"\\Group.qam",
       false,
       {},
       513,
       L"SelectDocument",
       L"#Txcrvt243",
       L"QPT VARIPIECE DWFSTD QAM",
       L"\\Group.qam"},
      {"the PDM fails",
       2054,
       L"AssemblyPlaceComponentCmd",
       kPlaceFilters,
       nullptr,
       true,
       {},
       514,
       nullptr,
       nullptr,
       nullptr,
       nullptr},
      {"the selection left",
       2054,
       L"AssemblyPlaceComponentCmd",
       kPlaceFilters,
       L"",
       false,
       {},
       515,
       L"SelectDocument",
       L"#Txcrvt243",
       L"QPT VARIPIECE DWFSTD QAM",
       nullptr},
      {"a named command not in the table",
       2048,
       L"AppInsertObjectCmd",
       {L"Part Files (*.qpt)|*.qpt"},
       L"\\Wheel.qpt",
       false,
       {},
       513,
       L"SelectDocument",
       L"#Txcrvt299",
       L"QPT VARIPIECE",
       L"\\Wheel.qpt"},
      {"an image: MISC added",
       2048,
       L"AppInsertImageCmd",
       {L"Part Files (*.qpt)|*.qpt"},
       L"\\Wheel.qpt",
       false,
       {},
       513,
       L"SelectDocument",
       L"#Txcrvt535",
       L"QPT VARIPIECE MISC",
       L"\\Wheel.qpt"},
      {"the northwest arrow without file types",
       2048,
       L"AppSelectNorthwestArrowCmd",
       {L"None|"},
       nullptr,
       false,
       {},
       515,
       nullptr,
       nullptr,
       nullptr,
       nullptr},
      {"the northwest arrow with parts",
       2048,
       L"AppSelectNorthwestArrowCmd",
       {L"Part Files (*.qpt)|*.qpt"},
       L"\\Wheel.qpt",
       false,
       {},
       513,
       L"SelectDocument",
       L"#Txcrvt640",
       L"QPT VARIPIECE",
       L"\\Wheel.qpt"},
  };
  // All cases run in one fixture, so whatever piles up (the PDM's dialogs, the journal, the
  // message boxes) is either measured from a starting point, cleared, or counted once at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
    RunCommand(c.type, c.command);
    // Without a selection no answer is scripted, so none is left over for a later case.
    if (c.selected != nullptr)
      client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
        m.Dialogs().ScriptAnswer(L"SelectDocument", *c.selected != L'\0' ? Folder() + c.selected : std::wstring());
      });
    // The request for the selection itself fails, so the PDM shows no dialog and the case expects
    // none.
    if (c.selectionFails)
      client_.Core().FailMatchingRequest(
          sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"choosenDocument="), E_FAIL);
    // Taken before the insertion, as the start for SelectionsFrom.
    const std::size_t before = client_.Core().ModelForTesting().Dialogs().Shown().size();
    sim::host::DialogScript user;
    // One answer for each add-in dialog that is expected; they have to be queued before the
    // insertion raises the dialogs.
    for (const std::vector<DialogAction>& answer : c.user) user.QueueAnswer(answer);
    // DialogLine returns the first line of the event, which would otherwise be the previous
    // case's.
    host_.App().Journal().Clear();
    std::wstring chosen;
    // The result tells how the host's own placement ended, which the joinpin test checks; here the
    // journal and the chosen file count.
    IGNORE_RESULT(host_.User().InsertThroughDialog(nullptr, c.filters, nullptr, &chosen));
    EXPECT_NE(DialogLine().find(L"S_OK, code " + std::to_wstring(c.code)), std::wstring::npos) << DialogLine();
    // As many dialogs as queued answers: one for the level of detail of Frame.qam, and none in the
    // other cases, Group.qam included.
    EXPECT_EQ(user.Shown().size(), c.user.size());
    const auto selections = SelectionsFrom(before);
    if (c.procedure != nullptr) {
      // Ends the test when the count is wrong, because the next lines read the first element.
      ASSERT_EQ(selections.size(), 1u);
      EXPECT_EQ(selections[0].procedure, c.procedure);
      EXPECT_EQ(selections[0].title, c.title);
      EXPECT_EQ(selections[0].types, c.types);
    } else {
      EXPECT_TRUE(selections.empty());
    }
    // The host receives the level of detail as part of the name: Frame.qam with the level Light
    // arrives as "\Frame.qam<Light>" below the folder.
    EXPECT_EQ(chosen, c.chosen != nullptr ? Folder() + c.chosen : std::wstring());
  }
  // Counted after all cases, so the single box also shows that no case but the arrow without file
  // types raised one, not even the failing PDM.
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  if (!boxes_.Shown().empty()) {
    EXPECT_EQ(boxes_.Shown()[0].text, L"The command offers no file types.");
  }
}

// The command's type decides here. AppInsertObjectCmd above is not in the table by its name, yet
// its type 2048 gets it handled; type 4242 does not.
TEST_F(InsertDialogTest, ACommandTypeNotInTheTableIsLeftAlone) {
  RunCommand(4242, L"SomeHostCmd");
  // 77 is none of the codes the add-in answers with in these tests, so finding it in the journal
  // shows that the handler left the event's code as it was.
  host_.User().SetPresetHandlingCode(77);
  IGNORE_RESULT(host_.User().InsertThroughDialog(nullptr, kPlaceFilters));
  host_.User().SetPresetHandlingCode(514);
  EXPECT_NE(DialogLine().find(L"S_OK, code 77"), std::wstring::npos) << DialogLine();
  EXPECT_TRUE(client_.Core().ModelForTesting().Dialogs().Shown().empty());
}

// The options reach the map only when the dialog ends with OK and the event brought a map. Escape
// gives 515, as when no file is selected, and OK without a map gives 514, as when the PDM fails.
TEST_F(InsertDialogTest, ASpreadsheetsOptionsGoIntoTheHostsMapAfterOkOnly) {
  struct Case {
    const char* name;
    std::vector<DialogAction> user;
    bool withMap;
    LONG code;
    bool optionsWritten;
  };
  const Case cases[] = {
      {"embedded from B2",
       {DialogAction::Click(IDC_PARAOPTION_EMBED), DialogAction::Type(IDC_PARAOPTION_START_CELL, L"B2"),
        DialogAction::Click(IDOK)},
       true,
       513,
       true},
      {"dialog closed", {DialogAction::Escape()}, true, 515, false},
      {"no map in the event", {DialogAction::Click(IDOK)}, false, 514, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCommand(2342, L"AppInsertSpreadsheetCmd");
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Table.xls"); });
    const std::size_t before = client_.Core().ModelForTesting().Dialogs().Shown().size();
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    host_.App().Journal().Clear();
    // A fresh map for each case, so that the counts start at zero; the reference keeps it alive
    // for the checks after the insertion.
    sim::host::Ref<sim::host::NameValueMap> options = sim::host::Make<sim::host::NameValueMap>();
    std::wstring chosen;
    IGNORE_RESULT(host_.User().InsertThroughDialog(nullptr, {L"Excel (*.xls)|*.xls"},
                                                   c.withMap ? options.get() : nullptr, &chosen));
    EXPECT_NE(DialogLine().find(L"S_OK, code " + std::to_wstring(c.code)), std::wstring::npos) << DialogLine();
    const auto selections = SelectionsFrom(before);
    // The PDM is asked once in every case, also in those that end without options.
    ASSERT_EQ(selections.size(), 1u);
    // More types are asked for than the filter offers: it names only *.xls, yet assemblies and
    // parts are included.
    EXPECT_EQ(selections[0].types, L"XLS QAM QPT");
    EXPECT_EQ(selections[0].title, L"#Txcrvt242");
    if (c.optionsWritten) {
      ASSERT_EQ(options->Count(), 2u);
      ASSERT_NE(options->Find(L"StartCell"), nullptr);
      // The type is checked along with the value, because a VARIANT's value can be read only
      // through the member that its vt names: a text for the cell, a number for the flag.
      EXPECT_EQ(static_cast<const VARIANT&>(*options->Find(L"StartCell")).vt, VT_BSTR);
      EXPECT_STREQ(static_cast<const VARIANT&>(*options->Find(L"StartCell")).bstrVal, L"B2");
      ASSERT_NE(options->Find(L"Embed"), nullptr);
      EXPECT_EQ(static_cast<const VARIANT&>(*options->Find(L"Embed")).vt, VT_I4);
      EXPECT_EQ(static_cast<const VARIANT&>(*options->Find(L"Embed")).lVal, 1);
    } else {
      EXPECT_EQ(options->Count(), 0u);
    }
  }
}

TEST_F(InsertDialogTest, TheRulesPlacementIsTrackedAndMarkedAsItsOwn) {
  Document* part = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Wheel.qpt", &part), S_OK);
  // The assembly is made active before Track counts the part's references, so that they are
  // counted in the same state as at the end of the test.
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  Track(part);
  // Type and filter are those of the AppInsertObjectCmd case; only the name differs, and with it
  // the title (#Txcrvt770 instead of #Txcrvt299) and the mark in the state.
  RunCommand(2048, L"Rulekit.PlaceComponent");
  client_.Core().EditModel(
      [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Wheel.qpt"); });
  std::wstring chosen;
  IGNORE_RESULT(host_.User().InsertThroughDialog(nullptr, {L"Part Files (*.qpt)|*.qpt"}, nullptr, &chosen));
  EXPECT_NE(DialogLine().find(L"S_OK, code 513"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(chosen, Folder() + L"\\Wheel.qpt");
  // The mark is still set after the insertion has returned, for the placement that follows;
  // TearDown clears it.
  EXPECT_EQ(GetPlaceFromPDMState()->m_bPlacingChosenFile, 1);
  const auto shown = client_.Core().ModelForTesting().Dialogs().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, L"#Txcrvt770");
}

TEST_F(InsertDialogTest, APlacementByNamedConstraintsIsTheAddInsAndTheHostPlacesNothing) {
  struct Case {
    const char* name;
    std::vector<std::wstring> joinpins;  // what the chosen part offers; the assembly offers "Axis"
    LONG code;
    HRESULT hostPlacement;                    // S_OK: the host placed the file itself
    std::vector<const wchar_t*> addInPlaced;  // below the folder
    std::size_t constraints;
    std::vector<LONG> started;
  };
  // Joinpins connect by equal names. "Axis" meets the assembly's "Axis": one constraint, one
  // placed part, and code 515 keeps the host from placing the file a second time. "Rim" meets
  // nothing: the assembly is left without part or constraint, and 513 hands the file to the host.
  const Case cases[] = {
      {"connected: placed, the host's own placement abandoned", {L"Axis"}, 515, E_ABORT, {L"\\Wheel.qpt"}, 1, {2352}},
      {"nothing connected: taken out again, the host places it", {L"Rim"}, 513, S_OK, {}, 0, {}},
  };
  CSettings::GetInstance()->m_bUseJoinpins = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new assembly for each case, so that its parts and constraints are counted from zero.
    Document* assembly = New(DocumentType::kAssembly);
    sim::host::ConstraintsOf(*assembly).SetJoinpins({L"Axis"});
    Document* wheel = nullptr;
    ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Wheel.qpt", &wheel), S_OK);
    // Both cases use the same file, so its joinpins are set anew before each insertion.
    sim::host::ConstraintsOf(*wheel).SetJoinpins(c.joinpins);
    // Counted while the fixture's assembly is active, as at the end.
    ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
    Track(assembly);
    // The insertion goes into this assembly, so it is active while the dialog runs, no longer the
    // fixture's.
    ASSERT_EQ(host_.User().ActivateDocument(assembly), S_OK);
    RunCommand(2054, L"AssemblyPlaceComponentCmd");
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Wheel.qpt"); });
    host_.App().Journal().Clear();
    // The list of started commands also grows over the cases; only what lies behind this point
    // belongs to the current one.
    const std::size_t started = host_.App().StartedCommands().size();
    EXPECT_EQ(host_.User().InsertThroughDialog(assembly, {L"Part Files (*.qpt)|*.qpt"}), c.hostPlacement);
    EXPECT_NE(DialogLine().find(L"S_OK, code " + std::to_wstring(c.code)), std::wstring::npos) << DialogLine();
    Lines addInPlaced;
    for (const wchar_t* name : c.addInPlaced) addInPlaced.push_back(Folder() + name);
    EXPECT_EQ(Placed(assembly), addInPlaced);
    EXPECT_EQ(sim::host::ConstraintsOf(*assembly).Count(), c.constraints);
    EXPECT_EQ(std::vector<LONG>(host_.App().StartedCommands().begin() + static_cast<std::ptrdiff_t>(started),
                                host_.App().StartedCommands().end()),
              c.started);
    // Brings the host back to where Track counted the assembly: nothing selected in it and the
    // fixture's assembly active.
    sim::host::SelectSetOf(*assembly).Clear();
    ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  }
}

TEST_F(InsertDialogTest, AVaripieceFactoryPressesTheNextMemberButtonAndTheMemberComesFromThePdm) {
  // {n} counts the new documents, so the first member becomes \Members\U1.qpt.
  NameNewDocuments(L"VARIPIECEUSER", L"\\Members\\U{n}.qpt");
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  RunCommand(2054, L"AssemblyPlaceComponentCmd");
  client_.Core().EditModel(
      [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Screw.qpt"); });
  std::wstring chosen;
  IGNORE_RESULT(host_.User().InsertThroughDialog(nullptr, kPlaceFilters, nullptr, &chosen));
  // For the host this is an ordinary choice: it gets the factory's file with 513, and the member
  // is settled only when the host places it.
  EXPECT_NE(DialogLine().find(L"S_OK, code 513"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(chosen, Folder() + L"\\Screw.qpt");
  // The factory's description waits for the member; the hook for the
  // host's next dialog.
  EXPECT_EQ(std::wstring(theVaripieceManager.GetInsertMode()), L"Screw \"M6\"");
  EXPECT_NE(g_hPressButtonHook, nullptr);

  // The host places the factory: its member dialog comes, no designer
  // touches it.
  Document* factory = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(chosen, &factory), S_OK);
  // The factory's table calls its member M6X20.qpt; the checks below expect U1.qpt, so the file
  // name has to come from the PDM and not from the table.
  sim::host::FamilyFactory* family =
      sim::host::MakeFamilyFactory(host_, factory, {L"Screw", L"DIN-912"}, {{L"M6X20.qpt", L"Screw M6x20"}});
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  // The first insertion left a line of the same event, with the factory's file, and DialogLine
  // would return that one.
  host_.App().Journal().Clear();
  const std::size_t selections = client_.Core().ModelForTesting().Dialogs().Shown().size();
  Document* member = nullptr;
  ASSERT_EQ(sim::host::PlaceVaripieceMember(host_, assembly_, family, 0, &member), S_OK);
  ASSERT_NE(member, nullptr);
  // From here on the host's references stay as they are.
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  Track(factory);
  Track(member);

  const std::wstring memberFile = Folder() + L"\\Members\\U1.qpt";
  const Lines journal = host_.App().Journal().Lines();
  // This line shows that the hook pressed the button for a custom member in the host's dialog,
  // since no answer for that dialog is scripted here.
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"member dialog: custom member"), journal.end());
  EXPECT_NE(DialogLine().find(L"S_OK, code 513, file '" + memberFile + L"'"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(member->FullFileName(), memberFile);
  EXPECT_EQ(Placed(assembly_), Lines{memberFile});
  EXPECT_EQ(std::wstring(g_strVaripieceMemberFileName), memberFile);
  // The member's record is the PDM's, with the factory's description; the
  // PDM's selection was not shown again for it.
  const sim::pdm::Record* record = RecordOf(memberFile);
  // The record is looked up by the member's file and must exist before its fields are read.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fields.at(L"SHORT_DESC"), L"Screw \"M6\"");
  for (const sim::pdm::ShownDialog& shown : SelectionsFrom(selections)) EXPECT_NE(shown.procedure, L"SelectDocument");
  // The pressed dialog is gone, and the hook with it.
  EXPECT_EQ(g_hPressButtonHook, nullptr);
  // The press is reset as well, so the next member dialog starts without a trace of this one.
  EXPECT_EQ(g_bButtonPressed, 0u);
}

}  // namespace
