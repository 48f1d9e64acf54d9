// The hooks that fill and lock the host's own file dialogs, on the
// simulated host's real dialogs: what the designer sees forced and
// disabled, the host's resets and another type keeping the forced name, the
// title, the file deleted for the host's new write, and at the end every
// control's own procedure back and no hook left. Also the dialog windows
// that are not the hooked dialog (a message box over it) and a hook
// installed twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addin_dialog_support.h"
#include "core/base/ProductInfo.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/DialogHooks.h"
#include "sim/host/file_dialogs.h"
#include "tests/temp_path.h"

namespace {

using sim::host::DialogAction;
namespace fs = std::filesystem;

// The test's own subclass under the hook's, put on by a hook of the test
// that runs before the add-in's: at its control's destruction it tells
// whether its procedure was given back exactly.
struct OwnProcedure {
  HWND window = nullptr;
  WNDPROC previous = nullptr;
  bool destroyed = false;
  // True only if the window's procedure is OwnProc again when WM_DESTROY arrives, which means the
  // add-in's subclass has already taken itself off.
  bool restored = false;
};
// The list is reached through a function because the window procedure and the hook callback are
// plain functions and can't be given a pointer to the fixture.
std::vector<OwnProcedure>& Owned() {
  static std::vector<OwnProcedure> owned;
  return owned;
}
HHOOK g_testHook = nullptr;
std::vector<int> g_ownedIds;

// The add-in's procedure lies above this one and passes messages down to it. When WM_DESTROY gets
// here, the window must name OwnProc again; if the add-in's procedure were still set, restored
// would stay false and the test would fail.
LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  for (OwnProcedure& own : Owned()) {
    if (own.window != hwnd) continue;
    if (message == WM_DESTROY) {
      own.destroyed = true;
      own.restored = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &OwnProc;
    }
    // Every message goes on to the control's own procedure, so the button or list behaves as it
    // would without the test.
    return CallWindowProcW(own.previous, hwnd, message, wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The most recently installed hook of a thread runs first, so this one, installed after the
// add-in's, puts OwnProc on the controls before the add-in subclasses them. CallNextHookEx then
// lets the add-in do its part.
LRESULT CALLBACK SubclassFirstHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const auto dialog = reinterpret_cast<HWND>(wParam);
    for (int id : g_ownedIds) {
      HWND control = GetDlgItem(dialog, id);
      // A dialog can be activated several times. Subclassing a control again would store a
      // procedure from higher up the chain as its previous one, and messages would then go round
      // in a loop.
      const bool known =
          std::any_of(Owned().begin(), Owned().end(), [&](const OwnProcedure& own) { return own.window == control; });
      if (control == nullptr || known) continue;
      OwnProcedure own;
      own.window = control;
      own.previous =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnProc)));
      Owned().push_back(own);
    }
  }
  return CallNextHookEx(g_testHook, code, wParam, lParam);
}

// The forced names, the title and the hook handles are globals shared with the add-in. TearDown
// therefore removes the hooks and empties the strings even after a failed assertion, so that no
// later dialog in the process is still caught.
class DialogHooksTest : public dialogtest::AddInDialogTest {
 protected:
  void SetUp() override {
    AddInDialogTest::SetUp();
    GiveText(521, L"Export attachment");
    Owned().clear();
    g_ownedIds.clear();
    // Some tests pretend to run under host version 9 or 15, so the real value is kept here and put
    // back in TearDown.
    version_ = theHostAppHelper.m_nMajorVersion;
    temp_ = zeltest::ProcessTempPath("dialog_hooks");
    fs::remove_all(temp_);
    fs::create_directories(temp_);
  }
  void TearDown() override {
    if (g_testHook) UnhookWindowsHookEx(g_testHook);
    g_testHook = nullptr;
    RemoveSaveAsDialogHook();
    RemoveNewComponentDialogHook();
    g_strForcedSaveFileName.Empty();
    g_strSaveDialogTitle.Empty();
    g_strForcedNewComponentName.Empty();
    g_strForcedNewComponentFolder.Empty();
    theHostAppHelper.m_nMajorVersion = version_;
    fs::remove_all(temp_);
    AddInDialogTest::TearDown();
  }

  // The test's subclasses go under the hook's, on these controls.
  void WatchProcedures(std::vector<int> ids) {
    g_ownedIds = std::move(ids);
    g_testHook = SetWindowsHookExW(WH_CBT, SubclassFirstHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_testHook, nullptr);
  }
  static void ExpectProceduresRestored(std::size_t controls) {
    // The count guards against an empty list, for which the loop below would pass without checking
    // a single control.
    ASSERT_EQ(Owned().size(), controls);
    for (const OwnProcedure& own : Owned()) {
      EXPECT_TRUE(own.destroyed);
      EXPECT_TRUE(own.restored) << "control " << GetDlgCtrlID(own.window);
    }
  }
  static std::wstring ExpectedTitle() {
    CString product;
    CProductInfo::GetInstance()->GetProductName(product);
    // The expected title joins the product name, a colon and text 521, which SetUp sets to "Export
    // attachment".
    return std::wstring(product) + L": Export attachment";
  }

