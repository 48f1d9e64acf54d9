// A dialog of the host's own, shown as a real modal dialog window of the
// system's dialog class ("#32770") owned by the host's main window, so that
// window hooks, the dialog script and the message pump see it as they see
// Corvael's dialogs. Each button ends the dialog with its id; Esc and the
// close box end it with IDCANCEL.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sim::host {

struct HostDialogButton {
  HostDialogButton(int buttonId, std::wstring buttonText, std::function<void()> whilePressed = {})
      : id(buttonId), text(std::move(buttonText)), pressed(std::move(whilePressed)) {}
  int id;
  std::wstring text;
  // What the host does on the press while the dialog is still up (asks for
  // a file, say), before the press ends the dialog; may be empty.
  std::function<void()> pressed;
};

// The id the dialog ended with; -1 when it could not be shown.
INT_PTR RunHostDialog(HWND owner, const std::wstring& caption, const std::vector<HostDialogButton>& buttons);

}  // namespace sim::host
