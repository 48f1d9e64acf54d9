// The Windows hookup: MessageBoxW shows a dialog of class "#32770". A CBT
// hook on the thread that installs the script watches the box come up, reads
// what it shows, asks the script and ends the dialog with the answer, before
// any message reaches the box's modal loop. The add-in shows its boxes on the
// host's thread, which is where the host installs the script.
//
// The style is read back from the box: its buttons give the MB_TYPEMASK
// bits, its icon the MB_ICONMASK bits, and the button that the box gives the
// focus the MB_DEFMASK bits. The box is answered once it is both active and
// focused, which come in either order. Modality and window flags
// (MB_TASKMODAL, MB_TOPMOST, ...) leave no trace that the hook could read.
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
  HHOOK hook = nullptr;
  MessageBoxScript* script = nullptr;
  HWND activeBox = nullptr;  // active, its focus not yet given
  HWND focus = nullptr;      // the button focused in a box not yet active
  HWND answered = nullptr;   // a box can become active again before it closes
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

void Answer(MessageBoxScript& script, HWND box, HWND focus) {
  const int answer = script.Respond(GetWindow(box, GW_OWNER), WindowText(GetDlgItem(box, kMessageBoxTextId)),
                                    WindowText(box), StyleOf(box, focus));
  EndDialog(box, answer);
}

// Which box, if any, is ready to be answered after this event, and with
// which focus; the hookup's state follows the event.
struct Ready {
  MessageBoxScript* script = nullptr;
  HWND box = nullptr;
  HWND focus = nullptr;
};

Ready Follow(Hookup& hookup, int code, HWND window) {
  std::lock_guard<std::mutex> lock(hookup.guard);
  Ready ready;
  if (code == HCBT_ACTIVATE && window != hookup.answered && IsMessageBox(window)) {
    if (hookup.focus == nullptr || GetParent(hookup.focus) != window) {
      hookup.activeBox = window;
      return ready;
    }
    ready = Ready{hookup.script, window, hookup.focus};
  } else if (code == HCBT_SETFOCUS && window != nullptr && GetParent(window) != hookup.answered &&
             IsMessageBox(GetParent(window))) {
    if (GetParent(window) != hookup.activeBox) {
      hookup.focus = window;
      return ready;
    }
    ready = Ready{hookup.script, hookup.activeBox, window};
  } else if (code == HCBT_DESTROYWND) {
    // The handle of a closed box may come back for the next one.
    if (window == hookup.answered) hookup.answered = nullptr;
    if (window == hookup.activeBox) hookup.activeBox = nullptr;
    return ready;
  } else {
    return ready;
  }
  hookup.answered = ready.box;
  hookup.activeBox = nullptr;
  hookup.focus = nullptr;
  return ready;
}

LRESULT CALLBACK OnCbtEvent(int code, WPARAM wParam, LPARAM lParam) {
  return zel::GuardComEntryWith("message box hook", LRESULT{0}, [&] {
    const Ready ready = Follow(TheHookup(), code, reinterpret_cast<HWND>(wParam));
    if (ready.script != nullptr) Answer(*ready.script, ready.box, ready.focus);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  });
}

}  // namespace

void InstallMessageBoxScript(MessageBoxScript& script) {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = &script;
  hookup.activeBox = hookup.focus = hookup.answered = nullptr;
  if (hookup.hook == nullptr) {
    hookup.hook = SetWindowsHookExW(WH_CBT, OnCbtEvent, nullptr, GetCurrentThreadId());
    if (hookup.hook == nullptr) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  }
}

void RemoveMessageBoxScript() {
  Hookup& hookup = TheHookup();
  std::lock_guard<std::mutex> lock(hookup.guard);
  hookup.script = nullptr;
  if (hookup.hook != nullptr && !UnhookWindowsHookEx(hookup.hook)) LOG_IF_FAILED(HRESULT_FROM_WIN32(GetLastError()));
  hookup.hook = nullptr;
}

}  // namespace sim::host
