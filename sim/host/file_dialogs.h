// The host's own file dialogs that it shows when an add-in leaves the file
// choice to it (handling code 514): the save dialog and the new-component
// dialog. They are real modal dialogs (DialogBoxIndirectParamW) with the
// host's control ids, answered like every dialog by a DialogScript, and they
// behave as Corvael's do where the add-in's hooks meet them: the save dialog
// resets its name to the chosen type's extension and reads its type list
// before it takes the name; the new-component dialog writes its folder when
// it opens, adds its types one by one once it runs, then reads its type and
// writes its own name, and writes it again when the type changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sim::host {

// The controls of the two dialogs.
inline constexpr int kSaveNameField = 1148;
inline constexpr int kSaveNameLabel = 1090;
inline constexpr int kSaveTypeList = 1136;
inline constexpr int kNewComponentTypeList = 14895;     // hosts of version 10 and above
inline constexpr int kNewComponentOldTypeList = 14899;  // older hosts
inline constexpr int kNewComponentName = 14803;
inline constexpr int kNewComponentFolder = 14821;
inline constexpr int kNewComponentTemplate = 14771;
// Their template ids, as a DialogView shows them.
inline constexpr int kSaveDialogTemplate = 0x5A5;
inline constexpr int kNewComponentDialogTemplate = 0x5A6;

struct SaveDialogResult {
  bool ok = false;
  std::wstring fileName;  // the name field's text at OK
  std::wstring title;     // the dialog's title at OK
  int type = -1;          // the type chosen
};

// The save dialog: the types as "Text (*.ext)" entries, the first chosen,
// and the proposed name.
SaveDialogResult RunSaveDialog(HWND owner, const std::vector<std::wstring>& types, const std::wstring& proposed);

struct NewComponentDialogResult {
  bool ok = false;
  std::wstring name;
  std::wstring folder;
  std::wstring type;  // the type entry chosen
};

// The new-component dialog of a host of the major version: its types, its
// own proposal for name and folder.
NewComponentDialogResult RunNewComponentDialog(HWND owner, int majorVersion, const std::vector<std::wstring>& types,
                                               const std::wstring& name, const std::wstring& folder);

}  // namespace sim::host
