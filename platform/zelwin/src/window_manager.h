// What the stand-in's dialogs and controls need of its window manager
// beyond the SDK's own functions.
#pragma once

#include <windows.h>

namespace zelwin::detail {

// Registers a class of the system (the dialog class, the controls): found
// from every module, kept across ResetWindowsForTesting. With atom 0 the
// class gets the next free atom; the dialog class has the SDK's fixed one.
void RegisterSystemClass(const wchar_t* name, ATOM atom, WNDPROC procedure, int extraBytes);

}  // namespace zelwin::detail
