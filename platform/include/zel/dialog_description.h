// One description per dialog, read by both compilers: the C++ compiler
// expands it with this header, the resource compiler with zel/dialog_rc.h.
// A description file (resources/dialogs/<Name>.dlg: the resource compiler
// would read only the #defines of a .h) holds only these calls, one dialog
// per file:
//
//   ZEL_DIALOG(templateId, language, sublanguage, x, y, width, height, style, "caption")
//     ZEL_CONTROL("text", controlId, "class", style, x, y, width, height)
//     ...
//   ZEL_DIALOG_END(templateId)
//
// - Positions and sizes are dialog units; the dialog's font is 8-point
//   "MS Shell Dlg" (DS_SETFONT is added to the style).
// - The class is a system class: "Button", "Static", "Edit", "ComboBox",
//   "ListBox". Every control is WS_CHILD | WS_VISIBLE plus its style: a push
//   button BS_PUSHBUTTON | WS_TABSTOP, the default one BS_DEFPUSHBUTTON, a
//   radio button BS_AUTORADIOBUTTON (WS_GROUP on the first of a group), a
//   group box BS_GROUPBOX, a text SS_LEFT.
// - Texts are string literals in UTF-8.
// - The template's help context id is the template id, so that whoever
//   answers the dialog in place of the user (the simulated host) can tell
//   the real windows of one dialog from another's.
// - language and sublanguage are the names of the resource compiler
//   (LANG_GERMAN, SUBLANG_GERMAN, ...); the C++ side does not use them.
//
// On Linux the expansion registers each dialog as the RT_DIALOG resource
// `templateId` of the module that compiles it, as the resource compiler's
// DIALOGEX template (DLGTEMPLATEEX), so that CDialog finds it with
// FindResourceW exactly as on Windows, where the module's .rc holds it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

namespace zel {

struct DialogControlDescription {
  const wchar_t* text;
  int id;
  const wchar_t* className;
  DWORD style;
  short x, y, cx, cy;
};

struct DialogDescription {
  WORD templateId;
  DWORD style;
  short x, y, cx, cy;
  const wchar_t* caption;
};

// Registers the dialog's template with the module's resources while it
// exists (Linux); on Windows the .rc does, and this does nothing.
class DialogTemplateRegistration {
 public:
  DialogTemplateRegistration(const DialogDescription& dialog, const DialogControlDescription* controls,
                             std::size_t count);
  ~DialogTemplateRegistration();
  DialogTemplateRegistration(const DialogTemplateRegistration&) = delete;
  DialogTemplateRegistration& operator=(const DialogTemplateRegistration&) = delete;

 private:
  struct Registered;
  std::unique_ptr<Registered> m_registered;
};

}  // namespace zel

#define ZEL_DIALOG(templateId, language, sublanguage, x, y, cx, cy, style, caption)                     \
  namespace zel_dialog_##templateId {                                                                   \
    const ::zel::DialogDescription kDialog{templateId, DS_SETFONT | (style), x, y, cx, cy, L##caption}; \
    const ::zel::DialogControlDescription kControls[] = {
#define ZEL_CONTROL(text, id, className, style, x, y, cx, cy) \
  {L##text, id, L##className, WS_CHILD | WS_VISIBLE | (style), x, y, cx, cy},
#define ZEL_DIALOG_END(templateId)                                                                                   \
  }                                                                                                                  \
  ;                                                                                                                  \
  const ::zel::DialogTemplateRegistration kRegistration(kDialog, kControls, sizeof kControls / sizeof kControls[0]); \
  }
