#include "sim/host/dialog_view.h"

#include <cwctype>

namespace sim::host {
namespace {

bool SameName(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return i == a.size() && b[i] == L'\0';
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

ControlKind KindOf(const std::wstring& className, DWORD style) {
  if (SameName(className, L"Static")) return ControlKind::kText;
  if (SameName(className, L"Edit")) return ControlKind::kEdit;
  if (SameName(className, L"ComboBox")) return ControlKind::kComboBox;
  if (!SameName(className, L"Button")) return ControlKind::kOther;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return ControlKind::kPushButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return ControlKind::kCheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return ControlKind::kRadioButton;
    case BS_GROUPBOX:
      return ControlKind::kGroupBox;
    default:
      return ControlKind::kOther;
  }
}

// Pixels back to dialog units. The base units are at least 4 and 8 pixels,
// so rounding gives back the template's numbers exactly.
class DialogUnits {
 public:
  explicit DialogUnits(HWND dialog) {
    RECT base{0, 0, 4, 8};
    MapDialogRect(dialog, &base);
    x_ = base.right > 0 ? base.right : 4;
    y_ = base.bottom > 0 ? base.bottom : 8;
  }
  LONG X(LONG pixels) const { return Scale(pixels, 4, x_); }
  LONG Y(LONG pixels) const { return Scale(pixels, 8, y_); }

 private:
  static LONG Scale(LONG pixels, LONG units, LONG base) {
    const long long scaled = static_cast<long long>(pixels) * units;
    return static_cast<LONG>(scaled >= 0 ? (scaled + base / 2) / base : -((-scaled + base / 2) / base));
  }
  LONG x_;
  LONG y_;
};

std::vector<std::wstring> ItemsOf(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length));
    items.push_back(item);
  }
  return items;
}

ShownControl ReadControl(HWND dialog, HWND control, const DialogUnits& units) {
  const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  ShownControl shown{};
  shown.id = GetDlgCtrlID(control);
  shown.className = ClassOf(control);
  shown.kind = KindOf(shown.className, style);
  shown.text = TextOf(control);
  shown.visible = (style & WS_VISIBLE) != 0;
  shown.enabled = IsWindowEnabled(control) != FALSE;
  const bool checkable = shown.kind == ControlKind::kCheckBox || shown.kind == ControlKind::kRadioButton;
  shown.check = checkable ? static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
  shown.defaultButton = shown.kind == ControlKind::kPushButton && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  shown.focused = GetFocus() == control;
  shown.shownIcon =
      shown.kind == ControlKind::kText ? reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)) : nullptr;
  shown.icon = shown.shownIcon != nullptr;
  RECT placed;
  GetWindowRect(control, &placed);
  POINT topLeft{placed.left, placed.top};
  POINT bottomRight{placed.right, placed.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  // Windows scales a control's position and its size each on its own, so
  // each is scaled back on its own.
  const LONG left = units.X(topLeft.x);
  const LONG top = units.Y(topLeft.y);
  shown.rect = RECT{left, top, left + units.X(bottomRight.x - topLeft.x), top + units.Y(bottomRight.y - topLeft.y)};
  if (shown.kind == ControlKind::kComboBox) shown.items = ItemsOf(control);
  return shown;
}

}  // namespace

const ShownControl* DialogView::Find(int id) const {
  for (const ShownControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

DialogView ReadDialog(HWND dialog) {
  const DialogUnits units(dialog);
  DialogView view{};
  view.window = dialog;
  view.owner = GetWindow(dialog, GW_OWNER);
  view.templateId = static_cast<int>(GetWindowContextHelpId(dialog));
  view.caption = TextOf(dialog);
  view.style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
  view.systemMenu = (view.style & WS_SYSMENU) != 0;
  const HMENU menu = view.systemMenu ? GetSystemMenu(dialog, FALSE) : nullptr;
  const UINT closeState = menu ? GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : static_cast<UINT>(-1);
  view.closeBoxEnabled = closeState != static_cast<UINT>(-1) && (closeState & (MF_GRAYED | MF_DISABLED)) == 0;
  RECT client;
  GetClientRect(dialog, &client);
  view.clientWidth = units.X(client.right);
  view.clientHeight = units.Y(client.bottom);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    view.controls.push_back(ReadControl(dialog, child, units));
  }
  return view;
}

}  // namespace sim::host
