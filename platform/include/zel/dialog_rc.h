// The resource compiler's reading of the dialog descriptions (see
// zel/dialog_description.h): each description becomes a DIALOGEX template.
// Include it from a .rc after <windows.h>, then the description files.
#pragma once

#define ZEL_DIALOG(templateId, language, sublanguage, x, y, cx, cy, style, caption) \
  LANGUAGE language, sublanguage templateId DIALOGEX x, y, cx, cy,                  \
      templateId STYLE DS_SETFONT | style CAPTION caption FONT 8, "MS Shell Dlg", 400, 0, 0x1 BEGIN
#define ZEL_CONTROL(text, id, className, style, x, y, cx, cy) \
  CONTROL text, id, className, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy
#define ZEL_DIALOG_END(templateId) END
