// The save-as dialog's roads against the simulated Corvael and Kestrana:
// the handling code the host reads back, the name it saves under, the PDM's
// requests and the source document's record, for a keyed part saved as and
// copied, a never-saved DWG drawing, a drawing copy that the drawing
// writes, an image, an XML file without key, the part-making commands, the
// pending export through the hooked host dialog, and the PDM's failure and
// cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lifecycle/DialogHooks.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "hosted_pdm_test.h"
#include "sim/host/dialog_script.h"
#include "sim/host/file_dialogs.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"
#include "sim/host/host_journal.h"

namespace {

using namespace registrationtest;
using sim::host::DialogAction;
using sim::host::Variant;

// The tests compare against these values. Document 6001 carries double quotes inside SHORT_DESC,
// so that the attachment and markup tests can see whether the quotes survive on the way to the
// PDM. Document 6003 has R where the others have W, which leads to the question built from crvt538
// and crvt539. The workspace path is where the pending export's AttTemp.qpt is expected.
constexpr wchar_t kFixture[] =
    LR"(
[symbols]
USERGROUPS = Reviewers
WSPATH = {folder}\Workspace\

[document 6001]
path = {folder}\Bracket.qpt
DynamicRights = W

SHORT_DESC = Bracket "short"

[document 6002]
path = {folder}\Frame.dwg
DynamicRights = W

[document 6003]
path = {folder}\Locked.qpt
DynamicRights = R

[attributes]
MarkupGroups = Reviewers

[texts]
CRVT667 = Parts are made by the PDM.
CRVT688 = Choose the document first.
crvt538 = #ZELKEY may not be written.
crvt539 = Save a new document?
crvt320 = The document has no PDM key.
)";

class SaveAsDialogTest : public FileDialogTest {
 protected:
  SaveAsDialogTest() : FileDialogTest(L"OnFileSaveAsDialog") {}
  std::wstring OwnFixture() const override { return kFixture; }
  // The base is set up first because the naming rules need its simulated PDM. The kind of document
  // requested picks the rule, so the folder and letter of a resulting name (I, D or Copy) tell a
  // test which kind the handler asked for.
  void SetUp() override {
    FileDialogTest::SetUp();
    NameNewDocuments(L"PNG", L"\\Images\\I{n}.PNG");
    NameNewDocuments(L"DTY:CRVDWG", L"\\Drawings\\D{n}.dwg");
    NameNewDocuments(L"DWG", L"\\Drawings\\Copy{n}.dwg");
    Requests();
  }
  // The hook, the forced file name and the handler instance outlive a single test. The hook is
  // checked before it is removed: a leak is reported here, yet does not reach the next test. All
  // three are reset before the base takes its simulation down.
  void TearDown() override {
    EXPECT_EQ(g_hSaveAsDialogHook, nullptr) << "no hook left";
    RemoveSaveAsDialogHook();
    g_strForcedSaveFileName.Empty();
    CSaveDocumentHandler::DeleteInstance();
    FileDialogTest::TearDown();
  }
};

// With false as second argument the open document itself moves to the new name. The PDM makes
// Custom\C1.qpt, the host reads 513 and saves under it, and the map entry of the same document
// must then hold the key of the new record instead of 6001.
TEST_F(SaveAsDialogTest, AKeyedPartSavedAsGetsThePdmsNameAndItsRecordTheNewKeyBeforeTheSave) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, false, part->FullFileName(), {}, &chosen), S_OK);
  const std::wstring expected = Folder() + L"\\Custom\\C1.qpt";
  EXPECT_EQ(chosen, expected);
  EXPECT_NE(DialogLine().find(L"code 513"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(part->FullFileName(), expected);
  const sim::pdm::Record* record = RecordOf(expected);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::wstring(theDocumentInfoMap[part].GetKey()), record->key);
  EXPECT_EQ(record->Field(L"FILE_TYPE").value_or(L""), L"QPT");
}

