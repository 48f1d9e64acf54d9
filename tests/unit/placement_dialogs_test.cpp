// The placement options: named constraints with their don't-show box, the
// spreadsheet's link mode and start cell, and the level-of-detail choice
// with its list, preselection and the configuration write of its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addin_dialog_support.h"
#include "resource.h"
#include "ui/dialogs/LODDialog.h"
#include "ui/dialogs/ParaOptionDialog.h"
#include "ui/dialogs/UseJoinpinsDialog.h"

namespace {

using sim::host::DialogAction;

// Runs the three placement option dialogs modally against a scripted user and compares what they
// showed, what DoModal answered and what was stored afterwards. Each test queues its clicks and
// typed text in a DialogScript, opens the dialog, and reads the view back with Seen, which holds
// the controls as they stood before the scripted actions. The stored side is the CSettings
// singleton, shared by all rows of a table, so each row sets the fields it checks before it opens
// the dialog. The level-of-detail tests also read the requests that reached the simulated PDM.
class PlacementDialogsTest : public dialogtest::AddInDialogTest {
 protected:
  // The settings are fetched after the base set-up. The fatal assertion keeps the test bodies from
  // running with a null pointer, which they dereference without asking again.
  void SetUp() override {
    AddInDialogTest::SetUp();
    settings_ = CSettings::GetInstance();
    ASSERT_NE(settings_, nullptr);
  }

  // Whether a request holding the text reached the PDM.
  bool Sent(const std::wstring& part) const {
    // Searches everything recorded so far, so a request from an earlier step of the same test
    // counts too. Where only the newest requests matter, note PdmRequests().size() first and start
    // there, as the configuration test does.
    const auto& requests = PdmRequests();
    return std::any_of(requests.begin(), requests.end(),
                       [&](const std::wstring& request) { return request.find(part) != std::wstring::npos; });
  }

  // Borrowed from GetInstance; the fixture does not delete it.
  CSettings* settings_ = nullptr;
};

TEST_F(PlacementDialogsTest, TheJoinpinsQuestionStartsFromTheStoredFlagAndOkStoresBothBoxes) {
  GiveText(243, L"Place the component");
  GiveText(553, L"");
  struct Case {
    const char* name;
    UINT useBefore;
    std::vector<DialogAction> user;
    INT_PTR ended;
    UINT useAfter;
    UINT showAfter;
  };
  // The don't-show box is the inverse of the stored flag: in the second row one click ticks it and
  // the show flag goes from 1 to 0, while the click on the use box takes that flag from 1 to 0
  // directly. The last two rows click a box and then leave without OK, so both flags keep their
  // values and DoModal answers IDCANCEL.
  const Case cases[] = {
      {"ok as shown", 1, {DialogAction::Click(IDOK)}, IDOK, 1, 1},
      {"untick use, tick don't show",
       1,
       {DialogAction::Click(IDC_JOINPINS_USE), DialogAction::Click(IDC_JOINPINS_DONT_SHOW), DialogAction::Click(IDOK)},
       IDOK,
       0,
       0},
      {"escape keeps the settings", 0, {DialogAction::Click(IDC_JOINPINS_USE), DialogAction::Escape()}, IDCANCEL, 0, 1},
      {"close box keeps the settings",
       1,
       {DialogAction::Click(IDC_JOINPINS_DONT_SHOW), DialogAction::CloseBox()},
       IDCANCEL,
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are set again for each row because the settings outlive the dialog: the second
    // row stores 0 for the show flag, and the third expects to find 1.
    settings_->m_bUseJoinpins = c.useBefore;
    settings_->m_bShowJoinpinsDialog = 1;
    sim::host::DialogScript user;
    // DoModal returns only once the dialog has ended, so all of the user's input has to be queued
    // before the call.
    user.QueueAnswer(c.user);
    CUseJoinpinsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.ended);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.templateId, IDD_USEJOINPINS);
    EXPECT_EQ(seen.caption, dialogtest::kCaption);
    EXPECT_EQ(ControlIn(seen, IDC_JOINPINS_GROUP).text, L"Place the component");
    EXPECT_EQ(ControlIn(seen, IDC_JOINPINS_USE).text, L"!use Joinpin");
    // The view holds the opening state: in the second row the box still reads checked here,
    // although the script unticks it.
    EXPECT_EQ(ControlIn(seen, IDC_JOINPINS_USE).check, c.useBefore == 1 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(settings_->m_bUseJoinpins, c.useAfter);
    EXPECT_EQ(settings_->m_bShowJoinpinsDialog, c.showAfter);
  }
}

TEST_F(PlacementDialogsTest, TheSpreadsheetOptionsStartFromTheLastChoiceAndOkKeepsTheNewOne) {
  GiveText(641, L"How is the spreadsheet inserted?");
  struct Case {
    const char* name;
    // Mode 0 is the link choice; the radio checks below rely on that.
    int modeBefore;
    std::vector<DialogAction> user;
    INT_PTR ended;
    int modeAfter;
    const wchar_t* cellAfter;
  };
  // The second row clicks the radio that is already checked, which must not toggle it off. The
  // third types a cell and changes the radio, and OK stores both. The fourth changes the radio but
  // closes the box, so link and B2 remain.
  const Case cases[] = {
      {"embed, then link",
       CParaOptionDialog::kEmbed,
       {DialogAction::Click(IDC_PARAOPTION_LINK), DialogAction::Click(IDOK)},
       IDOK,
       CParaOptionDialog::kLink,
       L"B2"},
      {"the checked radio again",
       CParaOptionDialog::kEmbed,
       {DialogAction::Click(IDC_PARAOPTION_EMBED), DialogAction::Click(IDOK)},
       IDOK,
       CParaOptionDialog::kEmbed,
       L"B2"},
      {"a new start cell",
       CParaOptionDialog::kLink,
       {DialogAction::Type(IDC_PARAOPTION_START_CELL, L"C7"), DialogAction::Click(IDC_PARAOPTION_EMBED),
        DialogAction::Click(IDOK)},
       IDOK,
       CParaOptionDialog::kEmbed,
       L"C7"},
      {"close box",
       CParaOptionDialog::kLink,
       {DialogAction::Click(IDC_PARAOPTION_EMBED), DialogAction::CloseBox()},
       IDCANCEL,
       CParaOptionDialog::kLink,
       L"B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts mode and cell back for each row; otherwise the C7 stored by the third row would be what
    // the fourth one opens with.
    settings_->SetExcelOptions(c.modeBefore, L"B2");
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    CParaOptionDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.ended);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.templateId, IDD_PARAOPTION);
    EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_LABEL).text, L"How is the spreadsheet inserted?");
    EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_LINK).text, L"!Link");
    EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_START_CELL).text, L"B2");
    // The two checks are complementary, so exactly one radio is marked when the dialog opens.
    EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_LINK).check, c.modeBefore == 0 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_EMBED).check, c.modeBefore == 0 ? BST_UNCHECKED : BST_CHECKED);
    int mode = -1;
    // No row expects an empty cell, so a getter that left its output alone would be noticed.
    CString cell;
    settings_->GetExcelOptions(mode, cell);
    EXPECT_EQ(mode, c.modeAfter);
    EXPECT_EQ(cell, c.cellAfter);
  }
}

