#include "lifecycle/DialogHooks.h"

#include "core/base/ProductInfo.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"

namespace {

// The host's new-component dialog.
constexpr int kTypeList = 14895;     // hosts of major version 10 and above
constexpr int kOldTypeList = 14899;  // older hosts
constexpr int kNameField = 14803;
constexpr int kFolderField = 14821;
constexpr int kLockedControl = 14771;
constexpr int kFirstNewTypeListVersion = 10;

// The common save dialog.
constexpr int kSaveNameField = 1148;
constexpr int kSaveNameLabel = 1090;
constexpr int kSaveTypeList = 1136;
constexpr int kSaveOkButton = IDOK;

constexpr int kMaxName = 260;
constexpr int kMaxTitle = 128;
constexpr int kClassNameBuffer = 10;
constexpr UINT kSaveTitleMessage = 521;

// A control whose procedure the hook replaced, with the one it replaced.
struct Subclass {
  HWND window;
  WNDPROC previous;
};

struct NewComponentDialog {
  int handled;
  HWND dialog;
  HWND typeList;
  Subclass oldTypeList;
  Subclass name;
  Subclass newTypeList;
};

struct SaveDialog {
  HWND dialog;
  HWND nameField;
  HWND typeList;
  Subclass okButton;
  Subclass typeListProc;
};

// Plain values, constant-initialised: they hold no order of their own.
NewComponentDialog g_newComponent{};
SaveDialog g_saveDialog{};

bool IsDialogWindow(HWND window) {
  wchar_t className[kClassNameBuffer] = {};
  GetClassNameW(window, className, kClassNameBuffer);
  return CString(className) == L"#32770";
}

void Replace(Subclass& subclass, HWND window, WNDPROC procedure) {
  if (subclass.window != nullptr || window == nullptr) return;
  subclass.previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  subclass.window = window;
}

void Restore(Subclass& subclass) {
  if (subclass.window != nullptr && IsWindow(subclass.window))
    SetWindowLongPtrW(subclass.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass.previous));
  subclass = Subclass{};
}

LRESULT Forward(const Subclass& subclass, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (subclass.window != hwnd || subclass.previous == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return CallWindowProcW(subclass.previous, hwnd, message, wParam, lParam);
}

// The entry's text at the index; CB_ERR when there is none.
LRESULT ReadEntry(HWND list, int index, CString& text) {
  text.Empty();
  const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR || length < 0) return CB_ERR;
  const LRESULT read = SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length) + 1)));
  text.ReleaseBuffer(read == CB_ERR ? 0 : -1);
  return read;
}

int CurrentSelection(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

CString TextOf(HWND window, int maximum) {
  CString text;
  GetWindowTextW(window, text.GetBuffer(maximum), maximum);
  text.ReleaseBuffer();
  return text;
}

bool EndsWithType(const CString& text, const wchar_t* type) {
  return text.GetLength() >= 3 && text.Right(3).CompareNoCase(type) == 0;
}

void Disable(HWND control) {
  if (control != nullptr) EnableWindow(control, FALSE);
}

void OnNewComponentDialogActivated(HWND dialog) {
  const bool newTypeList = theHostAppHelper.m_nMajorVersion >= kFirstNewTypeListVersion;
  if (HWND list = GetDlgItem(dialog, kTypeList); list != nullptr && g_newComponent.handled == 0) {
    g_newComponent.handled = 1;
    g_newComponent.dialog = dialog;
    g_newComponent.typeList = list;
    SelectFileTypeEntry(list, CurrentSelection(list));
    if (newTypeList) Replace(g_newComponent.newTypeList, list, TypeListProc);
  }
  if (HWND list = GetDlgItem(dialog, kOldTypeList); list != nullptr) {
    // An older host's dialog has only this list: it is remembered by it, so
    // that its end restores the controls and removes the hook.
    if (g_newComponent.handled == 0) {
      g_newComponent.handled = 1;
      g_newComponent.dialog = dialog;
    }
    Disable(list);
    if (!newTypeList) Replace(g_newComponent.oldTypeList, list, OldTypeListProc);
  }
  if (HWND name = GetDlgItem(dialog, kNameField); name != nullptr) {
    Disable(name);
    SetWindowTextW(name, g_strForcedNewComponentName);
    Replace(g_newComponent.name, name, NewComponentNameProc);
  }
  if (HWND folder = GetDlgItem(dialog, kFolderField); folder != nullptr) {
    Disable(folder);
    SetWindowTextW(folder, g_strForcedNewComponentFolder);
  }
  Disable(GetDlgItem(dialog, kLockedControl));
}

void OnSaveDialogActivated(HWND dialog, HWND nameField, HWND typeList) {
  Disable(nameField);
  g_saveDialog.nameField = nameField;
  Disable(GetDlgItem(dialog, kSaveNameLabel));
  Replace(g_saveDialog.okButton, GetDlgItem(dialog, kSaveOkButton), SaveOkButtonProc);
  g_saveDialog.typeList = typeList;
  Replace(g_saveDialog.typeListProc, typeList, SaveTypeListProc);
  g_saveDialog.dialog = dialog;
}

}  // namespace

