// The open dialog's roads against the simulated Corvael and Kestrana: the
// handling code the host reads back, the document it opens, the questions
// and the PDM's selection dialog with its caption and types, for the
// pre-selection, the part-making commands, the open-drawing command, an
// active drawing with markups and an assembly's level of detail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/Settings.h"
#include "lifecycle/FileDialogState.h"
#include "hosted_pdm_test.h"
#include "resource.h"
#include "sim/host/dialog_script.h"
#include "sim/host/file_manager.h"
#include "sim/host/host_journal.h"
#include "tests/temp_path.h"

namespace {

using namespace registrationtest;
using sim::host::DialogAction;

// The extensions section turns the host's filters into PDM types: a qpt filter gives QPT
// VARIPIECE, and a qpt and a qam filter together give QPT VARIPIECE QAM. Record 7003 is the
// drawing that references part 7001. Its DOCNAME0 is Bracket.qdw, not its path Sheet.qdw, and that
// is the file the open-drawing row expects.
constexpr wchar_t kFixture[] =
    LR"(
[document 7001]
path = {folder}\Bracket.qpt
DynamicRights = W

[document 7002]
path = {folder}\Frame.qam

[document 7003]
path = {folder}\Sheet.qdw
DynamicRights = W
FILE_TYPE = QDW
DOCNAME0 = {folder}\Bracket.qdw
references = 7001
MarkupFileNum = 0

[extensions]
qpt = QPT VARIPIECE
qam = QAM
qdw = QDW
dwf = DWF_MARKUP DWF

[texts]
CRVT639 = No drawing shows this part.
)";

class OpenDialogTest : public FileDialogTest {
 protected:
  OpenDialogTest() : FileDialogTest(L"OnFileOpenDialog") {}
  std::wstring OwnFixture() const override { return kFixture; }
  // The markup is a real file on disk, written before the base set-up. The test with one local
  // markup puts its path on the drawing's record.
  void SetUp() override {
    markup_ = zeltest::ProcessTempPath("open_dialog", ".dwf");
    std::ofstream(markup_) << "markup";
    FileDialogTest::SetUp();
  }
  void TearDown() override {
    FileDialogTest::TearDown();
    std::filesystem::remove(markup_);
  }
  // Changes the record of Sheet.qdw, the drawing the markup rows have active. Both fields are
  // written together, so a count never stands beside the file name of an earlier row.
  void Markups(const wchar_t* count, const std::wstring& file) {
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
      m.PutDocument(L"7003").fields[L"MarkupFileNum"] = count;
      m.PutDocument(L"7003").fields[L"MarkupFileName"] = file;
    });
  }

  std::filesystem::path markup_;
};

const std::vector<std::wstring> kPartFilter = {L"Part Files (*.qpt)|*.qpt"};
const std::vector<std::wstring> kAssemblyFilter = {L"Assembly Files (*.qam)|*.qam"};
const std::vector<std::wstring> kModelFilters = {L"Part Files (*.qpt)|*.qpt", L"Assembly Files (*.qam)|*.qam"};

