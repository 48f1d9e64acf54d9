// The file dialogs' state and checks: the active document's key and kind,
// the right checks with their box, the markup pre-check consumed by the
// markup selection (none, one file at hand or missing, several), and the
// new markup attachment that carries its parent's description.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lifecycle/FileDialogState.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "simulated_pdm.h"
#include "tests/temp_path.h"

namespace {

// This is the path of document 1001 in the fixture below, so a drawing opened under it belongs to
// that record.
constexpr wchar_t kDrawing[] = L"C:\\Work\\Frame.qdw";

// Each test starts from this record: write right given, no markup, and a designer in Reviewers,
// one of the MarkupGroups. Tests change single values of it. The three texts are what the boxes
// show, which lets a test tell one refusal from another.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
path = C:\Work\Frame.qdw
DynamicRights = W
MarkupFileNum = 0
SHORT_DESC = Frame "main"

[texts]
ZELS549 = Not permitted.
CRVT632 = The drawing has no markup.
CRVT157 = The markup file is missing.

[attributes]
MarkupGroups = Reviewers

[symbols]
JobServerRunning = 0
USERGROUPS = Designers;Reviewers
)";

// The simulated PDM is started from the fixture for each test, while the dialog state is a single
// shared instance that a test reaches through GetInstance. That instance keeps its values until
// DeleteInstance, so it has to be released between tests.
class FileDialogStateTest : public pdmtest::ActivatedServerTest {
 protected:
  // A fatal failure inside StartServer would only leave that function; the macro makes it end
  // SetUp as well. The temp file is removed first, so a test that writes no markup finds none.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartServer(kFixture));
    markup_ = zeltest::ProcessTempPath("file_dialog_state", ".dwf");
    std::filesystem::remove(markup_);
  }
  // The state goes before the server is stopped, and its release keeps a pre-check made in one
  // test from being consumed in the next.
  void TearDown() override {
    std::filesystem::remove(markup_);
    CFileDialogState::DeleteInstance();
    StopServer();
  }

  sim::host::Document* OpenDrawing() {
    sim::host::Document* drawing = host_.User().NewDocument(sim::host::DocumentType::kDrawing);
    drawing->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(kDrawing));
    return drawing;
  }
  // Sets the two markup fields of record 1001 in one edit. Other fields stay as they are, so a
  // DynamicRights value changed earlier in a test still holds afterwards. The count is text, as in
  // the fixture.
  void Markups(const wchar_t* count, const std::wstring& file) {
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
      m.PutDocument(L"1001").fields[L"MarkupFileNum"] = count;
      m.PutDocument(L"1001").fields[L"MarkupFileName"] = file;
    });
  }

  std::filesystem::path markup_;
};

// The release is proved by a changed value, not by the address: kOpenMarkup is set before it, and
// the next instance is back at kNoStandingChoice.
TEST_F(FileDialogStateTest, AStateStartsWithItsInitialValuesAndGoesWithItsRelease) {
  CFileDialogState* state = CFileDialogState::GetInstance();
  EXPECT_EQ(state, CFileDialogState::GetInstance());
  EXPECT_EQ(state->m_strMarkupCount, L"0");
  EXPECT_EQ(state->m_nMarkupChoice, CFileDialogState::kNoStandingChoice);
  state->m_nMarkupChoice = CFileDialogState::kOpenMarkup;
  CFileDialogState::DeleteInstance();
  EXPECT_EQ(g_pFileDialogState, nullptr);
  EXPECT_EQ(CFileDialogState::GetInstance()->m_nMarkupChoice, CFileDialogState::kNoStandingChoice);
}