BOOL InstallNewComponentDialogHook() {
  RemoveNewComponentDialogHook();
  g_hNewComponentDialogHook = SetWindowsHookExW(WH_CBT, NewComponentDialogHookProc, nullptr, GetCurrentThreadId());
  return g_hNewComponentDialogHook != nullptr ? TRUE : FALSE;
}

BOOL InstallSaveAsDialogHook() {
  RemoveSaveAsDialogHook();
  g_hSaveAsDialogHook = SetWindowsHookExW(WH_CBT, SaveAsDialogHookProc, nullptr, GetCurrentThreadId());
  return g_hSaveAsDialogHook != nullptr ? TRUE : FALSE;
}

void RemoveNewComponentDialogHook() {
  Restore(g_newComponent.oldTypeList);
  Restore(g_newComponent.name);
  Restore(g_newComponent.newTypeList);
  g_newComponent = NewComponentDialog{};
  if (g_hNewComponentDialogHook != nullptr) UnhookWindowsHookEx(g_hNewComponentDialogHook);
  g_hNewComponentDialogHook = nullptr;
}

void RemoveSaveAsDialogHook() {
  Restore(g_saveDialog.okButton);
  Restore(g_saveDialog.typeListProc);
  g_saveDialog = SaveDialog{};
  if (g_hSaveAsDialogHook != nullptr) UnhookWindowsHookEx(g_hSaveAsDialogHook);
  g_hSaveAsDialogHook = nullptr;
}

LRESULT CALLBACK NewComponentDialogHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK own = g_hNewComponentDialogHook;
  const auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsDialogWindow(window)) {
    OnNewComponentDialogActivated(window);
  } else if (code == HCBT_DESTROYWND && window != nullptr && window == g_newComponent.dialog) {
    RemoveNewComponentDialogHook();
  }
  return CallNextHookEx(own, code, wParam, lParam);
}

// Only a dialog with the name field and the type list is the save dialog:
// a message box shown over it is a dialog window too, and neither ends the
// hook nor takes the save dialog's controls.
LRESULT CALLBACK SaveAsDialogHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK own = g_hSaveAsDialogHook;
  const auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsDialogWindow(window)) {
    HWND nameField = GetDlgItem(window, kSaveNameField);
    HWND typeList = GetDlgItem(window, kSaveTypeList);
    if (nameField != nullptr && typeList != nullptr) OnSaveDialogActivated(window, nameField, typeList);
  } else if (code == HCBT_DESTROYWND && window != nullptr && window == g_saveDialog.dialog) {
    RemoveSaveAsDialogHook();
    // The host writes a new file under the name.
    if (!g_strForcedSaveFileName.IsEmpty()) DeleteFileW(g_strForcedSaveFileName);
  }
  return CallNextHookEx(own, code, wParam, lParam);
}

