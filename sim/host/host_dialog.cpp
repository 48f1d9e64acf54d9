#include "sim/host/host_dialog.h"

#include <cstdint>

namespace sim::host {
namespace {

constexpr short kButtonWidth = 80;
constexpr short kButtonHeight = 14;
constexpr short kMargin = 7;
constexpr WORD kButtonClass = 0x0080;

// A DLGTEMPLATE in memory: UTF-16 words, items on DWORD boundaries.
class TemplateWords {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void Dword(DWORD value) {
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
  }
  void Short(short value) { Word(static_cast<WORD>(value)); }
  void Text(const std::wstring& text) {
    for (const wchar_t ch : text) Word(static_cast<WORD>(ch));
    Word(0);
  }
  void AlignToDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

// The dialog's buttons ride in its user slot from WM_INITDIALOG on.
INT_PTR CALLBACK HostDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const auto* buttons = reinterpret_cast<const std::vector<HostDialogButton>*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (buttons != nullptr) {
      for (const HostDialogButton& button : *buttons)
        if (button.id == LOWORD(wParam) && button.pressed) button.pressed();
    }
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR RunHostDialog(HWND owner, const std::wstring& caption, const std::vector<HostDialogButton>& buttons) {
  TemplateWords out;
  const auto count = static_cast<short>(buttons.size());
  out.Dword(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
  out.Dword(0);
  out.Word(static_cast<WORD>(count));
  out.Short(0);
  out.Short(0);
  out.Short(static_cast<short>(kMargin + count * (kButtonWidth + kMargin)));
  out.Short(static_cast<short>(2 * kMargin + kButtonHeight));
  out.Word(0);  // no menu
  out.Word(0);  // the system's dialog class
  out.Text(caption);
  for (short i = 0; i < count; ++i) {
    out.AlignToDword();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    out.Dword(style);
    out.Dword(0);
    out.Short(static_cast<short>(kMargin + i * (kButtonWidth + kMargin)));
    out.Short(kMargin);
    out.Short(kButtonWidth);
    out.Short(kButtonHeight);
    out.Word(static_cast<WORD>(buttons[static_cast<std::size_t>(i)].id));
    out.Word(0xFFFF);
    out.Word(kButtonClass);
    out.Text(buttons[static_cast<std::size_t>(i)].text);
    out.Word(0);  // no creation data
  }
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), out.Template(), owner, HostDialogProc,
                                 reinterpret_cast<LPARAM>(&buttons));
}

}  // namespace sim::host