// The rows run in one host with the same three documents, and activation picks the one a row
// needs. The command, settings, journal and markup choice would otherwise carry over, so the loop
// sets or clears them for each row.
TEST_F(OpenDialogTest, TheOpenRoadsAnswerTheirCodesDialogsAndFiles) {
  struct Case {
    const char* name;
    const wchar_t* active;  // the document active before File Open
    const wchar_t* command;
    const wchar_t* contextCommand;
    std::vector<std::wstring> filters;
    std::vector<std::vector<DialogAction>> user;  // the add-in's own dialogs, in order
    const wchar_t* markupCount;                   // null: the drawing's record as it is
    const wchar_t* selected;  // the PDM's selection answers, below the folder ("": none chosen); null: no answer
    // Makes the PDM's selection request itself fail. That answers 514 and shows no selection
    // dialog, unlike a selection left without a choice, which answers 515.
    bool selectionFails;
    // With 513 the handler hands the host a file name, with 514 it leaves the choice to the host's
    // own dialog, and with 515 the opening ends. The host then returns S_FALSE for 514 and E_ABORT
    // for 515.
    LONG code;
    const wchar_t* title;  // the PDM's selection dialog; null: none shown
    const wchar_t* types;
    const wchar_t* opened;  // below the folder; null: nothing opened
  };
  const std::wstring markup = markup_.wstring();
  // Title and types are checked together because they vary separately. Making a part shows crvt662
  // with a part filter but crvt663 with an assembly filter, while making components shows crvt663
  // even with a part filter. A markup selection asks for DWF_MARKUP alone, although the dwf
  // extension lists two types.
  const Case cases[] = {
      {"pre-selection off",
       L"Bracket.qpt",
       L"",
       L"",
       kModelFilters,
       {},
       nullptr,
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt242",
       L"QPT VARIPIECE QAM",
       L"\\Bracket.qpt"},
      {"PDM failure",
       L"Bracket.qpt",
       L"",
       L"",
       kPartFilter,
       {},
       nullptr,
       nullptr,
       true,
       514,
       nullptr,
       nullptr,
       nullptr},
      {"PDM selection left",
       L"Bracket.qpt",
       L"",
       L"",
       kPartFilter,
       {},
       nullptr,
       L"",
       false,
       515,
       L"#Txcrvt242",
       L"QPT VARIPIECE",
       nullptr},
      {"make part with a part filter",
       L"Bracket.qpt",
       L"PartMakePartCmd",
       L"",
       kPartFilter,
       {},
       nullptr,
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt662",
       L"QPT VARIPIECE",
       L"\\Bracket.qpt"},
      {"make part with assemblies only: no level of detail",
       L"Bracket.qpt",
       L"PartMakePartCmd",
       L"",
       kAssemblyFilter,
       {},
       nullptr,
       L"\\Frame.qam",
       false,
       513,
       L"#Txcrvt663",
       L"QAM",
       L"\\Frame.qam"},
      {"make components",
       L"Bracket.qpt",
       L"PartMakeComponentsCmd",
       L"",
       kPartFilter,
       {},
       nullptr,
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt663",
       L"QPT VARIPIECE",
       L"\\Bracket.qpt"},
      {"open drawing found",
       L"Bracket.qpt",
       L"AppFileOpenCmd",
       L"CMxOpenDrawingCmd",
       kPartFilter,
       {},
       nullptr,
       nullptr,
       false,
       513,
       nullptr,
       nullptr,
       L"\\Bracket.qdw"},
      {"open drawing of an unkeyed model: the search's message",
       L"Unkeyed.qpt",
       L"AppFileOpenCmd",
       L"CMxOpenDrawingCmd",
       kPartFilter,
       {},
       nullptr,
       nullptr,
       false,
       515,
       nullptr,
       nullptr,
       nullptr},
      {"no markups: no question",
       L"Sheet.qdw",
       L"",
       L"",
       kPartFilter,
       {},
       L"0",
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt242",
       L"QPT VARIPIECE",
       L"\\Bracket.qpt"},
      {"a markup: the host document chosen",
       L"Sheet.qdw",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Click(IDC_PREOPEN_HOST_DOCUMENT)}},
       L"2",
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt242",
       L"QPT VARIPIECE",
       L"\\Bracket.qpt"},
      {"the question cancelled",
       L"Sheet.qdw",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Escape()}},
       L"2",
       nullptr,
       false,
       515,
       nullptr,
       nullptr,
       nullptr},
      {"several markups: the PDM's markup selection",
       L"Sheet.qdw",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Click(IDC_PREOPEN_MARKUP)}},
       L"2",
       L"\\Review.dwf",
       false,
       513,
       L"#Txcrvt630",
       L"DWF_MARKUP",
       nullptr},
      {"pre-selection: host dialog",
       L"Bracket.qpt",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Click(IDC_PREFILE_HOST)}},
       nullptr,
       nullptr,
       false,
       514,
       nullptr,
       nullptr,
       nullptr},
      {"pre-selection cancelled",
       L"Bracket.qpt",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Escape()}},
       nullptr,
       nullptr,
       false,
       515,
       nullptr,
       nullptr,
       nullptr},
      {"pre-selection: the PDM",
       L"Bracket.qpt",
       L"",
       L"",
       kPartFilter,
       {{DialogAction::Click(IDC_PREFILE_PDM)}},
       nullptr,
       L"\\Bracket.qpt",
       false,
       513,
       L"#Txcrvt242",
       L"QPT VARIPIECE",
       L"\\Bracket.qpt"},
  };
  Document* unkeyed = New(DocumentType::kPart);
  // The name is set as a property, so this part has a path in the folder but no record in the
  // fixture. The drawing search therefore has no key to start from.
  unkeyed->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(Folder() + L"\\Unkeyed.qpt"));
  Document* part = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Bracket.qpt", &part), S_OK);
  Document* drawing = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Sheet.qdw", &drawing), S_OK);
  for (Document* document : {unkeyed, part, drawing}) Track(document);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring active = c.active;
    // Any name other than the two tested here means the part, so a new document in the table needs
    // its own branch.
    Document* document = active == L"Unkeyed.qpt" ? unkeyed : active == L"Sheet.qdw" ? drawing : part;
    ASSERT_EQ(host_.User().ActivateDocument(document), S_OK);
    // Written for each row, also when the name is empty, so that a part-making command does not
    // stay active in the rows after it.
    host_.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandName, sim::host::Variant::String(c.command));
    // The row's name decides whether the pre-selection comes: a name that starts with
    // "pre-selection:" or is exactly "pre-selection cancelled" turns it on. "pre-selection off"
    // has no colon and leaves it off. Renaming a row can therefore change what it tests.
    CSettings::GetInstance()->m_bShowPreFileDialog =
        std::string(c.name).rfind("pre-selection:", 0) == 0 || std::string(c.name) == "pre-selection cancelled" ? 1 : 0;
    // The markup question is switched on throughout, so whether it comes depends on the active
    // document and its markup count: none for the part or for a count of 0, one for a count of 2.
    CSettings::GetInstance()->m_bShowPreOpenDialog = 1;
    if (c.markupCount != nullptr) Markups(c.markupCount, std::wstring());
    // Null scripts no answer at all, because the row should not reach the selection. An empty text
    // is scripted as an answer and means that the user chose nothing.
    if (c.selected != nullptr)
      client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
        const std::wstring answer = *c.selected != L'\0' ? Folder() + c.selected : std::wstring();
        // The expected title also picks the procedure to script, since markups are selected
        // through a different PDM procedure than documents.
        const bool markup = c.title != nullptr && std::wstring(c.title) == L"#Txcrvt630";
        m.Dialogs().ScriptAnswer(markup ? L"SelectAttachmentDocument" : L"SelectDocument", answer);
      });
    if (c.selectionFails)
      client_.Core().FailMatchingRequest(
          sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"choosenDocument="), E_FAIL);
    // The PDM's list of shown dialogs grows over the rows. The count taken here marks where this
    // row's dialogs begin, so an earlier row's selection is not taken for this one's.
    const std::size_t shownBefore = client_.Core().ModelForTesting().Dialogs().Shown().size();
    sim::host::DialogScript user;
    for (const std::vector<DialogAction>& answer : c.user) user.QueueAnswer(answer);
    host_.App().Journal().Clear();
    Document* opened = nullptr;
    std::wstring chosen;
    const HRESULT hr = host_.User().OpenThroughDialog(c.contextCommand, c.filters, &chosen, &opened);
    EXPECT_NE(DialogLine().find(L"S_OK, code " + std::to_wstring(c.code)), std::wstring::npos) << DialogLine();
    // Counts the dialogs answered by the scripted user. The PDM's selection dialogs are recorded
    // apart, in its model.
    EXPECT_EQ(user.Shown().size(), c.user.size());
    // Kept as a copy for the rest of the round, because the selection found below is a pointer
    // into it.
    const auto shown = client_.Core().ModelForTesting().Dialogs().Shown();
    const auto isSelection = [](const sim::pdm::ShownDialog& d) {
      return d.procedure == L"SelectDocument" || d.procedure == L"SelectAttachmentDocument";
    };
    const sim::pdm::ShownDialog* selection = nullptr;
    // Other PDM dialogs are passed over, and if several selections came, the last one counts.
    for (std::size_t i = shownBefore; i < shown.size(); ++i)
      if (isSelection(shown[i])) selection = &shown[i];
    if (c.title != nullptr) {
      ASSERT_NE(selection, nullptr);
      EXPECT_EQ(selection->title, c.title);
      EXPECT_EQ(selection->types, c.types);
    } else {
      EXPECT_EQ(selection, nullptr);
    }
    // A row that opens a file must get S_OK and that very file. A row with 513 and no file named,
    // the selection among several markups, is judged by its code and its dialog alone.
    if (c.opened != nullptr) {
      EXPECT_EQ(hr, S_OK);
      ASSERT_NE(opened, nullptr);
      EXPECT_EQ(opened->FullFileName(), Folder() + c.opened);
    } else if (c.code != 513) {
      EXPECT_EQ(hr, c.code == 514 ? S_FALSE : E_ABORT);
    }
    // The markup choice lives in a singleton. It is reset here so that a choice made in one row
    // does not stand in for the question in the next.
    CFileDialogState::GetInstance()->m_nMarkupChoice = CFileDialogState::kNoStandingChoice;
  }
  ASSERT_EQ(host_.User().ActivateDocument(drawing), S_OK);
}

