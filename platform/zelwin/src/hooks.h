// The window manager's side of the thread hooks: it asks the calling
// thread's computer-based-training hooks before it activates or destroys a
// window, as Windows does. Called without the desktop's lock: a hook may
// call any window function.
#pragma once

#include <windows.h>

namespace zelwin::hooks {

// The answer of the thread's hook chain (newest hook first); 0 without
// hooks. A nonzero answer forbids the action.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);

// The hooks of every thread go, as at a test's start.
void ResetHooksForTesting();

}  // namespace zelwin::hooks
