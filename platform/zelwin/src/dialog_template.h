// Reads a dialog template in the layouts that the resource compiler writes:
// DLGTEMPLATE (DIALOG statements) and DLGTEMPLATEEX (DIALOGEX statements).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zelwin::detail {

struct TemplateControl {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::wstring className;  // a predefined class ordinal is given by its name ("Button", ...)
  std::wstring text;       // an ordinal text (an icon's resource id) reads as empty
};

struct TemplateDialog {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::wstring className;  // empty: the system's dialog class
  std::wstring title;
  std::vector<TemplateControl> controls;
};

// Reads the template at `data`. As on Windows, the template's own fields say
// where it ends: the caller vouches for the memory. False for a DLGTEMPLATEEX
// of an unknown version.
bool ReadDialogTemplate(const BYTE* data, TemplateDialog& dialog);

}  // namespace zelwin::detail
