// Bringing host documents up to date with the PDM: the property and
// display-name passes in their named host transactions with the host
// windows disabled, the modes the update mask chooses, the host's own update
// of a reference tree, the family file-type switch with the file's new name,
// and the level of detail an assembly is opened with.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/base/CorvaelTransaction.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "simulated_pdm.h"

namespace {

namespace fs = std::filesystem;
using sim::host::Document;
using sim::host::DocumentType;
using sim::host::Variant;
namespace ids = sim::host::ids;
using sim::pdm::PdmModel;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The part 1001 starts out used by the assembly 1002, so a test that wants the part's type to
// change has to clear that reference first. The values 0 and 2 under document type QPT are what an
// update mask with bit 2 takes: no property pass, and a display-name pass with recursive 1.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
FILE_TYPE = QPT

[document 1002]
FILE_TYPE = QAM
references = 1001

[document type QPT]
AutomaticPropertyUpdate = 0
AutomaticBrowserNameUpdate = 2

[texts]
CRVT227 = Updating properties
CRVT552 = Updating display names
crvt282 = The part is used.
crvt283 = Its type
crvt284 = cannot become
crvt285 = now.
crvt286 = Remove it from the assemblies first.

[symbols]
USERID = designer
)";

// One pass as the property manager saw it.
struct Pass {
  std::wstring kind;
  int recursive;
  // Names of the transactions started but not yet ended at the moment of the call.
  std::vector<std::wstring> openTransactions;
  bool mainWindowEnabled;
  // Copy of m_nToAllAnswer1 taken during the pass, since the setting is back at 0 once the run has
  // returned.
  UINT toAllState;
};

// Takes the property manager's place behind the link: a pass is recorded through observe and
// answered with a preset result, so a test decides what the run gets back.
class RecordingPasses final : public IPropertyPassLink {
 public:
  // Filled in by the fixture, because the snapshot needs its host. A pass arriving while this is
  // empty would throw std::bad_function_call.
  std::function<Pass(const wchar_t*, int)> observe;
  std::vector<Pass> passes;
  std::vector<int> refusedFlags;
  HRESULT propertyResult = S_OK;
  HRESULT nameResult = S_OK;

  void SetWriteRefused(int refused) override { refusedFlags.push_back(refused); }
  HRESULT UpdateProperties(IDispatch*, int recursive) override {
    passes.push_back(observe(L"properties", recursive));
    return propertyResult;
  }
  HRESULT UpdateDisplayNames(IDispatch*, int recursive) override {
    passes.push_back(observe(L"names", recursive));
    return nameResult;
  }
};

// Starts the server on the fixture text, routes both passes to passes_ and leaves one part
// document that carries the key 1001.
class UpdateWorkflowsTest : public pdmtest::ActivatedServerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartServer(kFixture));
    passes_.observe = [this](const wchar_t* kind, int recursive) {
      std::vector<std::wstring> open;
      // Started() still lists transactions that have ended. Without the filter, the names pass of
      // a run with both passes would also report ZELDUpdateProperties.
      for (const auto& transaction : host_.App().Transactions().Started()) {
        if (!transaction->IsEnded()) open.push_back(transaction->Name());
      }
      return Pass{kind, recursive, open, IsWindowEnabled(MainWindow()) != FALSE,
                  CSettings::GetInstance()->m_nToAllAnswer1};
    };
    corelinks::SetPropertyPasses(&passes_);
    part_ = host_.User().NewDocument(DocumentType::kPart);
    CAddInCore::GetInstance()->SetKeyForDocument(part_, L"1001");
  }
  void TearDown() override {
    // Both links are raw pointers to objects of the test: passes_ goes with the fixture, and the
    // choice of the level-of-detail test is local to its body. They are cleared before the server
    // stops, so that its shutdown cannot call through them.
    corelinks::SetPropertyPasses(nullptr);
    corelinks::SetLevelOfDetailChoice(nullptr);
    StopServer();
  }

  HWND MainWindow() {
    // The host gives the handle as a 32-bit LONG. The step through LONG_PTR sign-extends it, which
    // is how a window handle is widened on 64-bit Windows.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(host_.App().Property(ids::kMainWindow).lVal));
  }

  RecordingPasses passes_;
  Document* part_ = nullptr;
};

