// The new-component dialog against the simulated Corvael and Kestrana: the
// PDM makes the new document with the default title of the command's kind,
// then the host's real dialog shows the PDM's name, folder and type locked
// and the host makes the file under them; a Varipiece factory or a file the
// dialog cannot make is refused, and the lock question comes only where the
// designer may lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifecycle/DialogHooks.h"
#include "hosted_pdm_test.h"
#include "resource.h"
#include "sim/host/dialog_script.h"
#include "sim/host/file_dialogs.h"
#include "sim/host/host_journal.h"

namespace {

using namespace registrationtest;
using sim::host::DialogAction;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The document types differ only in LayoutTitle: plain, with double quotes, and with both quote
// kinds. QDW has no section here, which is how the row without a title gets its fallback. Of the
// texts, crvt661 is the ending of that fallback title, and crvt254 and crvt256 are the two lines
// of the refusal message.
constexpr wchar_t kFixture[] =
    LR"(
[document 8002]
path = {folder}\Cart.qam
FILE_TYPE = QAM

[document type QAM]
LayoutTitle = SHORT_DESC=Layout of the cart

[document type QAMQ]
LayoutTitle = SHORT_DESC=Layout "A"

[document type QAMB]
LayoutTitle = SHORT_DESC=Layout "A" of O'Neil

[attributes]
LockAllowed = 1

[texts]
crvt661 = Layout
crvt254 = The PDM made no part or assembly.
crvt256 = The component is not made.
CRVT585 = Reserve the new document?
)";

class NewComponentDialogTest : public FileDialogTest {
 protected:
  NewComponentDialogTest() : FileDialogTest(L"OnNewComponentFileDialog") {}
  std::wstring OwnFixture() const override { return kFixture; }
  // Every test passes source_ to the host as the document the command starts from, so it is opened
  // here, after the base set-up.
  void SetUp() override {
    FileDialogTest::SetUp();
    source_ = OpenKeyed(L"Cart.qam");
  }
  // The hook handle is global. It is checked first and then removed even when the check fails, so
  // that a hook left by one test does not reach the next.
  void TearDown() override {
    EXPECT_EQ(g_hNewComponentDialogHook, nullptr) << "no hook left";
    RemoveNewComponentDialogHook();
    FileDialogTest::TearDown();
  }
  // The new document's protocol in the PDM, null when none started.
  const sim::pdm::DialogProtocol* LastProtocol() {
    // The model is copied into a member because the returned pointer points into it. The pointer
    // is good until the next call, which overwrites the copy.
    model_ = client_.Core().ModelForTesting();
    const auto& protocols = model_.Dialogs().Protocols();
    return protocols.empty() ? nullptr : &protocols.back();
  }
  // Back to the source, which the host's new component made inactive.
  void ActivateSource() { ASSERT_EQ(host_.User().ActivateDocument(source_), S_OK); }

  sim::pdm::PdmModel model_;
  Document* source_ = nullptr;
};