TEST_F(SaveAsDialogTest, WithoutADocumentNameFromThePdmThePdmsFileNameStays) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  // This fails just the Prep requests whose text contains #DOCNAME0. Making the new document still
  // succeeds, so the save must end with 513 and C1.qpt, not with an error or the host's own
  // dialog.
  client_.Core().FailMatchingRequest(sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kPrep, L"#DOCNAME0"),
                                     E_FAIL);
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, false, part->FullFileName(), {}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Custom\\C1.qpt");
  EXPECT_NE(DialogLine().find(L"code 513"), std::wstring::npos) << DialogLine();
}

// With true as second argument the open document stays where it is: Bracket.qpt keeps its path and
// key 6001, and just the copy is named C1.qpt. The update flag of the handler instance is then 1,
// which marks the copy as still to be updated.
TEST_F(SaveAsDialogTest, AKeyedPartCopiedKeepsItsKeyAndMarksTheCopysUpdate) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, part->FullFileName(), {}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Custom\\C1.qpt");
  EXPECT_EQ(part->FullFileName(), Folder() + L"\\Bracket.qpt");
  EXPECT_EQ(std::wstring(theDocumentInfoMap[part].GetKey()), L"6001");
  EXPECT_EQ(CSaveDocumentHandler::GetInstance()->GetUpdateCopyFlag(), 1u);
}

TEST_F(SaveAsDialogTest, TheRoadsAnswerTheirCodes) {
  // Each row gives the command running, the filters offered and the scripted PDM answer, then the
  // code, file and box expected. A null file also means that the host saves nothing and returns
  // E_ABORT.
  struct Case {
    const char* name;
    const wchar_t* command;
    std::vector<std::wstring> filters;
    const wchar_t* confirm;  // the designer's answer in the PDM's dialog; null: named by type
    LONG code;
    const wchar_t* file;  // below the folder; null: the name stays the host's
    const wchar_t* box;
  };
  const Case cases[] = {
      {"part-making command", L"PartMakePartCmd", {}, nullptr, 515, nullptr, L"Parts are made by the PDM."},
      {"an image in upper case", L"", {L"PNG (*.png)|*.png"}, nullptr, 513, L"\\Images\\I1.png", nullptr},
      {"the designer cancels the PDM's dialog", L"", {}, L"!", 515, nullptr, nullptr},
  };
  Document* part = OpenKeyed(L"Bracket.qpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The command is set for each row, the empty one included, because the rows share one host and
    // the first row's part-making command would refuse the image of the second.
    RunCommand(c.command);
    if (c.confirm != nullptr)
      client_.Core().EditModel([&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"ConfirmNewModal", c.confirm); });
    // The boxes add up over the rows, so each row compares the count with the one taken here. For
    // example, the first row shows one box and the later two must leave the total unchanged.
    const std::size_t boxes = boxes_.Shown().size();
    // The journal is emptied so that the code found below belongs to this row and not to an
    // earlier one.
    host_.App().Journal().Clear();
    std::wstring chosen;
    const HRESULT saved =
        host_.User().SaveThroughDialog(part, false, L"C:\\Elsewhere\\Bracket.qpt", c.filters, &chosen);
    EXPECT_NE(DialogLine().find(L"code " + std::to_wstring(c.code)), std::wstring::npos) << DialogLine();
    if (c.file != nullptr) {
      EXPECT_EQ(saved, S_OK);
      // The proposed path lies in C:\Elsewhere, so a name below the test's folder can come from
      // the PDM alone. The image rule writes the extension as .PNG while I1.png is expected: the
      // name handed to the host has it in lower case.
      EXPECT_EQ(chosen, Folder() + c.file);
    } else {
      EXPECT_EQ(saved, E_ABORT);
    }
    const auto shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), boxes + (c.box ? 1 : 0));
    if (c.box) {
      EXPECT_EQ(shown.back().text, c.box);
    }
  }
}