TEST_F(OpenDialogTest, OneLocalMarkupIsReturnedWithoutThePdmsDialogAndMarksTheMarkupOpened) {
  OpenKeyed(L"Sheet.qdw");
  // With a count of 1 and a file that exists, the markup needs no selection. A count of 2 takes
  // the other road, through the PDM's dialog.
  Markups(L"1", markup_.wstring());
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Click(IDC_PREOPEN_MARKUP)});
  std::wstring chosen;
  // The host's own result for a markup file is not the point here. The test reads the handler's
  // code and the name it gave back.
  IGNORE_RESULT(host_.User().OpenThroughDialog(L"", kPartFilter, &chosen));
  EXPECT_NE(DialogLine().find(L"S_OK, code 513"), std::wstring::npos) << DialogLine();
  EXPECT_EQ(chosen, markup_.wstring());
  // No PDM dialog of any kind may have come, not just no selection.
  EXPECT_TRUE(client_.Core().ModelForTesting().Dialogs().Shown().empty());
  EXPECT_EQ(CFileDialogState::GetInstance()->GetMarkupOpened(), 1);
}

TEST_F(OpenDialogTest, AFailedPreCheckAsksTheMarkupQuestion) {
  // This drawing is new and has no record in the PDM, so its markups cannot be looked up. The
  // failed look-up must not count as "no markups": the question is asked all the same.
  Document* unkeyed = Track(New(DocumentType::kDrawing));
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Click(IDC_PREOPEN_HOST_DOCUMENT)});
  client_.Core().EditModel(
      [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Bracket.qpt"); });
  Document* opened = nullptr;
  EXPECT_EQ(host_.User().OpenThroughDialog(L"", kPartFilter, nullptr, &opened), S_OK);
  EXPECT_EQ(user.Shown().size(), 1u);
  // Choosing the host document must leave the flag at 0. The test with the local markup expects 1
  // after the other choice.
  EXPECT_EQ(CFileDialogState::GetInstance()->GetMarkupOpened(), 0);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->FullFileName(), Folder() + L"\\Bracket.qpt");
  ASSERT_EQ(host_.User().ActivateDocument(unkeyed), S_OK);
}

