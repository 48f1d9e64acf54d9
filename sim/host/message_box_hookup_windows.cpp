// The Windows hookup: MessageBoxW shows a dialog of class "#32770". Hooks on
// the thread that installs the script answer it: when the box becomes active
// a CBT hook posts it an empty message, and when the box's modal loop takes
// that message (a GetMessage hook) the box is built, so the hook reads what
// it shows, asks the script and ends the dialog with the answer. The add-in
// shows its boxes on the host's thread, which is where the host installs the
// script.
//
// The style is read back from the box: its buttons give the MB_TYPEMASK
// bits, its icon the MB_ICONMASK bits, and the button that holds the focus
// the MB_DEFMASK bits. Modality and window flags (MB_TASKMODAL, MB_TOPMOST,
// ...) leave no trace that the hook could read.
#include <windows.h>

#include <mutex>
#include <string>

#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "zel/result.h"

namespace sim::host {
namespace {

// The static control that holds a message box's text, on every Windows.
constexpr int kMessageBoxTextId = 0xFFFF;

struct Hookup {
  std::mutex guard;
  HHOOK activation = nullptr;
  HHOOK messages = nullptr;
  MessageBoxScript* script = nullptr;
  HWND answered = nullptr;  // the box takes more messages before it closes
};

Hookup& TheHookup() {
  static Hookup hookup;
  return hookup;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool IsMessageBox(HWND window) {
  wchar_t className[16] = {};
  return GetClassNameW(window, className, 16) > 0 && std::wstring(className) == L"#32770" &&
         GetDlgItem(window, kMessageBoxTextId) != nullptr;
}

// The buttons in the order that the box shows them, for each MB_TYPEMASK value.
struct ButtonSet {
  UINT type;
  int buttons[3];
};
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
};

// Every button of the set is there and no other push button of the kind.
bool ShowsExactly(HWND box, const ButtonSet& set) {
  constexpr int kAllButtons[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};
  for (int id : kAllButtons) {
    bool inSet = false;
    for (int wanted : set.buttons) inSet = inSet || wanted == id;
    if (inSet != (GetDlgItem(box, id) != nullptr)) return false;
  }
  return true;
}

UINT DefaultButtonBits(const ButtonSet& set, HWND focus) {
  constexpr UINT kDefaultBits[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
  for (int position = 0; position < 3; ++position) {
    if (set.buttons[position] != 0 && GetDlgCtrlID(focus) == set.buttons[position]) return kDefaultBits[position];
  }
  return MB_DEFBUTTON1;
}

UINT IconBits(HWND box) {
  struct {
    LPCWSTR icon;
    UINT bits;
  } const icons[] = {{IDI_HAND, MB_ICONHAND},
                     {IDI_QUESTION, MB_ICONQUESTION},
                     {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                     {IDI_ASTERISK, MB_ICONASTERISK}};
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (shown == nullptr) continue;
    for (const auto& icon : icons) {
      if (LoadIconW(nullptr, icon.icon) == shown) return icon.bits;
    }
  }
  return 0;
}

UINT StyleOf(HWND box, HWND focus) {
  for (const ButtonSet& set : kButtonSets) {
    if (ShowsExactly(box, set)) return set.type | IconBits(box) | DefaultButtonBits(set, focus);
  }
  return MB_OK | IconBits(box);
}

// The script, when this box is still to be answered; the box counts as answered.
MessageBoxScript* TakeBoxToAnswer(Hookup& hookup, HWND box) {
  std::lock_guard<std::mutex> lock(hookup.guard);
  if (box == hookup.answered || hookup.script == nullptr) return nullptr;
  hookup.answered = box;
  return hookup.script;
}

void Answer(MessageBoxScript& script, HWND box) {
  const int answer = script.Respond(GetWindow(box, GW_OWNER), WindowText(GetDlgItem(box, kMessageBoxTextId)),
                                    WindowText(box), StyleOf(box, GetFocus()));
  EndDialog(box, answer);
}

LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam) {
  return zel::GuardComEntryWith("message box hook", LRESULT{0}, [&] {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsMessageBox(window) && !PostMessageW(window, WM_NULL, 0, 0)) {
      LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
    }
    if (code == HCBT_DESTROYWND) {
      // The handle of a closed box may come back for the next one.
      Hookup& hookup = TheHookup();
      std::lock_guard<std::mutex> lock(hookup.guard);
      if (window == hookup.answered) hookup.answered = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  });
}

LRESULT CALLBACK OnMessageTaken(int code, WPARAM wParam, LPARAM lParam) {
  return zel::GuardComEntryWith("message box hook", LRESULT{0}, [&] {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message->message == WM_NULL && IsMessageBox(message->hwnd)) {
      if (MessageBoxScript* script = TakeBoxToAnswer(TheHookup(), message->hwnd)) Answer(*script, message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  });
}

HHOOK HookThisThread(int kind, HOOKPROC procedure) {
  const HHOOK hook = SetWindowsHookExW(kind, procedure, nullptr, GetCurrentThreadId());
  if (hook == nullptr) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  return hook;
}

void Unhook(HHOOK& hook) {
  if (hook != nullptr && !UnhookWindowsHookEx(hook)) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  hook = nullptr;
}

}  // namespace

void InstallMessageBoxScript(MessageBoxScript& script) {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = &script;
  hookup.answered = nullptr;
  if (hookup.activation == nullptr) hookup.activation = HookThisThread(WH_CBT, OnCbtEvent);
  if (hookup.messages == nullptr) hookup.messages = HookThisThread(WH_GETMESSAGE, OnMessageTaken);
}

void RemoveMessageBoxScript() {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = nullptr;
  Unhook(hookup.activation);
  Unhook(hookup.messages);
}

}  // namespace sim::host