  int version_ = 10;
  fs::path temp_;
};

const std::vector<std::wstring> kNewComponentTypes = {L"Standard.QAM", L"Standard.QPT", L"Sheet Metal.QPT"};
const std::vector<std::wstring> kSaveTypes = {L"Part Files (*.qpt)", L"DWF Files (*.dwf;*.dwfx)",
                                              L"Portable Network Graphics (*.png)"};

TEST_F(DialogHooksTest, TheSaveDialogKeepsTheForcedNameWhateverTypeAndResetAndGivesItsControlsBack) {
  // The forced name begins with the placeholder extension .xxx. Choosing the DWF type turns
  // AttTemp.xxx into AttTemp.dwf, using the first of that type's two patterns, *.dwf and *.dwfx.
  const fs::path forced = temp_ / "AttTemp.xxx";
  const fs::path written = temp_ / "AttTemp.dwf";
  // A file already stands under the final name, so the test can tell that the hook deletes it
  // before the host writes.
  std::ofstream(written) << "left by an earlier export";
  g_strForcedSaveFileName = forced.wstring().c_str();
  ASSERT_TRUE(InstallSaveAsDialogHook());
  WatchProcedures({IDOK, sim::host::kSaveTypeList});
  sim::host::DialogScript user;
  // The order matters: the type change makes the host reset the name, the typing then tries to
  // replace it and is refused, and OK ends the dialog with the forced name.
  user.QueueAnswer({DialogAction::Choose(sim::host::kSaveTypeList, L"DWF Files (*.dwf;*.dwfx)"),
                    DialogAction::Type(sim::host::kSaveNameField, L"C:\\Elsewhere\\Mine.dwf"),
                    DialogAction::Click(IDOK)});
  const sim::host::SaveDialogResult result = sim::host::RunSaveDialog(nullptr, kSaveTypes, L"C:\\Work\\Bracket.qpt");

  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.fileName, written.wstring());
  EXPECT_EQ(result.title, ExpectedTitle());
  // The hook writes the final extension back into the global, so the code that asked for the
  // export can learn which file to expect.
  EXPECT_EQ(std::wstring(g_strForcedSaveFileName), written.wstring());
  const auto shown = user.Shown();
  ASSERT_EQ(shown.size(), 1u);
  const sim::host::DialogView first = shown[0].views[0];
  EXPECT_FALSE(first.Find(sim::host::kSaveNameField)->enabled);
  EXPECT_FALSE(first.Find(sim::host::kSaveNameLabel)->enabled);
  EXPECT_TRUE(first.Find(sim::host::kSaveTypeList)->enabled);
  EXPECT_EQ(shown[0].refusals.size(), 1u) << "the name field takes no typing";
  EXPECT_FALSE(fs::exists(written)) << "the host writes the file anew";
  EXPECT_EQ(g_hSaveAsDialogHook, nullptr);
  // Two controls are watched, the OK button and the type list, and both must have been given back.
  ExpectProceduresRestored(2);
}

TEST_F(DialogHooksTest, PressingOkRestoresTheForcedNameTheHostReset) {
  const fs::path forced = temp_ / "AttTemp.xxx";
  g_strForcedSaveFileName = forced.wstring().c_str();
  ASSERT_TRUE(InstallSaveAsDialogHook());
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Click(IDOK)});
  const sim::host::SaveDialogResult result = sim::host::RunSaveDialog(nullptr, kSaveTypes, L"C:\\Work\\Bracket.qpt");
  ASSERT_TRUE(result.ok);
  // No type is chosen here, so the first one in the list applies and AttTemp.xxx becomes
  // AttTemp.qpt. It has to replace the host's own Bracket.qpt when OK is pressed.
  EXPECT_EQ(result.fileName, (temp_ / "AttTemp.qpt").wstring()) << "the extension of the type shown";
  EXPECT_EQ(result.title, ExpectedTitle());
}

