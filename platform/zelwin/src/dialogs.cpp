// Modal dialogs: windows of the system's dialog class built from a dialog
// template, driven by DefDlgProcW and by a modal loop that dispatches the
// thread's messages and, whenever the queue is empty, hands the dialog to the
// process's responder (zelwin/dialogs.h) in place of the user.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "guard.h"
#include "text.h"
#include "window_manager.h"
#include "zelwin/dialogs.h"

namespace {

using zelwin::detail::NoThrow;

constexpr ATOM kDialogClassAtom = 0x8002;  // WC_DIALOG, "#32770"
// DLGWINDOWEXTRA of 64-bit Windows: DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
// and the dialog manager's own pointer.
constexpr int kDialogExtraBytes = 48;

struct ModalState {
  bool ended = false;
  INT_PTR result = 0;
  // DM_SETDEFID's id; IDOK until then, as Windows assumes whatever the
  // buttons' styles say. 0: the first default push button.
  int defaultId = IDOK;
};

struct Dialogs {
  std::mutex guard;
  std::map<HWND, ModalState> modal;
  zelwin::DialogResponder responder;
};

Dialogs& TheDialogs() {
  static Dialogs& dialogs = *new Dialogs;  // outlives every module's static destructors
  return dialogs;
}

// Runs f on the modal state of the dialog, if it is one.
template <typename F>
bool WithModalState(HWND dialog, F&& f) {
  Dialogs& dialogs = TheDialogs();
  std::lock_guard<std::mutex> lock(dialogs.guard);
  const auto it = dialogs.modal.find(dialog);
  if (it == dialogs.modal.end()) return false;
  f(it->second);
  return true;
}

bool HasEnded(HWND dialog) {
  bool ended = true;
  WithModalState(dialog, [&](ModalState& state) { ended = state.ended; });
  return ended;
}

LRESULT DialogCode(HWND control) { return SendMessageW(control, WM_GETDLGCODE, 0, 0); }

// The push button that shows the default style, as Windows finds it.
HWND FindDefaultButton(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (DialogCode(child) & DLGC_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

void SetDefaultId(HWND dialog, int id) {
  const HWND previous = FindDefaultButton(dialog);
  if (previous) SendMessageW(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  const HWND next = GetDlgItem(dialog, id);
  if (next && (DialogCode(next) & DLGC_UNDEFPUSHBUTTON)) SendMessageW(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  WithModalState(dialog, [&](ModalState& state) { state.defaultId = id; });
}

LRESULT DefaultId(HWND dialog) {
  int id = 0;
  WithModalState(dialog, [&](ModalState& state) { id = state.defaultId; });
  if (id == 0) {
    const HWND button = FindDefaultButton(dialog);
    if (button) id = GetDlgCtrlID(button);
  }
  return id ? MAKELONG(id, DC_HASDEFID) : 0;
}

// Messages whose answer is the dialog procedure's own result rather than
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  constexpr UINT kCompareItem = 0x0039, kVKeyToItem = 0x002E, kCharToItem = 0x002F, kQueryDragIcon = 0x0037;
  constexpr UINT kCtlColorFirst = 0x0132, kCtlColorLast = 0x0138;  // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC
  return message == WM_INITDIALOG || message == kCompareItem || message == kVKeyToItem || message == kCharToItem ||
         message == kQueryDragIcon || (message >= kCtlColorFirst && message <= kCtlColorLast);
}

bool IsTabStop(HWND control) {
  const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  return (style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE);
}

// The top-level window that owns the dialog: Windows takes the root of the
// parent given.
HWND OwnerFor(HWND parent) {
  while (parent && (GetWindowLongW(parent, GWL_STYLE) & WS_CHILD)) parent = GetParent(parent);
  return parent;
}

HWND CreateFromTemplate(HINSTANCE instance, const zelwin::detail::TemplateDialog& layout, HWND owner, DLGPROC proc) {
  const LPCWSTR dialogClass = layout.className.empty() ? WC_DIALOG : layout.className.c_str();
  // Shown by the modal loop once the dialog is initialised.
  const HWND dialog = CreateWindowExW(layout.exStyle, dialogClass, layout.title.c_str(), layout.style & ~WS_VISIBLE,
                                      layout.x, layout.y, layout.cx, layout.cy, owner, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SetWindowContextHelpId(dialog, layout.helpId);
  for (const auto& item : layout.controls) {
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id));
    const HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                         item.x, item.y, item.cx, item.cy, dialog, id, instance, nullptr);
    if (!control) {
      DestroyWindow(dialog);
      return nullptr;
    }
    SetWindowContextHelpId(control, item.helpId);
  }
  return dialog;
}

void ReportUnanswered(HWND dialog) {
  wchar_t title[256] = {};
  GetWindowTextW(dialog, title, 256);
  std::fprintf(stderr, "[Dialog %u] %s: nobody answers\n", static_cast<unsigned>(GetWindowContextHelpId(dialog)),
               zelwin::detail::ToUtf8(title).c_str());
}

// Dispatches the thread's messages until the dialog ends; whenever nothing
// is waiting, the dialog is shown (the first time) or handed to the user.
void RunModalLoop(HWND dialog) {
  bool shown = false;
  while (!HasEnded(dialog)) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The quit request belongs to the thread's own loop: it ends the
        // dialog and is posted again, as on Windows.
        PostQuitMessage(static_cast<int>(message.wParam));
        EndDialog(dialog, 0);
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    if (!shown) {
      ShowWindow(dialog, SW_SHOWNORMAL);
      shown = true;
      continue;
    }
    zelwin::DialogResponder responder;
    {
      Dialogs& dialogs = TheDialogs();
      std::lock_guard<std::mutex> lock(dialogs.guard);
      responder = dialogs.responder;
    }
    if (!responder) {
      ReportUnanswered(dialog);
      EndDialog(dialog, -1);
      break;
    }
    responder(dialog);
    if (!IsWindow(dialog)) break;  // destroyed by a handler instead of ended
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  zelwin::detail::RegisterSystemClass(L"#32770", kDialogClassAtom, DefDlgProcW, kDialogExtraBytes);
  return true;
}();

}  // namespace

namespace zelwin {

void SetDialogResponder(DialogResponder responder) {
  Dialogs& dialogs = TheDialogs();
  std::lock_guard<std::mutex> lock(dialogs.guard);
  dialogs.responder = std::move(responder);
}

void ClearDialogResponder() { SetDialogResponder(nullptr); }

}  // namespace zelwin

extern "C" {

// NOTE: the dialog stands where its template puts it (a dialog unit is a
// pixel, see MapDialogRect), whatever DS_CENTER asks; it gets no WM_SETFONT,
// since nothing draws text.
INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return NoThrow<INT_PTR>(-1, [&]() -> INT_PTR {
    zelwin::detail::TemplateDialog layout;
    if (!hDialogTemplate ||
        !zelwin::detail::ReadDialogTemplate(reinterpret_cast<const BYTE*>(hDialogTemplate), layout)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    const HWND owner = OwnerFor(hWndParent);
    const HWND dialog = CreateFromTemplate(hInstance, layout, owner, lpDialogFunc);
    if (!dialog) return -1;
    {
      Dialogs& dialogs = TheDialogs();
      std::lock_guard<std::mutex> lock(dialogs.guard);
      dialogs.modal[dialog] = ModalState{};
    }
    const bool ownerWasEnabled = owner && EnableWindow(owner, FALSE) == FALSE;
    const HWND firstTabStop = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), dwInitParam) && IsWindow(dialog)) {
      // The initialisation may have changed what the first tab stop is.
      const HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (focus) SetFocus(focus);
    }
    if (IsWindow(dialog)) RunModalLoop(dialog);
    INT_PTR result = 0;
    {
      Dialogs& dialogs = TheDialogs();
      std::lock_guard<std::mutex> lock(dialogs.guard);
      result = dialogs.modal[dialog].result;
      dialogs.modal.erase(dialog);
    }
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
  });
}

