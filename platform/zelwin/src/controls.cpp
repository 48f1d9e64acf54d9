// The system's control classes that dialogs use: "Button" (push buttons,
// check boxes, radio buttons, group boxes), "Static", "Edit" and
// "ComboBox". They keep the state that the dialog and its user read back
// (check state, button style, items and selection) and notify their parent
// as Windows controls do. NOTE: nothing is drawn, and a push button takes the
// default style only through BM_SETSTYLE and DM_SETDEFID (Windows also lends
// it to the push button that has the focus).

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "text.h"
#include "window_manager.h"

namespace {

constexpr int kCheckStateOffset = 0;  // a LONG_PTR in the button's extra bytes

DWORD ButtonType(HWND button) { return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void Notify(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent) {
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
  }
}

bool HasGroupStyle(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_GROUP) != 0; }

// Unchecks the other automatic radio buttons of the button's group: the
// siblings from the last WS_GROUP control at or before it to the next one.
void UncheckGroupOf(HWND button) {
  HWND first = button;
  while (!HasGroupStyle(first)) {
    const HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && HasGroupStyle(sibling)) break;
    if (sibling != button && ButtonType(sibling) == BS_AUTORADIOBUTTON) {
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// What a click does before the parent hears of it.
void Click(HWND button) {
  if (!IsWindowEnabled(button)) return;  // a disabled button ignores the mouse
  SetFocus(button);
  const DWORD type = ButtonType(button);
  const LRESULT state = SendMessageW(button, BM_GETCHECK, 0, 0);
  if (type == BS_AUTOCHECKBOX) SendMessageW(button, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  if (type == BS_AUTO3STATE) SendMessageW(button, BM_SETCHECK, (state + 1) % 3, 0);
  if (type == BS_AUTORADIOBUTTON) {
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    UncheckGroupOf(button);
  }
  Notify(button, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD type = ButtonType(hwnd);
  switch (message) {
    case BM_GETCHECK:
      return IsCheckable(type) ? GetWindowLongPtrW(hwnd, kCheckStateOffset) & 3 : BST_UNCHECKED;
    case BM_SETCHECK:
      if (!IsCheckable(type)) return 0;
      SetWindowLongPtrW(hwnd, kCheckStateOffset, static_cast<LONG_PTR>(wParam & 3));
      // A checked radio button is the one that Tab reaches in its group.
      if (IsRadio(type)) {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
      }
      return 0;
    case BM_GETSTATE:
      return (IsCheckable(type) ? GetWindowLongPtrW(hwnd, kCheckStateOffset) & 3 : 0) |
             (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE: {
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      return 0;
    }
    case BM_CLICK:
      Click(hwnd);
      return 0;
    case WM_GETDLGCODE:
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

constexpr int kIconOffset = 0;  // a LONG_PTR in the static's extra bytes

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_STATIC;
  if (message == STM_GETICON) return GetWindowLongPtrW(hwnd, kIconOffset);
  if (message == STM_SETICON) return SetWindowLongPtrW(hwnd, kIconOffset, static_cast<LONG_PTR>(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A single-line edit control tells its parent when its text changes, also
// by WM_SETTEXT; a multi-line one does not for WM_SETTEXT, as on Windows.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_SETTEXT && !(GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE)) Notify(hwnd, EN_CHANGE);
  return result;
}

struct ComboState {
  std::vector<std::wstring> items;
  int selection = CB_ERR;
};

struct Combos {
  std::mutex guard;
  std::map<HWND, ComboState> states;
};

Combos& TheCombos() {
  static Combos& combos = *new Combos;  // outlives every module's static destructors
  return combos;
}

LRESULT CopyItem(const std::wstring& item, LPARAM buffer) {
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  if (!out) return CB_ERR;
  std::copy(item.begin(), item.end(), out);
  out[item.size()] = L'\0';
  return static_cast<LRESULT>(item.size());
}

// Handles the combo box's own messages on its state; false for the others.
bool ComboMessage(HWND hwnd, ComboState& combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                  bool& selectionChanged) {
  const int count = static_cast<int>(combo.items.size());
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const std::wstring item(zelwin::detail::ViewOrEmpty(reinterpret_cast<LPCWSTR>(lParam)));
      int at = message == CB_INSERTSTRING && index >= 0 ? index : count;
      if (message == CB_ADDSTRING && (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT)) {
        at = static_cast<int>(std::upper_bound(combo.items.begin(), combo.items.end(), item,
                                               [](const std::wstring& a, const std::wstring& b) {
                                                 return zelwin::detail::CompareIgnoringCase(a, b) < 0;
                                               }) -
                              combo.items.begin());
      }
      if (at > count) {
        result = CB_ERR;
        return true;
      }
      combo.items.insert(combo.items.begin() + at, item);
      if (combo.selection >= at) ++combo.selection;
      result = at;
      return true;
    }
    case CB_DELETESTRING:
      if (index < 0 || index >= count) {
        result = CB_ERR;
        return true;
      }
      combo.items.erase(combo.items.begin() + index);
      if (combo.selection == index) combo.selection = CB_ERR;
      if (combo.selection > index) --combo.selection;
      result = count - 1;
      return true;
    case CB_GETCOUNT:
      result = count;
      return true;
    case CB_GETCURSEL:
      result = combo.selection;
      return true;
    case CB_SETCURSEL:
      combo.selection = index >= 0 && index < count ? index : CB_ERR;
      selectionChanged = true;
      result = index >= 0 && index < count ? index : CB_ERR;
      return true;
    case CB_GETLBTEXT:
      result = index >= 0 && index < count ? CopyItem(combo.items[index], lParam) : CB_ERR;
      return true;
    case CB_GETLBTEXTLEN:
      result = index >= 0 && index < count ? static_cast<LRESULT>(combo.items[index].size()) : CB_ERR;
      return true;
    case CB_RESETCONTENT:
      combo.items.clear();
      combo.selection = CB_ERR;
      selectionChanged = true;
      result = TRUE;
      return true;
    case CB_FINDSTRINGEXACT: {
      const std::wstring_view wanted = zelwin::detail::ViewOrEmpty(reinterpret_cast<LPCWSTR>(lParam));
      result = CB_ERR;
      for (int step = 1; step <= count; ++step) {
        const int at = ((index < 0 ? -1 : index) + step) % count;
        if (zelwin::detail::EqualsIgnoringCase(combo.items[at], wanted)) {
          result = at;
          break;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// The text of a combo box is its selected item's (it shows it in its field).
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    Combos& combos = TheCombos();
    std::lock_guard<std::mutex> lock(combos.guard);
    combos.states.erase(hwnd);
    return 0;
  }
  LRESULT result = 0;
  bool handled;
  bool selectionChanged = false;
  std::wstring shown;
  {
    Combos& combos = TheCombos();
    std::lock_guard<std::mutex> lock(combos.guard);
    ComboState& combo = combos.states[hwnd];
    handled = ComboMessage(hwnd, combo, message, wParam, lParam, result, selectionChanged);
    if (combo.selection != CB_ERR) shown = combo.items[combo.selection];
  }
  if (selectionChanged) DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
}

[[maybe_unused]] const bool kRegistered = [] {
  zelwin::detail::RegisterSystemClass(L"Button", 0, ButtonProc, sizeof(LONG_PTR));
  zelwin::detail::RegisterSystemClass(L"Static", 0, StaticProc, sizeof(LONG_PTR));
  zelwin::detail::RegisterSystemClass(L"Edit", 0, EditProc, 0);
  zelwin::detail::RegisterSystemClass(L"ComboBox", 0, ComboBoxProc, 0);
  return true;
}();

}  // namespace