// Hand-made dialog windows: a save dialog, and a box without its controls.
class DialogWindows {
 public:
  explicit DialogWindows(bool saveControls) {
    // #32770 is the system's window class for dialogs, so these windows look like real dialogs to
    // a hook that checks the class.
    dialog_ = CreateWindowExW(0, L"#32770", L"Save", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Without the child controls the window stands for a message box, which a hook can tell from
    // the save dialog only by what it lacks.
    if (!saveControls) return;
    Child(L"Edit", sim::host::kSaveNameField);
    Child(L"ComboBox", sim::host::kSaveTypeList);
    Child(L"Button", IDOK);
  }
  ~DialogWindows() {
    // A test may have destroyed the window already, in which case there is nothing left to do.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
  }
  HWND Window() const { return dialog_; }
  HWND Control(int id) const { return GetDlgItem(dialog_, id); }

 private:
  void Child(const wchar_t* className, int id) {
    CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, dialog_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  }
  HWND dialog_ = nullptr;
};

TEST_F(DialogHooksTest, ABoxOverTheSaveDialogNeitherEndsTheHookNorTakesTheControls) {
  const fs::path forced = temp_ / "AttTemp.xxx";
  std::ofstream(forced) << "x";
  g_strForcedSaveFileName = forced.wstring().c_str();
  ASSERT_TRUE(InstallSaveAsDialogHook());
  DialogWindows save(true);
  // Activation is what sets the hook to work: the OK button has its new procedure right after this
  // call.
  SetActiveWindow(save.Window());
  const auto hooked = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(save.Control(IDOK), GWLP_WNDPROC));
  EXPECT_EQ(hooked, &SaveOkButtonProc);
  {
    DialogWindows box(false);
    // The box raises an activation and, at the end of its scope, a destruction. Neither may be
    // taken for the save dialog's own, or the hook would end early and the forced file would be
    // deleted while the dialog is still open.
    SetActiveWindow(box.Window());
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(save.Control(IDOK), GWLP_WNDPROC)), &SaveOkButtonProc);
  }
  EXPECT_NE(g_hSaveAsDialogHook, nullptr);
  EXPECT_TRUE(fs::exists(forced));
  EXPECT_FALSE(IsWindowEnabled(save.Control(sim::host::kSaveNameField)));
  // Only the end of the save dialog itself removes the hook and deletes the forced file.
  DestroyWindow(save.Window());
  EXPECT_EQ(g_hSaveAsDialogHook, nullptr);
  EXPECT_FALSE(fs::exists(forced));
}

// A hook left in place would go on taking every later dialog.
TEST_F(DialogHooksTest, AHookInstalledAgainRemovesTheOneInPlaceWithItsSubclasses) {
  g_strForcedSaveFileName = (temp_ / "AttTemp.xxx").wstring().c_str();
  ASSERT_TRUE(InstallSaveAsDialogHook());
  {
    DialogWindows save(true);
    // Read before the first activation, this is the button's original procedure, against which the
    // later restore is compared.
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(save.Control(IDOK), GWLP_WNDPROC));
    SetActiveWindow(save.Window());
    // The second install must undo the first one completely, subclasses included, because the
    // handle to the old hook is lost once the new one is stored.
    ASSERT_TRUE(InstallSaveAsDialogHook());
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(save.Control(IDOK), GWLP_WNDPROC)), own);
    DialogWindows box(false);
    SetActiveWindow(box.Window());
    // The save dialog is activated again so that the new hook takes it. At the closing brace the
    // box is destroyed first and the save dialog second, and that ends the hook.
    SetActiveWindow(save.Window());
  }
  EXPECT_EQ(g_hSaveAsDialogHook, nullptr);
  DialogWindows later(true);
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(later.Control(IDOK), GWLP_WNDPROC));
  // With a hook left over, this activation would swap the button's procedure and disable the name
  // field.
  SetActiveWindow(later.Window());
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(later.Control(IDOK), GWLP_WNDPROC)), own) << "no hook left";
  EXPECT_TRUE(IsWindowEnabled(later.Control(sim::host::kSaveNameField)));
}

TEST_F(DialogHooksTest, ANewComponentHookInstalledAgainLeavesOneHook) {
  theHostAppHelper.m_nMajorVersion = 15;
  g_strForcedNewComponentName = L"P-0003.qpt";
  g_bNewComponentIsPart = 1;
  ASSERT_TRUE(InstallNewComponentDialogHook());
  // If the first hook stayed in place under the second, the first dialog would look right and only
  // the second one would show it, with P-0003.qpt in place of Part1.qpt.
  ASSERT_TRUE(InstallNewComponentDialogHook());
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Click(IDOK)});
  user.QueueAnswer({DialogAction::Click(IDOK)});
  const auto first = sim::host::RunNewComponentDialog(nullptr, 15, kNewComponentTypes, L"Part1.qpt", L"C:\\Work");
  EXPECT_EQ(first.name, L"P-0003.qpt");
  EXPECT_EQ(g_hNewComponentDialogHook, nullptr);
  const auto second = sim::host::RunNewComponentDialog(nullptr, 15, kNewComponentTypes, L"Part1.qpt", L"C:\\Work");
  EXPECT_EQ(second.name, L"Part1.qpt") << "no hook left";
}