// No document is opened here. The answer is then -1, while a selection that ran and was refused
// answers 0. The key is emptied on failure, but the count keeps the caller's value.
TEST_F(FileDialogStateTest, WithoutAnActiveKeyNothingIsAskedAndTheCountStays) {
  CFileDialogState* state = CFileDialogState::GetInstance();
  CString key = L"stale";
  EXPECT_FALSE(state->GetActiveDocumentKey(key));
  EXPECT_TRUE(key.IsEmpty());
  EXPECT_FALSE(state->IsActiveDocumentDrawing());
  CString count = L"untouched";
  EXPECT_EQ(state->PreCheckMarkup(L"DWF", count), -1);
  EXPECT_EQ(count, L"untouched");
  CString file;
  EXPECT_EQ(state->SelectMarkupToOpen(L"#Txcrvt630", L"DWF_MARKUP", file), -1);
  CStringList fields;
  EXPECT_EQ(state->NewMarkupAttachment(L"DWF_MARKUP", file, fields, L""), -1);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(FileDialogStateTest, TheMarkupSelectionConsumesThePreCheck) {
  std::ofstream(markup_) << "markup";
  const std::wstring present = markup_.wstring();
  struct Case {
    const char* name;
    const wchar_t* count;
    std::wstring file;
    bool preCheck;
    std::wstring selected;
    const wchar_t* box;
  };
  // In the second row the record does name a markup, but without the pre-check the state still
  // holds its initial count of 0, so the designer gets the same box as with no markup at all.
  const Case cases[] = {
      {"no markup", L"0", L"", true, L"", L"The drawing has no markup."},
      {"no pre-check", L"1", present, false, L"", L"The drawing has no markup."},
      {"one markup at hand", L"1", present, true, present, nullptr},
      {"one markup missing", L"1", present + L".gone", true, L"", L"The markup file is missing."},
  };
  OpenDrawing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Markups(c.count, c.file);
    CFileDialogState* state = CFileDialogState::GetInstance();
    // Boxes add up over the rows, so each row compares with the number before it: the totals run
    // 1, 2, 2, 3.
    const std::size_t boxesBefore = boxes_.Shown().size();
    if (c.preCheck) {
      CString count;
      ASSERT_EQ(state->PreCheckMarkup(L"DWF", count), 0);
      EXPECT_EQ(count, c.count);
    }
    CString file = L"stale";
    EXPECT_EQ(state->SelectMarkupToOpen(L"#Txcrvt630", L"DWF_MARKUP", file), 0);
    EXPECT_EQ(std::wstring(file), c.selected);
    const auto boxes = boxes_.Shown();
    ASSERT_EQ(boxes.size(), boxesBefore + (c.box ? 1 : 0));
    if (c.box) {
      EXPECT_EQ(boxes.back().text, c.box);
    }
    // The selection has used up the pre-check whether or not it found a file, so a second
    // selection would need a new one.
    EXPECT_EQ(state->m_strMarkupCount, L"0");
    EXPECT_TRUE(state->m_strMarkupFile.IsEmpty());
    CFileDialogState::DeleteInstance();
  }
}

TEST_F(FileDialogStateTest, AMissingWriteRightIsToldInABoxCaptionedWithTheHeadline) {
  client_.Core().EditModel([](sim::pdm::PdmModel& m) { m.PutDocument(L"1001").fields[L"DynamicRights"] = L"R"; });
  OpenDrawing();
  Markups(L"1", markup_.wstring());
  CFileDialogState* state = CFileDialogState::GetInstance();
  CString count;
  ASSERT_EQ(state->PreCheckMarkup(L"DWF", count), 0);
  // A refusal for the missing right leaves the caller's file name alone, unlike the rows above,
  // where a selection without a file empties it.
  CString file = L"untouched";
  EXPECT_EQ(state->SelectMarkupToOpen(L"#Txcrvt630", L"DWF_MARKUP", file), 0);
  EXPECT_EQ(file, L"untouched");
  const auto boxes = boxes_.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Not permitted.");
  EXPECT_EQ(boxes[0].caption, std::wstring(theKestranaApp.GetHeadline()));
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(state->m_strMarkupCount, L"1") << "a refused selection leaves the pre-check";
}

TEST_F(FileDialogStateTest, ANewMarkupTakesItsParentsDescriptionAsOneFieldEntry) {
  OpenDrawing();
  CStringList fields;
  // The leftover entry must be gone afterwards: the list is replaced, not added to. The single
  // entry stands in single quotes, and the double quotes inside the description are kept
  // unescaped.
  fields.AddTail(L"LEFT=over");
  CString file;
  CFileDialogState::GetInstance()->NewMarkupAttachment(L"DWF_MARKUP", file, fields, L"");
  ASSERT_EQ(fields.GetCount(), 1);
  EXPECT_EQ(std::wstring(fields.GetHead()), L"'SHORT_DESC=Frame \"main\"'");
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(FileDialogStateTest, ADesignerOutsideTheMarkupGroupsMakesNoMarkup) {
  // With Designers as the only group, nothing matches the MarkupGroups value Reviewers. The
  // refusal is told in a box and answered with 0, so the result alone does not show that no markup
  // was made.
  client_.Core().EditModel([](sim::pdm::PdmModel& m) { m.SetSymbol(L"USERGROUPS", L"Designers"); });
  OpenDrawing();
  CStringList fields;
  CString file;
  EXPECT_EQ(CFileDialogState::GetInstance()->NewMarkupAttachment(L"DWF_MARKUP", file, fields, L""), 0);
  EXPECT_TRUE(fields.IsEmpty());
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"Not permitted.");
}

}  // namespace
