// What a modal dialog shows its user, read off its windows through the SDK
// alone, so that the Linux stand-in and real Windows give the same record
// of the same dialog.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim::host {

enum class ControlKind { kPushButton, kCheckBox, kRadioButton, kGroupBox, kText, kEdit, kComboBox, kOther };

struct ShownControl {
  int id;
  std::wstring className;  // the window class: "Button", "Static", "Edit", "ComboBox" ...
  ControlKind kind;
  std::wstring text;
  bool visible;  // the control's own WS_VISIBLE
  bool enabled;
  int check;           // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; unchecked when it has none
  bool defaultButton;  // a push button in the default-button style
  bool focused;
  RECT rect;                        // in dialog units, in the dialog's client area
  std::vector<std::wstring> items;  // a combo box's items, in order
  bool icon;                        // a static control shows an icon (STM_GETICON)
  HICON shownIcon;                  // which icon it shows; null when none
};

struct DialogView {
  HWND window;
  HWND owner;
  int templateId;  // from the template's help id (see zel/dialog_description.h)
  std::wstring caption;
  DWORD style;
  bool systemMenu;       // WS_SYSMENU: the dialog has a system menu and a close box
  bool closeBoxEnabled;  // the system menu's Close item is not grayed
  LONG clientWidth;      // in dialog units
  LONG clientHeight;
  std::vector<ShownControl> controls;  // in the dialog's order (the tab order)

  // The control with the id, or null.
  const ShownControl* Find(int id) const;
};

DialogView ReadDialog(HWND dialog);

}  // namespace sim::host
