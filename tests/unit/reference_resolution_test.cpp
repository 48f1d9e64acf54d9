// The file-access events against the simulated Corvael and Kestrana:
// reference resolution (when the question comes: timing, the open's flag,
// an assembly copy, a part without internal name; what Yes and No do; the
// markup's cycle of binding its reference to the active drawing) and the
// write access (a new file asks nothing, a file on disk is written or
// refused as the save check decides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/SharedFlags.h"
#include "core/kernel/Settings.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "hosted_pdm_test.h"
#include "resource.h"
#include "sim/host/dialog_script.h"
#include "sim/host/name_value_map.h"

namespace {

using namespace registrationtest;
using sim::host::Variant;

// The questions are put together from these texts, so the expected strings in the tests follow
// them word for word. crvt564 to crvt567 with the file and library give "A referenced file is
// missing:", "File: Sheet.qdw, Library: Library1" and "Look it up in the PDM?"; CRVT584 and
// crvt540 give the two lines of the refusal.
constexpr wchar_t kFixture[] =
    LR"(
[symbols]
USERID = designer

[extensions]
qdw = QDW

[texts]
crvt563 = Missing file
crvt564 = A referenced file is missing
crvt565 = File
crvt566 = Library
crvt567 = Look it up in the PDM?
CRVT633 = Bind the markup to the active drawing?
CRVT584 = Reserved by another user.
CRVT590 = No write right.
crvt540 = Ask the administrator.
)";

class ReferenceResolutionTest : public HostedPdmTest {
 protected:
  std::wstring OwnFixture() const override { return kFixture; }
  void SetUp() override {
    HostedPdmTest::SetUp();
    // CreateInstance hands back an ATL object with a reference count of zero, so holder_ must take
    // its reference before anything else uses the sink.
    ASSERT_EQ(CComObject<CZELDFileAccessEvents>::CreateInstance(&sink_), S_OK);
    holder_ = sink_->GetUnknown();
    g_bResolveThroughPDM = 1;
  }
  // The sink goes first, while host and PDM still stand. The flag, the copy mark and the dialog
  // state live outside the fixture and would carry over into the next test of the process if they
  // were not reset here.
  void TearDown() override {
    holder_.Release();
    g_bResolveThroughPDM = 0;
    theIComponentManager.m_bAssemblyCopyRunning = 0;
    CFileDialogState::DeleteInstance();
    HostedPdmTest::TearDown();
  }

  // The event's answer: its result, code and file.
  struct Answer {
    HRESULT hr;
    LONG code;
    std::wstring file;
  };
  // Fires the event with a fixed library name. The code goes in as 514, so an event that leaves it
  // alone reads the same as one that sets 514. The found name must be empty when its address is
  // passed, because CComBSTR does not free an old string there; a null result becomes an empty
  // file name.
  Answer Resolve(const wchar_t* file, LONG timing, IDispatch* context) {
    CComBSTR name(file);
    CComBSTR library(L"Library1");
    CComBSTR found;
    LONG code = 514;
    CComVariant none;
    const HRESULT hr = sink_->OnFileResolution(name, library, none, timing, context, &found, &code);
    return {hr, code, found ? std::wstring(found) : std::wstring()};
  }

  // A plain pointer without a reference of its own, valid only as long as holder_ keeps the object
  // alive.
  CComObject<CZELDFileAccessEvents>* sink_ = nullptr;
  CComPtr<IUnknown> holder_;
};