// The dialog ends when its modal loop next looks; it is hidden at once.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const bool modal = WithModalState(hDlg, [&](ModalState& state) {
      state.ended = true;
      state.result = nResult;
    });
    if (!modal) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    SetWindowPos(hDlg, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    return TRUE;
  });
}

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT {
    const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc ? proc(hDlg, Msg, wParam, lParam) : FALSE;
    if (handled) {
      if (AnswersDirectly(Msg)) return handled;
      return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
    }
    switch (Msg) {
      case WM_INITDIALOG:
        return FALSE;
      case WM_CLOSE: {
        // Closing is Esc's Cancel, unless a Cancel button is there disabled.
        const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel)) {
          PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
      }
      case DM_GETDEFID:
        return HasEnded(hDlg) ? 0 : DefaultId(hDlg);
      case DM_SETDEFID:
        SetDefaultId(hDlg, static_cast<int>(wParam));
        return TRUE;
      default:
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
  });
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetWindowLongPtrW(child, GWLP_ID) == nIDDlgItem) return child;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // ERROR_CONTROL_ID_NOT_FOUND on Windows
    return nullptr;
  });
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  return NoThrow<int>(0, [&] { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); });
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SetWindowTextW(control, lpString) : FALSE;
  });
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  return NoThrow<UINT>(0, [&]() -> UINT {
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
      if (lpString && cchMax > 0) lpString[0] = L'\0';
      return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, lpString, cchMax));
  });
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT {
    const HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
  });
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const HWND button = GetDlgItem(hDlg, nIDButton);
    if (!button) return FALSE;
    SendMessageW(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
  });
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return NoThrow<UINT>(0, [&] { return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0)); });
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
      const HWND button = GetDlgItem(hDlg, id);
      if (button) SendMessageW(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
  });
}

// NOTE: controls of a child dialog (WS_EX_CONTROLPARENT) are not searched.
HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      controls.push_back(child);
    const int count = static_cast<int>(controls.size());
    const int step = bPrevious ? count - 1 : 1;  // backwards, modulo count
    int at;
    int remaining;
    if (!hCtl) {
      at = bPrevious ? count - 1 : 0;
      remaining = count;
    } else {
      const auto found = std::find(controls.begin(), controls.end(), hCtl);
      if (found == controls.end()) return nullptr;
      at = (static_cast<int>(found - controls.begin()) + step) % count;
      remaining = count - 1;
    }
    for (; remaining > 0; --remaining, at = (at + step) % count) {
      if (IsTabStop(controls[at])) return controls[at];
    }
    return hCtl;
  });
}

// NOTE: a dialog unit is one pixel on the stand-in, which draws no text and
// so has no font to take base units from.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL { return IsWindow(hDlg) && lpRect ? TRUE : FALSE; });
}

}  // extern "C"