TEST_F(OpenDialogTest, AnAssemblyOpensInTheLevelOfDetailChosen) {
  // Two levels are given so that there is something to choose. The question belongs to an ordinary
  // open: the make-part row with an assembly filter opens Frame.qam without it.
  host_.App().Files().SetLevelsOfDetail(Folder() + L"\\Frame.qam", {L"Master", L"Light"});
  client_.Core().EditModel(
      [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Frame.qam"); });
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Choose(IDC_LOD_NAMES, L"Light"), DialogAction::Click(IDOK)});
  std::wstring chosen;
  EXPECT_EQ(host_.User().OpenThroughDialog(L"", kAssemblyFilter, &chosen), S_OK);
  // The chosen level travels inside the file name, in angle brackets behind the path, so the name
  // given back is not a plain path here.
  EXPECT_EQ(chosen, Folder() + L"\\Frame.qam<Light>");
}

// Calls the handler directly, so that the context can be a null pointer. The active command is the
// one of the open-drawing rows, but without a context command the ordinary selection must come.
TEST_F(OpenDialogTest, AnEventWithoutContextIsOneWithoutValues) {
  // No user script exists in this test, so the pre-selection has to stay away.
  CSettings::GetInstance()->m_bShowPreFileDialog = 0;
  host_.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandName,
                                           sim::host::Variant::String(L"AppFileOpenCmd"));
  client_.Core().EditModel(
      [&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"SelectDocument", Folder() + L"\\Bracket.qpt"); });
  CComVariant filters;
  // The variant owns the array from here on and destroys it when it goes out of scope.
  // SafeArrayPutElement copies the string, so the array and the filter each free their own.
  filters.vt = VT_ARRAY | VT_BSTR;
  filters.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG index = 0;
  CComBSTR filter(L"Part Files (*.qpt)|*.qpt");
  ASSERT_EQ(SafeArrayPutElement(filters.parray, &index, filter), S_OK);
  CComBSTR name;
  // Starts at a code other than the expected one, so that 513 proves the handler wrote it.
  LONG code = 514;
  EXPECT_EQ(sink_->OnFileOpenDialog(filters, 0, &name, nullptr, &code), S_OK);
  EXPECT_EQ(code, 513);
  EXPECT_EQ(std::wstring(name), Folder() + L"\\Bracket.qpt");
}

}  // namespace