// Mode 0 skips a pass, 1 runs it with recursive 0 and 2 with recursive 1. One mode of 2 is enough
// to set the to-all state for the whole run: with modes 2 and 1 the names pass has recursive 0 and
// still sees 1, while modes 1 and 0 leave it at 0.
TEST_F(UpdateWorkflowsTest, EachPassRunsInItsNamedTransactionWithTheHostWindowDisabled) {
  struct Case {
    int propertyMode;
    int nameMode;
    std::vector<std::wstring> passes;  // kind and recursive flag
    UINT toAllDuring;
    std::vector<std::wstring> statusTexts;
  };
  const Case cases[] = {
      {2, 1, {L"properties 1", L"names 0"}, 1, {L"Velstrom Professional: Updating display names"}},
      {0, 2, {L"names 1"}, 1, {}},
      {1, 0, {L"properties 0"}, 0, {L"Velstrom Professional: Updating properties"}},
      {0, 0, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.propertyMode << " " << c.nameMode);
    passes_.passes.clear();
    passes_.refusedFlags.clear();
    // The host's list of started transactions grows from case to case, so only the difference
    // counts: two more for modes 2 and 1, none for 0 and 0.
    const std::size_t started = host_.App().Transactions().Started().size();
    EXPECT_EQ(CAddInCore::GetInstance()->UpdatePropertiesAndNames(part_, c.propertyMode, c.nameMode), S_OK);
    std::vector<std::wstring> seen;
    for (const Pass& pass : passes_.passes) {
      seen.push_back(pass.kind + L" " + std::to_wstring(pass.recursive));
      const std::wstring expected = pass.kind == L"properties" ? L"ZELDUpdateProperties" : L"ZELDUpdateDisplayNames";
      // Comparing the whole list also proves that the property transaction has ended before the
      // display-name transaction begins.
      EXPECT_EQ(pass.openTransactions, std::vector<std::wstring>{expected});
      EXPECT_FALSE(pass.mainWindowEnabled);
      EXPECT_EQ(pass.toAllState, c.toAllDuring);
    }
    EXPECT_EQ(seen, c.passes);
    EXPECT_EQ(host_.App().Transactions().Started().size(), started + c.passes.size());
    EXPECT_EQ(host_.App().Transactions().OpenCount(), 0u);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
    EXPECT_EQ(CSettings::GetInstance()->m_nToAllAnswer1, 0u) << "the batch mode ends with the run";
    // The flag is reset to 0 exactly once per run, even when neither pass is chosen.
    EXPECT_EQ(passes_.refusedFlags, std::vector<int>{0});
  }
  EXPECT_EQ(CAddInCore::GetInstance()->UpdatePropertiesAndNames(nullptr, 1, 1), E_POINTER);
}

// Both passes run although the first fails, and its E_FAIL is replaced by the result of the
// second. E_FAIL comes back only when the display-name pass is left out.
TEST_F(UpdateWorkflowsTest, TheResultIsThatOfTheLastPass) {
  passes_.propertyResult = E_FAIL;
  // A positive number is a success value as an HRESULT, but it has to reach the caller unchanged
  // and not as S_OK.
  passes_.nameResult = 1223;
  EXPECT_EQ(CAddInCore::GetInstance()->UpdatePropertiesAndNames(part_, 1, 1), 1223);
  EXPECT_EQ(CAddInCore::GetInstance()->UpdatePropertiesAndNames(part_, 1, 0), E_FAIL);
}

