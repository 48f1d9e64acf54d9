// The hooks that fill and lock the host's own file dialogs when the add-in
// lets the host show them with a name the PDM chose: the new-component
// dialog gets the PDM's name, folder and type, the save-copy dialog of the
// export-attachment command the temporary name in the PDM workspace. Each
// is a computer-based-training hook of the user-interface thread, installed
// just before the host opens its dialog; it recognises the dialog when it is
// activated, writes the forced values, disables what the designer must not
// change and subclasses the controls that the host would reset. When the
// dialog goes it gives every control its exact previous procedure back and
// removes itself. User-interface thread only.
#pragma once

#include <afxstr.h>
#include <windows.h>

// The new-component hook's wants: the file name (without folder), its
// folder without trailing backslash, and 1 for a part, 0 for an assembly.
extern HHOOK g_hNewComponentDialogHook;
extern CString g_strForcedNewComponentName;
extern CString g_strForcedNewComponentFolder;
extern int g_bNewComponentIsPart;
// The save-as hook's wants: the full file name the copy must get, and the
// dialog's title, built once.
extern HHOOK g_hSaveAsDialogHook;
extern CString g_strForcedSaveFileName;
extern CString g_strSaveDialogTitle;

// Installs the hook for the thread; a hook of the same kind still in place
// is removed first, with the controls it subclassed given back. FALSE when
// the system refuses the hook.
BOOL InstallNewComponentDialogHook();
BOOL InstallSaveAsDialogHook();
// Removes the hook, if any, as the end of its dialog does (the forced names
// stay); the add-in's deactivation and the tests call it.
void RemoveNewComponentDialogHook();
void RemoveSaveAsDialogHook();

LRESULT CALLBACK NewComponentDialogHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaveAsDialogHookProc(int code, WPARAM wParam, LPARAM lParam);

// Shows the wanted type in the new-component dialog's type list: the entry
// at the index when its text ends in the wanted type, else the first entry
// that does. The length of the entry's text at the index, -1 for none.
int SelectFileTypeEntry(HWND typeList, int index);
// Gives the forced save name the extension of the type entry's first
// pattern and shows it; CB_ERR for an entry that cannot be read.
LRESULT SyncForcedNameToType(HWND typeList, int index);
void UpdateSaveDialogTitle();

LRESULT CALLBACK OldTypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NewComponentNameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaveOkButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaveTypeListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