// The rows share one PDM, whose names count on from P1 to P5, so the order of the rows is part of
// what is expected. A row put in between shifts the names after it.
TEST_F(NewComponentDialogTest, ThePdmsNewDocumentIsShownLockedInTheHostsDialogAndMadeThere) {
  struct Case {
    const char* name;
    const wchar_t* command;
    const wchar_t* sourceType;  // the source record's FILE_TYPE
    std::vector<std::wstring> filters;
    const wchar_t* startedType;  // the new document's type in the PDM
    const wchar_t* description;  // the new record's SHORT_DESC; null: none sent
    const wchar_t* made;         // below the folder
  };
  // The title used when the source's type has no LayoutTitle: the source's display name and the
  // text crvt661. The table keeps a pointer into this string, so it must outlive the table.
  const std::wstring displayed = source_->DisplayName() + L" - Layout";
  // The layout and shrinkwrap commands start the PDM's document with DTY:QPT and no filter. The
  // other command has a part filter and starts with plain QPT, and its file lands in Custom
  // instead of Parts.
  const Case cases[] = {
      {"layout titled", L"AssemblyMakeLayoutCmd", L"QAM", {}, L"DTY:QPT", L"Layout of the cart", L"\\Parts\\P1.qpt"},
      {"layout titled with a quote",
       L"AssemblyMakeLayoutCmd",
       L"QAMQ",
       {},
       L"DTY:QPT",
       L"Layout \"A\"",
       L"\\Parts\\P2.qpt"},
      {"layout titled with both quote kinds",
       L"AssemblyMakeLayoutCmd",
       L"QAMB",
       {},
       L"DTY:QPT",
       L"Layout \"A\" of O'Neil",
       L"\\Parts\\P3.qpt"},
      {"layout without title", L"AssemblyMakeLayoutCmd", L"QDW", {}, L"DTY:QPT", displayed.c_str(), L"\\Parts\\P4.qpt"},
      {"shrinkwrap without title", L"AssemblyCreateShrinkwrapCmd", L"QAM", {}, L"DTY:QPT", nullptr, L"\\Parts\\P5.qpt"},
      {"other command",
       L"AssemblyCreateComponentCmd",
       L"QAM",
       {L"Part Files (*.qpt)|*.qpt"},
       L"QPT",
       nullptr,
       L"\\Custom\\C1.qpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCommand(c.command);
    // Only the type on the source's record changes from row to row, and with it the LayoutTitle
    // that applies. The open document stays Cart.qam, even in the row where its record says QDW.
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& m) { m.PutDocument(L"8002").fields[L"FILE_TYPE"] = c.sourceType; });
    // Cleared so that the line read below belongs to this row and not to an earlier one.
    host_.App().Journal().Clear();
    sim::host::DialogScript user;
    user.QueueAnswer({DialogAction::Click(IDOK)});
    sim::host::NewComponentDialogResult shown;
    Document* made = nullptr;
    EXPECT_EQ(host_.User().NewComponentThroughDialog(source_, c.filters, &shown, &made), S_OK);
    // Code 514 lets the host go on to its own dialog, which is the one dialog counted below. The
    // refusal test expects 515 and no dialog.
    EXPECT_NE(DialogLine().find(L"S_OK, code 514"), std::wstring::npos) << DialogLine();
    const sim::pdm::DialogProtocol* protocol = LastProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->argument, c.startedType);
    const auto description = protocol->fields.find(L"SHORT_DESC");
    // A null description means that the field was not sent at all, which is not the same as an
    // empty SHORT_DESC.
    if (c.description != nullptr) {
      ASSERT_NE(description, protocol->fields.end());
      EXPECT_EQ(description->second, c.description);
    } else {
      EXPECT_EQ(description, protocol->fields.end());
    }
    const std::wstring file = Folder() + c.made;
    // What the dialog showed and what the host made are both compared with the same path, so a
    // dialog that shows one name while another file is made fails here.
    EXPECT_EQ(shown.folder + L"\\" + shown.name, file);
    ASSERT_EQ(user.Shown().size(), 1u);
    const sim::host::DialogView view = user.Shown().at(0).views.at(0);
    EXPECT_FALSE(view.Find(sim::host::kNewComponentName)->enabled);
    EXPECT_FALSE(view.Find(sim::host::kNewComponentFolder)->enabled);
    EXPECT_EQ(shown.type, L"Standard.QPT");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FullFileName(), file);
    // The hook must be gone as soon as the dialog has returned, not just by the end of the test,
    // because the next row opens a dialog of its own.
    EXPECT_EQ(g_hNewComponentDialogHook, nullptr);
    ActivateSource();
  }
}

TEST_F(NewComponentDialogTest, AVaripieceFactoryFromThePdmIsRefusedWithItsMessages) {
  RunCommand(L"AssemblyCreateShrinkwrapCmd");
  // The reply stands in for the type of the document the PDM has just made, which is what the
  // handler must turn down.
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"#(FILE_TYPE)"),
                             sim::pdm::Reply::Text(L"VARIPIECE"));
  sim::host::DialogScript user;
  EXPECT_EQ(host_.User().NewComponentThroughDialog(source_), E_ABORT);
  EXPECT_NE(DialogLine().find(L"S_OK, code 515"), std::wstring::npos) << DialogLine();
  EXPECT_TRUE(user.Shown().empty()) << "the host's dialog does not come";
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"The PDM made no part or assembly.\nThe component is not made.");
}

TEST_F(NewComponentDialogTest, TheLockQuestionComesOnlyWithTheRightToLock) {
  for (const bool mayLock : {false, true}) {
    SCOPED_TRACE(mayLock);
    RunCommand(L"AssemblyCreateShrinkwrapCmd");
    client_.Core().ClearScripts();
    if (mayLock)
      client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"crstatic"),
                                 sim::pdm::Reply::Text(L"TRUE"));
    sim::host::DialogScript user;
    // Answers are queued in the order the dialogs come: the lock question first, then the host's
    // dialog. Without the right to lock, the single OK must meet the host's dialog directly.
    if (mayLock) user.QueueAnswer({DialogAction::Click(IDC_MSGDLG_YES)});
    user.QueueAnswer({DialogAction::Click(IDOK)});
    Requests();
    EXPECT_EQ(host_.User().NewComponentThroughDialog(source_), S_OK);
    EXPECT_EQ(user.Shown().size(), mayLock ? 2u : 1u);
    // Answering yes must lead to exactly one lock request. When the question is not asked, no lock
    // may be sent on the user's behalf.
    EXPECT_EQ(RequestsHolding(L"___Lock").size(), mayLock ? 1u : 0u);
    ActivateSource();
  }
}

}  // namespace