// Bit 1 asks for both passes, and bit 4 makes them recursive. Bit 2 hands the choice to the PDM's
// document type and outweighs bit 4, so 3 and 7 give the same single pass.
TEST_F(UpdateWorkflowsTest, TheUpdateMaskChoosesTheModesOnceAndIsResetAfterwards) {
  struct Case {
    int mask;
    std::vector<std::wstring> passes;
  };
  const Case cases[] = {
      {1, {L"properties 0", L"names 0"}},
      {1 | 4, {L"properties 1", L"names 1"}},
      // The PDM's values of the part's document type: no properties, every
      // referenced document's display names.
      {3, {L"names 1"}},
      {1 | 2 | 4, {L"names 1"}},
  };
  CAddInCore* core = CAddInCore::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    passes_.passes.clear();
    // The mask holds for one UpdateDocument call. Afterwards it is back at 3, so it has to be set
    // again in each round.
    core->SetUpdateMode(c.mask);
    EXPECT_EQ(core->UpdateDocument(part_), S_OK);
    std::vector<std::wstring> seen;
    for (const Pass& pass : passes_.passes) seen.push_back(pass.kind + L" " + std::to_wstring(pass.recursive));
    EXPECT_EQ(seen, c.passes);
    EXPECT_EQ(core->GetUpdateMode(), 3);
  }
  // This document has no key, so there is nothing in the PDM to update it from. The call still
  // returns 0 and still puts the mask back.
  Document* unknown = host_.User().NewDocument(DocumentType::kPart);
  core->SetUpdateMode(7);
  EXPECT_EQ(core->UpdateDocument(unknown), 0);
  EXPECT_EQ(core->GetUpdateMode(), 3);
}

// A referenced document is updated when the host says it needs it, so waiting gets one call and
// current none. The assembly gets its call because it is dirty, though its own needs-update flag
// is not set.
TEST_F(UpdateWorkflowsTest, TheHostsOwnUpdateRunsThroughTheReferenceTree) {
  Document* assembly = host_.User().NewDocument(DocumentType::kAssembly);
  Document* waiting = host_.User().NewDocument(DocumentType::kPart);
  Document* current = host_.User().NewDocument(DocumentType::kPart);
  assembly->AddReference(waiting);
  assembly->AddReference(current);
  waiting->SetProperty(ids::kNeedsUpdate, Variant::Bool(true));
  assembly->SetProperty(ids::kDirty, Variant::Bool(true));
  CAddInCore::GetInstance()->UpdateReferencedDocuments(assembly);
  EXPECT_EQ(waiting->CallCountForTesting(ids::kUpdate), 1);
  EXPECT_EQ(current->CallCountForTesting(ids::kUpdate), 0);
  EXPECT_EQ(assembly->CallCountForTesting(ids::kUpdate), 1) << "once more for the dirty assembly";
}

// The wrapper starts its transaction in the constructor and ends it in the destructor, so the
// inner blocks mark its lifetime. With an empty name or a null document it starts nothing, and its
// destructor has to cope with a null m_pTransaction.
TEST_F(UpdateWorkflowsTest, ATransactionWithoutNameOrDocumentHoldsNothing) {
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  {
    CCorvaelTransaction unnamed(application, part_, CString());
    // Asking for the flag without a transaction exercises the destructor's path that would
    // otherwise write to one.
    unnamed.m_bSetFlagOnEnd = VARIANT_TRUE;
    CCorvaelTransaction withoutDocument(application, nullptr, L"ZELCOPYBYVLX");
    EXPECT_FALSE(unnamed.m_pTransaction);
    EXPECT_FALSE(withoutDocument.m_pTransaction);
  }
  EXPECT_TRUE(host_.App().Transactions().Started().empty());
  {
    CCorvaelTransaction copy(application, part_, L"ZELCOPYBYVLX");
    copy.m_bSetFlagOnEnd = VARIANT_TRUE;
    EXPECT_EQ(host_.App().Transactions().OpenCount(), 1u);
  }
  // A fatal check, because the next lines index the first element.
  ASSERT_EQ(host_.App().Transactions().Started().size(), 1u);
  EXPECT_TRUE(host_.App().Transactions().Started()[0]->IsEnded());
  EXPECT_TRUE(host_.App().Transactions().Started()[0]->EndFlag()) << "set after the end";
}

