#include "lifecycle/base/PressButtonHook.h"

#include <cwchar>

HHOOK g_hPressButtonHook = nullptr;
DWORD g_bButtonPressed = 0;

namespace {

// The dialog whose button was pressed; null before the press.
HWND g_hPressedDialog = nullptr;

constexpr int kClassNameBuffer = 10;

// The host's dialogs are of the system's dialog class.
bool IsDialogWindow(HWND window) {
  wchar_t className[kClassNameBuffer] = {};
  if (GetClassNameW(window, className, kClassNameBuffer) == 0) return false;
  return std::wcscmp(className, L"#32770") == 0;
}

void RemoveHook() {
  if (g_hPressButtonHook != nullptr) UnhookWindowsHookEx(g_hPressButtonHook);
  g_hPressButtonHook = nullptr;
}

}  // namespace

LRESULT CALLBACK PressButtonHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Passed on with the handle the hook had when the event came: the hook
  // may remove itself below.
  const HHOOK self = g_hPressButtonHook;
  const auto window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && IsDialogWindow(window)) {
    const HWND button = GetDlgItem(window, kMemberButtonId);
    if (button != nullptr && g_bButtonPressed == 0) {
      g_hPressedDialog = window;
      g_bButtonPressed = 1;
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(kMemberButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    // The hook serves only the next dialog: one without the button ends it.
    if (g_hPressedDialog == nullptr) RemoveHook();
  } else if (code == HCBT_DESTROYWND && window != nullptr && window == g_hPressedDialog) {
    RemoveHook();
    g_bButtonPressed = 0;
    g_hPressedDialog = nullptr;
  }
  return CallNextHookEx(self, code, wParam, lParam);
}