// A newly created part has no PDM key, and the XML road needs one. The refusal shows the text of
// crvt320, and the mask cuts the box style down to its icon bits, so the buttons are left
// unchecked.
TEST_F(SaveAsDialogTest, AnXmlFileOfADocumentWithoutKeyIsRefused) {
  Document* part = Track(New(sim::host::DocumentType::kPart));
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, L"Part1.xml", {L"XML (*.xml)|*.xml"}), E_ABORT);
  EXPECT_NE(DialogLine().find(L"code 515"), std::wstring::npos) << DialogLine();
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"The document has no PDM key.");
  EXPECT_EQ(boxes_.Shown()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(SaveAsDialogTest, ANeverSavedDwgDrawingIsMadeAsADwgDocument) {
  Document* drawing = Track(New(sim::host::DocumentType::kDrawing));
  // The property must be set before the save, since it is what tells this drawing from an ordinary
  // one. The expected D1.dwg comes from the rule for DTY:CRVDWG; the plain DWG rule would have
  // given Copy1.dwg.
  drawing->SetProperty(sim::host::ids::kIsDwgDrawing, Variant::Bool(true));
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(drawing, false, L"Drawing1.dwg", {}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Drawings\\D1.dwg");
  EXPECT_FALSE(RequestsHolding(L"DTY:CRVDWG").empty());
}

TEST_F(SaveAsDialogTest, ADwgDrawingsCopyIsWrittenByTheDrawingAndTheHostSavesNothing) {
  Document* drawing = OpenKeyed(L"Frame.dwg");
  drawing->SetProperty(sim::host::ids::kIsDwgDrawing, Variant::Bool(true));
  NameNewDocuments(L"QDW DWG DWF", L"\\Drawings\\Copy{n}.dwg");
  const HRESULT saved = host_.User().SaveThroughDialog(drawing, true, drawing->FullFileName());
  // E_ABORT is the good outcome here. The drawing has already written Copy1.dwg itself, so the
  // handler answers 515 to keep the host from saving a second time. The proof of success is the
  // single entry in DrawingCopies and the update flag of 1.
  EXPECT_EQ(saved, E_ABORT);
  EXPECT_NE(DialogLine().find(L"code 515"), std::wstring::npos) << DialogLine();
  ASSERT_EQ(drawing->DrawingCopies().size(), 1u);
  EXPECT_EQ(drawing->DrawingCopies()[0], Folder() + L"\\Drawings\\Copy1.dwg");
  EXPECT_EQ(CSaveDocumentHandler::GetInstance()->GetUpdateCopyFlag(), 1u);
}

TEST_F(SaveAsDialogTest, APendingExportGoesThroughTheHookedHostDialogUnderTheWorkspaceName) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  // There is no export command object behind this pointer, so the code on this road may test it
  // but must not call through it.
  sink_->SetPendingExportCommand(reinterpret_cast<CCmdExportAttachment*>(this));
  sim::host::DialogScript user;
  // The answer is queued before the save because the dialog runs inside that call. The script
  // clicks OK without typing, so AttTemp.qpt must already have been put into the dialog.
  user.QueueAnswer({DialogAction::Click(IDOK)});
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, part->FullFileName(), {}, &chosen), S_OK);
  EXPECT_NE(DialogLine().find(L"code 514"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(chosen, Folder() + L"\\Workspace\\AttTemp.qpt");
  EXPECT_TRUE(RequestsHolding(L"NewModal").empty()) << "no PDM dialog";
  // Taken once: the next save as goes through the PDM.
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, part->FullFileName(), {}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Custom\\C1.qpt");
}

TEST_F(SaveAsDialogTest, AFailingPdmLetsTheHostShowItsDialog) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  client_.Core().FailMatchingRequest(
      sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"StartNewModal"), E_FAIL);
  sim::host::DialogScript user;
  // Here E_ABORT comes from the user escaping the host's dialog, not from the handler: its code is
  // 514, which leaves the choice to the host. The template checked below proves that it was the
  // host's save dialog that appeared.
  user.QueueAnswer({DialogAction::Escape()});
  EXPECT_EQ(host_.User().SaveThroughDialog(part, false, part->FullFileName()), E_ABORT);
  EXPECT_NE(DialogLine().find(L"code 514"), std::wstring::npos) << DialogLine();
  ASSERT_EQ(user.Shown().size(), 1u);
  EXPECT_EQ(user.Shown()[0].views[0].templateId, sim::host::kSaveDialogTemplate);
}