// Adds a real file on disk to the part, since these tests look at which file is left after a save
// under a new name.
class FamilyFileTypeTest : public UpdateWorkflowsTest {
 protected:
  void SetUp() override {
    UpdateWorkflowsTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder;
    // remove_all clears what an aborted run with the same id may have left.
    folder_ = fs::temp_directory_path() / ("update_workflows_test_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "Bracket.crvprt") << "part";
    part_->SetProperty(ids::kFullFileName, Variant::String(Path(L"Bracket.crvprt")));
  }
  void TearDown() override {
    fs::remove_all(folder_);
    UpdateWorkflowsTest::TearDown();
  }
  std::wstring Path(const wchar_t* name) const { return (folder_ / name).wstring(); }
  // The PDM's document name before and after the type changes.
  void NamesInPdm(const std::wstring& before, const std::wstring& after) {
    // Both replies are queued for the same request and used in order, so the first question gets
    // the old name and the second, after the type change, the new one.
    const RequestMatcher name = RequestMatcher::Containing(RequestKind::kPrep, L"#DOCNAME0");
    client_.Core().ScriptReply(name, Reply::Text(before));
    client_.Core().ScriptReply(name, Reply::Text(after));
  }
  std::wstring FileType() {
    // The local copy of the model keeps the record alive while its field is read. Record 1001 has
    // to exist, as the result of the search is not checked.
    const PdmModel model = client_.Core().ModelForTesting();
    return model.FindRecord(sim::pdm::Folder::kDocuments, L"1001")->Field(L"FILE_TYPE").value_or(L"");
  }

  fs::path folder_;
};

// The old file is deleted only after a successful save under a truly different name. In the
// letter-case row both names mean one file on Windows, so deleting the old one would delete the
// new one too; that row expects a save and a file that still exists.
TEST_F(FamilyFileTypeTest, TheOldFileGoesOnlyOnceTheNewOneIsWritten) {
  struct Case {
    const char* name;
    const wchar_t* newName;
    bool saveAsFails;
    const wchar_t* fileAfter;
    bool oldFileKept;
  };
  const Case cases[] = {
      {"renamed", L"Bracket-F.crvprt", false, L"Bracket-F.crvprt", false},
      {"the save as fails", L"Bracket-F.crvprt", true, L"Bracket.crvprt", true},
      {"the name differs in letter case only", L"BRACKET.crvprt", false, L"BRACKET.crvprt", true},
      {"the PDM keeps the name", L"Bracket.crvprt", false, L"Bracket.crvprt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The renamed case deletes this file, so every round writes it anew.
    std::ofstream(folder_ / "Bracket.crvprt") << "part";
    part_->SetProperty(ids::kFullFileName, Variant::String(Path(L"Bracket.crvprt")));
    // Earlier rounds leave the type at VARIPIECE, and only a QPT is switched. The assembly's
    // reference goes as well, because a part in use keeps its type.
    client_.Core().EditModel([](PdmModel& model) {
      model.PutDocument(L"1001").fields[L"FILE_TYPE"] = L"QPT";
      model.PutDocument(L"1002").references.clear();
    });
    // Name replies left over from the round before would otherwise be answered first.
    client_.Core().ClearScripts();
    NamesInPdm(Path(L"Bracket.crvprt"), Path(c.newName));
    if (c.saveAsFails) part_->FailNextCalls(ids::kSaveDocumentAs, 1, E_FAIL);
    const int saves = part_->CallCountForTesting(ids::kSaveDocumentAs);
    CAddInCore::GetInstance()->UpdateVaripieceFileType(part_, 1);
    // The type changes in all four rows, also when the save fails and the document stays under its
    // old name.
    EXPECT_EQ(FileType(), L"VARIPIECE");
    EXPECT_EQ(part_->FullFileName(), Path(c.fileAfter));
    EXPECT_EQ(fs::exists(folder_ / "Bracket.crvprt"), c.oldFileKept);
    // No save happens when the PDM keeps the name; the failing save still counts as one call.
    EXPECT_EQ(part_->CallCountForTesting(ids::kSaveDocumentAs) - saves,
              std::wstring(c.newName) == L"Bracket.crvprt" ? 0 : 1);
    for (const auto& entry : fs::directory_iterator(folder_)) {
      // The comparison is case-sensitive while the file system is not, so both spellings are
      // spared and Bracket-F.crvprt is what goes.
      if (entry.path().filename() != "Bracket.crvprt" && entry.path().filename() != "BRACKET.crvprt")
        fs::remove(entry.path());
    }
  }
}

TEST_F(FamilyFileTypeTest, AReferencedPartKeepsItsTypeAndTheDesignerIsWarned) {
  client_.Core().EditModel([](PdmModel& model) { model.PutDocument(L"1002").references = {L"1001"}; });
  CAddInCore::GetInstance()->UpdateVaripieceFileType(part_, 1);
  EXPECT_EQ(FileType(), L"QPT");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  // The text is put together from crvt282 to crvt286, with the refused type between crvt283 and
  // crvt284 and line breaks after crvt282, crvt284 and crvt285.
  EXPECT_EQ(boxes_.Shown()[0].text,
            L"The part is used.\nIts type VARIPIECE cannot become\nnow.\nRemove it from the assemblies first.");
  // 0xF0 covers the icon bits of a message box style, so the buttons are left open here.
  EXPECT_EQ(boxes_.Shown()[0].style & 0xF0u, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(fs::exists(folder_ / "Bracket.crvprt"));
}

TEST_F(FamilyFileTypeTest, OnlyTheTypeItLeavesIsSwitched) {
  // With the reference gone, use by an assembly cannot be what keeps the type, and the second
  // argument and the document kind decide alone.
  client_.Core().EditModel([](PdmModel& model) { model.PutDocument(L"1002").references.clear(); });
  CAddInCore* core = CAddInCore::GetInstance();
  core->UpdateVaripieceFileType(part_, 0);
  EXPECT_EQ(FileType(), L"QPT") << "not a factory yet";
  core->UpdateVaripieceFileType(part_, 2);
  EXPECT_EQ(FileType(), L"QPT");
  core->UpdateVarigroupFileType(part_, 1);
  EXPECT_EQ(FileType(), L"QPT") << "a part is no assembly";
}

// Answers the level-of-detail dialog with a preset level and counts how often it was asked for.
class RecordingChoice final : public ILevelOfDetailChoiceLink {
 public:
  INT_PTR answer = IDOK;
  CString chosen;
  int shown = 0;
  INT_PTR ChooseLevelOfDetail(const CString&, const std::vector<CString>&, const CString&, CString& out) override {
    ++shown;
    out = chosen;
    return answer;
  }
};

// The level goes behind the path in angle brackets. Without the dialog, Master as last active
// level adds nothing, but Master picked in the dialog is written out. The dialog needs more than
// one level, and the extension is matched in either letter case.
TEST_F(UpdateWorkflowsTest, TheLevelOfDetailOfAnAssemblyPath) {
  struct Case {
    const char* name;
    UINT showDialog;
    std::vector<std::wstring> levels;
    const wchar_t* lastActive;
    const wchar_t* chosen;
    const wchar_t* path;
    const wchar_t* expected;
    int shown;
  };
  const Case cases[] = {
      {"no dialog, Master", 0, {L"Master", L"Simplified"}, L"Master", L"", L"C:\\W\\A.QAM", L"C:\\W\\A.QAM", 0},
      {"no dialog, another level",
       0,
       {L"Master", L"Simplified"},
       L"Simplified",
       L"",
       L"C:\\W\\A.QAM",
       L"C:\\W\\A.QAM<Simplified>",
       0},
      {"one level only: no dialog", 1, {L"Simplified"}, L"Simplified", L"", L"C:\\W\\A.QAM", L"C:\\W\\A.QAM", 0},
      {"the designer chooses Master",
       1,
       {L"Master", L"Simplified"},
       L"Simplified",
       L"Master",
       L"C:\\W\\A.qam",
       L"C:\\W\\A.qam<Master>",
       1},
      {"not an assembly", 0, {L"Master", L"Simplified"}, L"Simplified", L"", L"C:\\W\\P.QPT", L"C:\\W\\P.QPT", 0},
  };
  RecordingChoice choice;
  corelinks::SetLevelOfDetailChoice(&choice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.App().Files().SetLevelsOfDetail(c.path, c.levels);
    host_.App().Files().SetLastActiveLevelOfDetail(c.path, c.lastActive);
    CSettings::GetInstance()->m_bShowLODDialog = c.showDialog;
    choice.chosen = c.chosen;
    // The count is per case, as one choice object serves the whole table.
    choice.shown = 0;
    // The path is passed in and changed in place, so each case works on its own copy.
    CString path = c.path;
    CAddInCore::GetInstance()->SelectLODForPath(path);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(path)), c.expected);
    EXPECT_EQ(choice.shown, c.shown);
  }
}

}  // namespace
