// What the window manager tells the thread's window hooks.
#pragma once

#include <windows.h>

namespace zelwin::detail {

// Runs the current thread's computer-based-training hooks for the event.
void CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);

}  // namespace zelwin::detail