// Nothing is stored or queued beforehand, so the view shows the defaults. The table test above
// ends with B2 stored; run after it in one process, this test needs settings that start anew.
TEST_F(PlacementDialogsTest, TheFirstSpreadsheetStartsLinkedAtA1) {
  sim::host::DialogScript user;
  CParaOptionDialog dialog;
  dialog.DoModal();
  const sim::host::DialogView seen = Seen(user);
  EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_LINK).check, BST_CHECKED);
  EXPECT_EQ(ControlIn(seen, IDC_PARAOPTION_START_CELL).text, L"A1");
}

TEST_F(PlacementDialogsTest, TheLevelOfDetailListPreselectsTheLastMatchOrTheFirst) {
  GiveAnswer(L"Utex CRVT242", L"Open");
  GiveAnswer(L"Utex CRVT570", L"Representation");
  struct Case {
    const char* name;
    std::vector<CString> names;
    const wchar_t* current;
    const wchar_t* shown;
  };
  // The comparison respects case: "light" does not match "Light", so the first entry, Master, is
  // shown. Equal names are not merged, the list keeps all three entries of the last row.
  const Case cases[] = {
      {"current in the list", {L"Master", L"Light", L"Full"}, L"Light", L"Light"},
      {"current not in the list", {L"Master", L"Light"}, L"Gone", L"Master"},
      {"exact comparison", {L"Master", L"Light"}, L"light", L"Master"},
      {"the last of two equal names", {L"Light", L"Master", L"Light"}, L"Light", L"Light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::DialogScript user;
    user.QueueAnswer({DialogAction::Click(IDOK)});
    CLODDialog dialog;
    // The dialog gets a pointer to the row's own vector, which therefore has to outlive it.
    dialog.m_pNames = &c.names;
    dialog.m_strCurrent = c.current;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.templateId, IDD_LODDIALOG);
    EXPECT_EQ(ControlIn(seen, IDC_LOD_GROUP).text, L"Representation");
    EXPECT_EQ(ControlIn(seen, IDC_LOD_DONT_SHOW).text, L"!don't show dialog anymore");
    const sim::host::ShownControl list = ControlIn(seen, IDC_LOD_NAMES);
    EXPECT_EQ(list.items, std::vector<std::wstring>(c.names.begin(), c.names.end()));
    EXPECT_EQ(list.text, c.shown);
    // OK without touching the list hands back the preselected name.
    EXPECT_EQ(dialog.GetSelectedLOD(), c.shown);
  }
}