int SelectFileTypeEntry(HWND typeList, int index) {
  const wchar_t* wanted = g_bNewComponentIsPart ? L"QPT" : L"QAM";
  CString text;
  const LRESULT length = ReadEntry(typeList, index, text);
  if (length == CB_ERR) return -1;
  if (EndsWithType(text, wanted)) return static_cast<int>(length);
  const auto count = static_cast<int>(SendMessageW(typeList, CB_GETCOUNT, 0, 0));
  for (int entry = 0; entry < count; ++entry) {
    CString other;
    if (ReadEntry(typeList, entry, other) == CB_ERR || other.IsEmpty() || !EndsWithType(other, wanted)) continue;
    SendMessageW(typeList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    break;
  }
  return static_cast<int>(length);
}

LRESULT CALLBACK OldTypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Forward(g_newComponent.oldTypeList, hwnd, message, wParam, lParam);
  if (message == CB_ADDSTRING) SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(g_bNewComponentIsPart), 0);
  return result;
}

LRESULT CALLBACK TypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Forward(g_newComponent.newTypeList, hwnd, message, wParam, lParam);
  if (message == CB_GETCURSEL && result != CB_ERR) SelectFileTypeEntry(hwnd, static_cast<int>(result));
  return result;
}

LRESULT CALLBACK NewComponentNameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SETTEXT || CString(reinterpret_cast<LPCWSTR>(lParam)) == g_strForcedNewComponentName)
    return Forward(g_newComponent.name, hwnd, message, wParam, lParam);
  const LRESULT result =
      SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(g_strForcedNewComponentName)));
  if (g_newComponent.typeList != nullptr)
    SelectFileTypeEntry(g_newComponent.typeList, CurrentSelection(g_newComponent.typeList));
  return result;
}

// The name is right at the moment the designer presses OK.
LRESULT CALLBACK SaveOkButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_saveDialog.nameField != nullptr && g_saveDialog.typeList != nullptr) {
    const CString shown = TextOf(g_saveDialog.nameField, kMaxName);
    if (!shown.IsEmpty() && shown != g_strForcedSaveFileName)
      SyncForcedNameToType(g_saveDialog.typeList, CurrentSelection(g_saveDialog.typeList));
  }
  return Forward(g_saveDialog.okButton, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK SaveTypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Forward(g_saveDialog.typeListProc, hwnd, message, wParam, lParam);
  if (message == CB_GETCURSEL && result != CB_ERR && g_saveDialog.nameField != nullptr)
    SyncForcedNameToType(hwnd, static_cast<int>(result));
  return result;
}

LRESULT SyncForcedNameToType(HWND typeList, int index) {
  CString entry;
  const LRESULT read = ReadEntry(typeList, index, entry);
  if (read == CB_ERR) return CB_ERR;
  int start = entry.Find(L"(*.");
  if (start < 0) return read;
  start += 3;
  int end = start;
  while (end < entry.GetLength() && entry[end] != L';' && entry[end] != L')') ++end;
  if (end >= entry.GetLength()) return read;
  const CString extension = entry.Mid(start, end - start);
  const int dot = g_strForcedSaveFileName.ReverseFind(L'.');
  if (dot >= 0) g_strForcedSaveFileName = g_strForcedSaveFileName.Left(dot + 1) + extension;
  if (g_saveDialog.nameField != nullptr && TextOf(g_saveDialog.nameField, kMaxName) != g_strForcedSaveFileName) {
    SetWindowTextW(g_saveDialog.nameField, g_strForcedSaveFileName);
    UpdateSaveDialogTitle();
  }
  return read;
}

void UpdateSaveDialogTitle() {
  if (g_saveDialog.dialog == nullptr) return;
  if (g_strSaveDialogTitle.IsEmpty()) {
    CString product;
    CProductInfo::GetInstance()->GetProductName(product);
    CString message;
    CAddInCore::GetInstance()->GetMessageText(message, kSaveTitleMessage, FALSE, CString());
    g_strSaveDialogTitle = product + L": " + message;
  }
  if (TextOf(g_saveDialog.dialog, kMaxTitle) != g_strSaveDialogTitle)
    SetWindowTextW(g_saveDialog.dialog, g_strSaveDialogTitle);
}