TEST_F(SaveAsDialogTest, WithoutWriteRightOnAFileThatCannotBeWrittenTheDesignerIsAskedFirst) {
  // The question depends on the state of a real file, so one has to exist at the place the
  // simulated host maps this path to, and it must be read-only before the save is tried.
  const std::filesystem::path file = sim::host::HostFilePath(Folder() + L"\\Locked.qpt");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "locked";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  Document* part = OpenKeyed(L"Locked.qpt");
  struct Case {
    int answer;
    HRESULT saved;
    const wchar_t* code;
  };
  // No comes first since it makes nothing and leaves the document as it was for the second turn.
  // No gives 515 and E_ABORT; yes goes on to the PDM and gives 513 and S_OK.
  for (const Case& c : {Case{IDNO, E_ABORT, L"code 515"}, Case{IDYES, S_OK, L"code 513"}}) {
    SCOPED_TRACE(c.answer);
    boxes_.QueueAnswer(c.answer);
    host_.App().Journal().Clear();
    EXPECT_EQ(host_.User().SaveThroughDialog(part, true, part->FullFileName()), c.saved);
    EXPECT_NE(DialogLine().find(c.code), std::wstring::npos) << DialogLine();
    ASSERT_FALSE(boxes_.Shown().empty());
    // #ZELKEY in crvt538 has become the key 6003, and crvt539 follows on a new line.
    EXPECT_EQ(boxes_.Shown().back().text, L"6003 may not be written.\nSave a new document?");
    // The low byte holds the buttons and the icon: 0x24 is MB_YESNO (0x04) plus MB_ICONQUESTION
    // (0x20). Higher bits, such as the default button, are not compared.
    EXPECT_EQ(boxes_.Shown().back().style & 0xFF, 0x24u);
  }
  // The write permission is given back so that the file does not stay read-only after the test.
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(SaveAsDialogTest, AnAnnotationCommandWithoutItsDocumentIsRefused) {
  RunCommand(L"AFGWeldSymbolCmd");
  LONG code = 0;
  BSTR name = nullptr;
  Track(New(sim::host::DocumentType::kPart));
  // The event is called directly here, so the test builds the filter array itself.
  // SafeArrayPutElement stores a copy of the string, which is why the filter is freed at once. The
  // array then belongs to the CComVariant, whose destructor releases it.
  SAFEARRAY* parts = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  BSTR filter = SysAllocString(L"Part Files (*.qpt)|*.qpt");
  SafeArrayPutElement(parts, &index, filter);
  SysFreeString(filter);
  CComVariant partFilters;
  partFilters.vt = VT_ARRAY | VT_BSTR;
  partFilters.parray = parts;
  name = SysAllocString(L"Part1.qpt");
  // The name goes in by address and the handler may exchange the string, so whatever it points to
  // afterwards is freed. The refusal is reported in the code alone; the return value stays S_OK.
  EXPECT_EQ(sink_->OnFileSaveAsDialog(partFilters, VARIANT_FALSE, 0, &name, nullptr, &code), S_OK);
  SysFreeString(name);
  EXPECT_EQ(code, 515);
  ASSERT_FALSE(boxes_.Shown().empty());
  EXPECT_EQ(boxes_.Shown().back().text, L"Choose the document first.");
}

// These roads hand the PDM's file straight back: the host saves only under
// a name the PDM made.
TEST_F(SaveAsDialogTest, TheBonusToolsRoadsAnswerTheCodeOfThePdmsOutcome) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  NameNewDocuments(L"DTY:QPT", L"\\Parts\\P{n}.qpt");
  struct Case {
    const char* name;
    const wchar_t* command;
    const wchar_t* confirm;  // null: named by type
    bool fail;
    const wchar_t* code;
  };
  const Case cases[] = {
      {"added part", L"AssemblyBonusTools_AddPartCmd", nullptr, false, L"code 513"},
      {"cancelled", L"AssemblyBonusTools_AddPartCmd", L"!", false, L"code 515"},
      {"failed", L"AssemblyBonusTools_DeriveComponentCmd", nullptr, true, L"code 514"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCommand(c.command);
    if (c.confirm != nullptr)
      client_.Core().EditModel([&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"ConfirmNewModal", c.confirm); });
    if (c.fail)
      client_.Core().FailMatchingRequest(
          sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"StartNewModal"), E_FAIL);
    sim::host::DialogScript user;  // the host's own dialog, when it comes, is escaped
    host_.App().Journal().Clear();
    // The result is not checked because in the failed row it depends on the host's own dialog.
    // Saving as a copy keeps the part at Bracket.qpt, so each row starts from the same document.
    host_.User().SaveThroughDialog(part, true, part->FullFileName());
    EXPECT_NE(DialogLine().find(c.code), std::wstring::npos) << DialogLine();
    // The fault is taken away again so that it cannot reach a row added after the failing one.
    client_.Core().ClearFaults();
  }
}