// Each row sets up the event's conditions and compares code, file, question and the flag left
// behind. The question comes with timing 4098, the flag on and no assembly copy running; a missing
// internal name stops it for the .qpt file but not for the .qdw one. Only the row answered No
// turns the flag off.
TEST_F(ReferenceResolutionTest, TheQuestionComesOnlyWhereItBelongsAndYesLooksTheFileUp) {
  struct Case {
    const char* name;
    const wchar_t* file;
    LONG timing;
    int resolveFlag;
    ULONG copyRunning;
    const wchar_t* internalName;  // null: the context has none
    int answer;                   // the designer's answer; 0: no question expected
    const wchar_t* selected;      // the PDM's answer below the folder; null: none chosen
    LONG code;
    const wchar_t* found;  // below the folder; null: none
    int flagAfter;
  };
  const Case cases[] = {
      {"before the load", L"Sheet.qdw", 4097, 1, 0, L"Sheet", 0, nullptr, 514, nullptr, 1},
      {"not through the PDM", L"Sheet.qdw", 4098, 0, 0, L"Sheet", 0, nullptr, 514, nullptr, 0},
      {"an assembly copy runs", L"Sheet.qdw", 4098, 1, 1, L"Sheet", 0, nullptr, 514, nullptr, 1},
      {"a part without internal name", L"Wheel.qpt", 4098, 1, 0, nullptr, 0, nullptr, 514, nullptr, 1},
      {"a drawing without internal name, found", L"Sheet.qdw", 4098, 1, 0, nullptr, IDYES, L"\\Sheet.qdw", 513,
       L"\\Sheet.qdw", 1},
      {"yes, nothing chosen", L"Sheet.qdw", 4098, 1, 0, L"Sheet", IDYES, nullptr, 514, nullptr, 1},
      {"no: the rest of the open alone", L"Sheet.qdw", 4098, 1, 0, L"Sheet", IDNO, nullptr, 514, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both globals are set anew for each row, since a row may change the flag and the copy mark of
    // one row must not reach the next.
    g_bResolveThroughPDM = c.resolveFlag;
    theIComponentManager.m_bAssemblyCopyRunning = c.copyRunning;
    sim::host::Ref<sim::host::NameValueMap> context = sim::host::Make<sim::host::NameValueMap>();
    // Without an internal name the entry is left out of the map altogether, which is a different
    // input from an entry with an empty value.
    if (c.internalName != nullptr) context->Set(L"InternalName", Variant::String(c.internalName));
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
      m.Dialogs().ScriptAnswer(L"SelectDocument", c.selected != nullptr ? Folder() + c.selected : std::wstring());
    });
    // The list of shown boxes grows over the rows, so each row compares against the count it
    // started with.
    const std::size_t boxes = boxes_.Shown().size();
    if (c.answer != 0) boxes_.QueueAnswer(c.answer);
    const Answer answer = Resolve(c.file, c.timing, context.get());
    EXPECT_EQ(answer.hr, S_OK);
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.file, c.found != nullptr ? Folder() + c.found : std::wstring());
    // This has to be an ASSERT: the text check below reads the last box and needs one to be there.
    ASSERT_EQ(boxes_.Shown().size(), boxes + (c.answer != 0 ? 1 : 0));
    if (c.answer != 0) {
      EXPECT_EQ(boxes_.Shown().back().text, L"A referenced file is missing:\n\nFile: " + std::wstring(c.file) +
                                                L", Library: Library1\n\nLook it up in the PDM?");
    }
    EXPECT_EQ(g_bResolveThroughPDM, c.flagAfter);
    // Rows that never reach the PDM's selection leave their scripted answer behind. It is taken
    // out here so that it cannot serve a later row.
    client_.Core().ClearScripts();
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) { IGNORE_RESULT(m.Dialogs().TakeAnswer(L"SelectDocument")); });
  }
}