TEST_F(PlacementDialogsTest, TheLevelOfDetailDialogNamesTheDocumentAndChoosesAName) {
  GiveAnswer(L"Utex CRVT242", L"Open document");
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Choose(IDC_LOD_NAMES, L"Full"), DialogAction::Click(IDOK)});
  const std::vector<CString> names = {L"Master", L"Full"};
  CLODDialog dialog;
  dialog.m_strKey = L"100";
  dialog.m_pNames = &names;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSelectedLOD(), L"Full");
  const std::wstring document = ControlIn(Seen(user), IDC_LOD_DOCUMENT).text;
  // rfind from position 0 can match only at the very start, so this is a prefix check; the text
  // after the colon is left open.
  EXPECT_EQ(document.rfind(L"Open document: ", 0), 0u) << std::string(document.begin(), document.end());
  EXPECT_TRUE(Sent(L"MessageElementIdentifier"));
}

TEST_F(PlacementDialogsTest, WithoutNamesOnlyMasterIsOfferedAndNothingIsChosen) {
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Click(IDOK)});
  CLODDialog dialog;
  // m_pNames is not set here. The list falls back to the single entry Master but selects nothing,
  // so OK can come back with an empty name, and a caller has to be ready for that.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const sim::host::ShownControl list = ControlIn(Seen(user), IDC_LOD_NAMES);
  EXPECT_EQ(list.items, std::vector<std::wstring>{L"Master"});
  EXPECT_EQ(list.text, L"");
  EXPECT_TRUE(dialog.GetSelectedLOD().IsEmpty());
}

TEST_F(PlacementDialogsTest, TheDontShowBoxIsWrittenToTheConfigurationAtOkOnly) {
  struct Case {
    const char* name;
    std::vector<DialogAction> user;
    const wchar_t* written;
    UINT showAfter;
  };
  // OK writes the flag even when it has not changed: the second row starts at 1 and still sends 1.
  // For escape, the null text means that no request may mention the setting at all.
  const Case cases[] = {
      {"ticked", {DialogAction::Click(IDC_LOD_DONT_SHOW), DialogAction::Click(IDOK)}, L"QAM ShowLODDialog 0", 0},
      {"not ticked", {DialogAction::Click(IDOK)}, L"QAM ShowLODDialog 1", 1},
      {"escape", {DialogAction::Click(IDC_LOD_DONT_SHOW), DialogAction::Escape()}, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_->m_bShowLODDialog = 1;
    // Requests pile up over the rows, so only those after this mark belong to the row. Without it,
    // the escape row would find the writes of the first two.
    const std::size_t before = PdmRequests().size();
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    CLODDialog dialog;
    dialog.DoModal();
    std::wstring sent;
    // The line break after each request keeps the end of one and the start of the next from
    // forming a match together.
    for (std::size_t i = before; i < PdmRequests().size(); ++i) sent += PdmRequests()[i] + L"\n";
    if (c.written != nullptr) {
      EXPECT_NE(sent.find(c.written), std::wstring::npos) << std::string(sent.begin(), sent.end());
    } else {
      EXPECT_EQ(sent.find(L"ShowLODDialog"), std::wstring::npos);
    }
    EXPECT_EQ(settings_->m_bShowLODDialog, c.showAfter);
  }
}

TEST_F(PlacementDialogsTest, TheCoresChoiceGoesThroughTheDialog) {
  sim::host::DialogScript user;
  // One script serves both dialogs: each queued answer is used up by one of them, in order, so the
  // first call ends with OK and the second with escape.
  user.QueueAnswer({DialogAction::Choose(IDC_LOD_NAMES, L"Light"), DialogAction::Click(IDOK)});
  user.QueueAnswer({DialogAction::Escape()});
  CLODDialogChoice choice;
  // Starts filled, and holds "Light" after the first call, so the empty string at the end shows
  // that a cancelled choice clears the caller's variable instead of leaving the old name in it.
  CString chosen = L"left over";
  EXPECT_EQ(choice.ChooseLevelOfDetail(L"101", {L"Master", L"Light"}, L"Master", chosen), IDOK);
  EXPECT_EQ(chosen, L"Light");
  EXPECT_EQ(choice.ChooseLevelOfDetail(L"101", {L"Master", L"Light"}, L"Light", chosen), IDCANCEL);
  EXPECT_TRUE(chosen.IsEmpty());
}

}  // namespace