TEST_F(DialogHooksTest, TheNewComponentDialogShowsTheForcedNameFolderAndTypeLockedAndTheHostsResetKeepsThem) {
  struct Case {
    const char* name;
    int isPart;
    const wchar_t* type;
  };
  for (const Case& c : {Case{"part", 1, L"Standard.QPT"}, Case{"assembly", 0, L"Standard.QAM"}}) {
    SCOPED_TRACE(c.name);
    theHostAppHelper.m_nMajorVersion = 15;
    // The same .qpt name is forced for the assembly as well, which shows that the hook takes the
    // name as given and derives only the type from the part flag.
    g_strForcedNewComponentName = L"P-0001.qpt";
    g_strForcedNewComponentFolder = L"C:\\Kestrana\\Workspace";
    g_bNewComponentIsPart = c.isPart;
    ASSERT_TRUE(InstallNewComponentDialogHook());
    // The entries from the previous pass belong to destroyed windows and would push the count past
    // the two expected at the end.
    Owned().clear();
    WatchProcedures({sim::host::kNewComponentTypeList, sim::host::kNewComponentName});
    sim::host::DialogScript user;
    // Choosing another type makes the host put back its own name, so this checks that the forced
    // name and folder outlast a reset and not just the opening.
    user.QueueAnswer(
        {DialogAction::Choose(sim::host::kNewComponentTypeList, L"Sheet Metal.QPT"), DialogAction::Click(IDOK)});
    const sim::host::NewComponentDialogResult result = sim::host::RunNewComponentDialog(
        nullptr, 15, kNewComponentTypes, L"Part1.qpt", L"C:\\Users\\designer\\Documents");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.name, L"P-0001.qpt");
    EXPECT_EQ(result.folder, L"C:\\Kestrana\\Workspace");
    // The first view is the dialog before the designer does anything, so it shows what the hook
    // set on its own.
    const sim::host::DialogView first = user.Shown().at(0).views.at(0);
    EXPECT_FALSE(first.Find(sim::host::kNewComponentName)->enabled);
    EXPECT_FALSE(first.Find(sim::host::kNewComponentFolder)->enabled);
    EXPECT_FALSE(first.Find(sim::host::kNewComponentTemplate)->enabled);
    EXPECT_EQ(first.Find(sim::host::kNewComponentName)->text, L"P-0001.qpt");
    EXPECT_EQ(first.Find(sim::host::kNewComponentTypeList)->text, c.type) << "the wanted type shown";
    EXPECT_EQ(g_hNewComponentDialogHook, nullptr);
    // The test's hook has to go in each pass, since WatchProcedures stores the next handle over
    // this one and the old hook could then not be removed.
    UnhookWindowsHookEx(g_testHook);
    g_testHook = nullptr;
    ExpectProceduresRestored(2);
  }
}

TEST_F(DialogHooksTest, AnOlderHostsDialogIsRememberedByItsOldTypeListAndEndsTheHook) {
  for (int isPart : {1, 0}) {
    SCOPED_TRACE(isPart);
    // Version 9 uses a different type list, with the plain entries Assembly and Part. There the
    // list itself is locked, so the type from the flag is also the one in the result.
    theHostAppHelper.m_nMajorVersion = 9;
    g_strForcedNewComponentName = L"P-0002.qam";
    g_strForcedNewComponentFolder = L"C:\\Kestrana\\Workspace";
    g_bNewComponentIsPart = isPart;
    ASSERT_TRUE(InstallNewComponentDialogHook());
    Owned().clear();
    WatchProcedures({sim::host::kNewComponentOldTypeList, sim::host::kNewComponentName});
    sim::host::DialogScript user;
    user.QueueAnswer({DialogAction::Click(IDOK)});
    const sim::host::NewComponentDialogResult result = sim::host::RunNewComponentDialog(
        nullptr, 9, {L"Assembly", L"Part"}, L"Assembly1.qam", L"C:\\Users\\designer\\Documents");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.type, isPart ? L"Part" : L"Assembly");
    EXPECT_EQ(result.name, L"P-0002.qam");
    EXPECT_FALSE(user.Shown().at(0).views.at(0).Find(sim::host::kNewComponentOldTypeList)->enabled);
    EXPECT_EQ(g_hNewComponentDialogHook, nullptr) << "the hook ends with its dialog";
    UnhookWindowsHookEx(g_testHook);
    g_testHook = nullptr;
    ExpectProceduresRestored(2);
  }
}

}  // namespace