TEST_F(SaveAsDialogTest, ASecondaryDocumentIsCountedInItsSourcesRecord) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  std::wstring chosen;
  for (int made = 1; made <= 2; ++made) {
    SCOPED_TRACE(made);
    // The PDM's answer is scripted anew in each turn because the two files need different names,
    // S1.qaa and S2.qaa.
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
      m.Dialogs().ScriptAnswer(L"ConfirmNewAttachmentModal",
                               Folder() + L"\\Secondary\\S" + std::to_wstring(made) + L".qaa");
    });
    EXPECT_EQ(host_.User().SaveThroughDialog(part, true, L"Bracket.qaa", {L"Analysis (*.qaa)|*.qaa"}, &chosen), S_OK);
    EXPECT_EQ(chosen, Folder() + L"\\Secondary\\S" + std::to_wstring(made) + L".qaa") << DialogLine();
  }
  const DocumentInfo::SecondaryKeyMap keys = theDocumentInfoMap[part].GetSecondaryDocumentKeys();
  ASSERT_EQ(keys.size(), 2u);
  // Two files of one source give two keys, each counted once. A single key with the count 2 would
  // mean that the second file was booked on the first one's record.
  for (const auto& [key, count] : keys) EXPECT_EQ(count, 1);
}

TEST_F(SaveAsDialogTest, AnAttachmentsDescriptionFromThePdmIsOneFieldEntry) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
    m.Dialogs().ScriptAnswer(L"ConfirmNewAttachmentModal", Folder() + L"\\Attachments\\R1.rtd");
  });
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, L"Bracket.rtd", {L"Report (*.rtd)|*.rtd"}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Attachments\\R1.rtd");
  const Lines entries = RequestsHolding(L"SHORT_DESC=");
  ASSERT_FALSE(entries.empty());
  // The single quotes enclose the whole entry, so the double quotes in the description do not end
  // it early. On this road a space stands before the closing quote; the markup road below has
  // none.
  EXPECT_NE(entries.front().find(L"'SHORT_DESC=Bracket \"short\" '"), std::wstring::npos) << entries.front();
}

TEST_F(SaveAsDialogTest, AMarkupIsMadeAsAnAttachmentOfTheActiveDocumentWithItsDescription) {
  Document* part = OpenKeyed(L"Bracket.qpt");
  // The running command turns a DWF copy into a markup. It must be started before the save,
  // because the handler then asks for the DWF_MARKUP type.
  RunCommand(L"AppSelectNorthwestArrowCmd");
  client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
    m.Dialogs().ScriptAnswer(L"ConfirmNewAttachmentModal", Folder() + L"\\Markups\\M1.dwf");
  });
  std::wstring chosen;
  EXPECT_EQ(host_.User().SaveThroughDialog(part, true, L"Bracket.dwf", {L"DWF (*.dwf)|*.dwf"}, &chosen), S_OK);
  EXPECT_EQ(chosen, Folder() + L"\\Markups\\M1.dwf") << DialogLine();
  // The requests are fetched once: both searches return iterators into this list, and they can be
  // compared with its end alone.
  const Lines sent = Requests();
  const auto holding = [&](const std::wstring& text) {
    return std::find_if(sent.begin(), sent.end(),
                        [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
  };
  EXPECT_NE(holding(L"StartNewAttachmentModal\" \"DWF_MARKUP"), sent.end());
  const auto entry = holding(L"SHORT_DESC=");
  ASSERT_NE(entry, sent.end());
  const std::wstring& first = *entry;
  EXPECT_NE(first.find(L"'SHORT_DESC=Bracket \"short\"'"), std::wstring::npos) << first;
}

}  // namespace
