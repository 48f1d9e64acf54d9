// The Windows hookup: a CBT hook on the thread that installs the script sees
// a dialog (class "#32770") become active and starts a timer on it. The
// timer's message comes through the dialog's own modal loop once the dialog
// has been initialised and the loop waits, as the user's input would; each
// tick answers one action and starts the next tick while the dialog lives.
// Until the dialog is shown (the loop shows it when its queue first runs
// empty) the tick only waits. Message boxes, which are "#32770" dialogs
// with their text in control 0xFFFF, are left to the message box hookup.
#include <windows.h>

#include <mutex>
#include <string>

#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "zel/result.h"

namespace sim::host {
namespace {

constexpr UINT_PTR kAnswerTimer = 0x5A44;
constexpr UINT kTickMilliseconds = 10;
constexpr int kMessageBoxTextId = 0xFFFF;

struct Hookup {
  std::mutex guard;
  HHOOK hook = nullptr;
  DialogScript* script = nullptr;
};

Hookup& TheHookup() {
  static Hookup hookup;
  return hookup;
}

DialogScript* CurrentScript() {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  return hookup.script;
}

bool IsScriptedDialog(HWND window) {
  wchar_t className[16] = {};
  return GetClassNameW(window, className, 16) > 0 && std::wstring(className) == L"#32770" &&
         GetDlgItem(window, kMessageBoxTextId) == nullptr;
}

void CALLBACK OnAnswerTick(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  zel::GuardComEntryWith("dialog hook", 0, [&] {
    KillTimer(dialog, timer);
    DialogScript* script = CurrentScript();
    if (!script || !IsScriptedDialog(dialog)) return 0;
    if (IsWindowVisible(dialog)) script->Respond(dialog);
    if (IsWindow(dialog)) SetTimer(dialog, kAnswerTimer, kTickMilliseconds, OnAnswerTick);
    return 0;
  });
}

LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam) {
  return zel::GuardComEntryWith("dialog hook", LRESULT{0}, [&] {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsScriptedDialog(window)) {
      SetTimer(window, kAnswerTimer, kTickMilliseconds, OnAnswerTick);
    } else if (code == HCBT_DESTROYWND) {
      if (DialogScript* script = CurrentScript()) script->Forget(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  });
}

}  // namespace

void InstallDialogScript(DialogScript& script) {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = &script;
  if (hookup.hook == nullptr) {
    hookup.hook = SetWindowsHookExW(WH_CBT, OnCbtEvent, nullptr, GetCurrentThreadId());
    if (hookup.hook == nullptr) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  }
}

void RemoveDialogScript() {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = nullptr;
  if (hookup.hook != nullptr && !UnhookWindowsHookEx(hookup.hook)) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  hookup.hook = nullptr;
}

}  // namespace sim::host
