// Linux build only: what a process (the simulated host, the runner, a test)
// puts in place of the user and the debugger that a Windows desktop has, and
// the resets that give each test a fresh system. Add-in code never includes
// this header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace zelwin {

// Answers MessageBoxW in place of the user, on the thread that called it:
// receives the owner window, the text, the caption ("Error" when the caller
// gave none, as Windows shows) and the style (MB_*), and returns the id of the
// button pressed (IDOK, IDYES, ...), or 0 for a box that could not be shown.
using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style)>;

// Without a responder, MessageBoxW writes the box to stderr and returns 0.
void SetMessageBoxResponder(MessageBoxResponder responder);
void ClearMessageBoxResponder();

// Receives the text of every OutputDebugStringW call, as given (a line
// usually ends in "\n"), on the calling thread. Without a listener the text
// goes to stderr when the environment has ZELWIN_DEBUG_OUTPUT=1, and nowhere
// otherwise.
using DebugOutputListener = std::function<void(const std::wstring& text)>;
void SetDebugOutputListener(DebugOutputListener listener);
void ClearDebugOutputListener();

// Forgets every window, window class, posted message, quit request, active
// and foreground window, input attachment and thread hook of the process,
// without calling any window procedure (whose module may be gone).
void ResetWindowsForTesting();

// Empties the registry: every key below the predefined roots is deleted, and
// handles still open to them answer ERROR_KEY_DELETED.
void ResetRegistryForTesting();

// The icons that LoadImageW made and DestroyIcon has not destroyed yet.
std::size_t LiveIconCountForTesting();

}  // namespace zelwin