// Runs the event three times on one state object: the first binds the reference after a Yes, the
// second ends the cycle without a box, and the third starts a new cycle whose reference is the
// active drawing itself.
TEST_F(ReferenceResolutionTest, AMarkupsReferenceIsBoundToTheActiveDrawingOnceThenTheCycleEnds) {
  Document* drawing = Track(New(DocumentType::kDrawing));
  const std::wstring drawingName = Folder() + L"\\Sheet.qdw";
  drawing->SetProperty(sim::host::ids::kFullFileName, Variant::String(drawingName));
  CFileDialogState* state = CFileDialogState::GetInstance();
  state->SetMarkupOpened(1);
  sim::host::Ref<sim::host::NameValueMap> context = sim::host::Make<sim::host::NameValueMap>();
  // "qdwxyz" is cut to "qdw", so the reference counts as Other.qdw, a different file from the
  // active Sheet.qdw, and the question comes.
  context->Set(L"DirectReferencingFileName", Variant::String(Folder() + L"\\Other.qdwxyz"));
  boxes_.QueueAnswer(IDYES);
  const Answer first = Resolve(L"Other.qdw", 4098, context.get());
  EXPECT_EQ(first.code, 513);
  EXPECT_EQ(first.file, drawingName);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"Bind the markup to the active drawing?");
  EXPECT_EQ(state->GetReferenceAnswered(), 1);

  // The same call again: the answer noted by the first call makes this one return 514 with no file
  // question, and both marks are back at 0 afterwards.
  const Answer second = Resolve(L"Other.qdw", 4098, context.get());
  EXPECT_EQ(second.code, 514);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(state->GetMarkupOpened(), 0);
  EXPECT_EQ(state->GetReferenceAnswered(), 0);

  // The reference's extension counts by its first three characters: the
  // active drawing itself is not asked for.
  state->SetMarkupOpened(1);
  // Sheet.qdwx cut to three characters of extension is Sheet.qdw, the full name given to the
  // drawing above, so the box count stays at 1.
  context->Set(L"DirectReferencingFileName", Variant::String(drawingName + L"x"));
  const Answer same = Resolve(L"Sheet.qdw", 4098, context.get());
  EXPECT_EQ(same.code, 514);
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(ReferenceResolutionTest, ANewFileAsksNothingAndAWriteOnDiskIsRefusedAsTheSaveCheckDecides) {
  struct Case {
    const char* name;
    bool onDisk;
    // The PDM's document 7301: its rights and who holds it ("": nobody).
    const wchar_t* dynamicRights;
    const wchar_t* lockUser;
    UINT askNoPermission;
    LONG code;
    const wchar_t* question;  // the question without write right; null: none
  };
  const Case cases[] = {
      {"a new file: nothing asked, the code untouched", false, L"", L"other", 1, 514, nullptr},
      {"refused: reserved by another user, the designer says no", true, L"", L"other", 1, 515,
       L"Reserved by another user.\nAsk the administrator."},
      {"refused: no write right, the question switched off", true, L"", L"", 0, 515, nullptr},
      {"written: the designer may write", true, L"W", L"", 1, 514, nullptr},
  };
  // Active while the parts are counted and written: the host's reference
  // to its active document stays where it is.
  Document* anchor = New(DocumentType::kDrawing);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets a file of its own, Bolt1.qpt to Bolt4.qpt, so a file written for one row
    // cannot make another row's path exist.
    const std::wstring path = Folder() + L"\\Bolt" + std::to_wstring(++n) + L".qpt";
    if (c.onDisk) WriteFile(path);
    // The rows share record 7301. Path, rights and holder are all overwritten each time, so
    // nothing stays from the row before. The new-file row has a foreign holder on purpose: the
    // record alone would speak against writing.
    client_.Core().EditModel([&](sim::pdm::PdmModel& m) {
      sim::pdm::Record& record = m.PutDocument(L"7301");
      m.SetPath(record, path);
      record.fields[L"DynamicRights"] = c.dynamicRights;
      record.fields[L"LockUser"] = c.lockUser;
    });
    Document* part = New(DocumentType::kPart);
    // The anchor is made active again before Track takes the part's count; otherwise the host's
    // reference to its active document would be counted in and missing later.
    ASSERT_EQ(host_.User().ActivateDocument(anchor), S_OK);
    Track(part);
    part->SetProperty(sim::host::ids::kFullFileName, Variant::String(path));
    Core()->SetKeyForDocument(part, L"7301");
    // The settings object is shared by all rows, so the three answer fields go back to 0 and only
    // the question's switch differs.
    CSettings* settings = CSettings::GetInstance();
    settings->m_bMsgForNoPermission = c.askNoPermission;
    settings->m_bMsgForNoPermissionResponse = 0;
    settings->m_nToAllAnswer1 = 0;
    settings->m_nToAllAnswer2 = 0;
    sim::host::DialogScript user;
    if (c.question != nullptr) user.QueueAnswer({sim::host::DialogAction::Escape()});
    // Throws away the requests made by the preparation, so that the check below sees only those of
    // the event.
    Requests();

    LONG code = 514;
    EXPECT_EQ(sink_->OnFileWriteAccess(CComBSTR(path.c_str()), 4097, nullptr, VARIANT_FALSE, part, 0, CComBSTR(L"Edit"),
                                       &code),
              S_OK);
    EXPECT_EQ(code, c.code);
    const std::vector<sim::host::ScriptedDialog> shown = user.Shown();
    ASSERT_EQ(shown.size(), c.question != nullptr ? 1u : 0u);
    if (c.question != nullptr) {
      const sim::host::ShownControl* text = shown[0].views[0].Find(IDC_MSGBOX_TEXT);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, c.question);
    }
    // Holds in both directions: the file on disk leads to PDM requests even when the write is
    // allowed, and the new file leads to none.
    EXPECT_EQ(Requests().empty(), !c.onDisk) << "a new file is not asked about";
    // The refusal is shown in the scripted dialog, never in a message box.
    EXPECT_TRUE(boxes_.Shown().empty());
  }
}

}  // namespace
