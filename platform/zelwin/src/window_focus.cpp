// Focus and activation in the window manager (window_state.h): enabled and
// visible state, the active window of each thread, the foreground window,
// input attachment and the focus.

#include "guard.h"
#include "hooks.h"
#include "window_state.h"

using namespace zelwin::windows;
using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

namespace {

// The top-level window of a window of the calling thread, or null.
HWND TopLevelOf(HWND hwnd) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  for (const Window* window = FindWindowLocked(desktop, hwnd); window; window = FindWindowLocked(desktop, hwnd)) {
    if (window->threadId != CurrentThreadIdLocked(desktop)) return nullptr;
    if (!(window->style & WS_CHILD)) return hwnd;
    hwnd = window->parent;
  }
  return nullptr;
}

// The thread's hooks hear of an activation of one of its top-level windows
// before it happens, as on Windows.
void AnnounceActivation(HWND hwnd) {
  HWND previous;
  {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hwnd);
    if (!window || (window->style & WS_CHILD) || window->threadId != CurrentThreadIdLocked(desktop)) return;
    previous = CurrentThreadLocked(desktop).active;
    if (previous == hwnd) return;
  }
  CBTACTIVATESTRUCT activation{FALSE, previous};
  zelwin::detail::CallCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&activation));
}

}  // namespace

extern "C" {

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
    if (!window) return FALSE;
    return window->enabled ? TRUE : FALSE;
  });
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    bool wasEnabled;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
      if (!window) return FALSE;
      wasEnabled = window->enabled;
      window->enabled = bEnable != FALSE;
    }
    if (wasEnabled != (bEnable != FALSE)) SendToWindow(hWnd, WM_ENABLE, bEnable != FALSE, 0);
    // A window that is disabled loses the focus, as on Windows.
    if (!bEnable && GetFocus() == hWnd) SetFocus(nullptr);
    return wasEnabled ? FALSE : TRUE;  // nonzero when the window was disabled before
  });
}

HWND WINAPI GetActiveWindow(void) {
  return NoThrow<HWND>(nullptr, [] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    return CurrentThreadLocked(desktop).active;
  });
}

// NOTE: activation sends no WM_ACTIVATE: nothing in the process draws or
// tracks focus.
HWND WINAPI SetActiveWindow(HWND hWnd) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    AnnounceActivation(hWnd);
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
    if (!window) return nullptr;
    // Only a window of the calling thread's input (its own, or an attached
    // thread's) can be activated.
    if (!ThreadsAttachedLocked(desktop, window->threadId, CurrentThreadIdLocked(desktop))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    ThreadState& thread = CurrentThreadLocked(desktop);
    const HWND previous = thread.active;
    thread.active = hWnd;
    if (window->threadId != currentThreadId) desktop.threads.at(window->threadId)->active = hWnd;
    return previous;
  });
}

HWND WINAPI GetForegroundWindow(void) {
  return NoThrow<HWND>(nullptr, [] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    return desktop.foreground;
  });
}

// The foreground window becomes its thread's active window, as on Windows.
BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    AnnounceActivation(hWnd);
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
    if (!window) return FALSE;
    desktop.foreground = hWnd;
    const auto owner = desktop.threads.find(window->threadId);
    if (owner != desktop.threads.end()) owner->second->active = hWnd;
    return TRUE;
  });
}

BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    CurrentThreadLocked(desktop);
    if (idAttach == idAttachTo || !desktop.threads.contains(idAttach) || !desktop.threads.contains(idAttachTo)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (fAttach) {
      desktop.attachments.insert({idAttach, idAttachTo});
    } else {
      desktop.attachments.erase({idAttach, idAttachTo});
    }
    return TRUE;
  });
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const bool show = nCmdShow != SW_HIDE;
    if (show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) AnnounceActivation(hWnd);
    Desktop& desktop = TheDesktop();
    bool wasVisible;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      const Window* window = FindOrFailLocked(desktop, hWnd);
      if (!window) return FALSE;
      wasVisible = (window->style & WS_VISIBLE) != 0;
    }
    // Sent before the window changes, as Windows does.
    if (wasVisible != show) SendToWindow(hWnd, WM_SHOWWINDOW, show, 0);
    HWND newFocus = nullptr;
    bool moveFocus;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) return wasVisible ? TRUE : FALSE;  // destroyed by its own handler
      moveFocus = SetVisibleLocked(desktop, *window, hWnd, show, newFocus);
      const bool activates = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE;
      if (show && activates && !(window->style & WS_CHILD) && window->threadId == CurrentThreadIdLocked(desktop)) {
        CurrentThreadLocked(desktop).active = hWnd;
      }
    }
    if (moveFocus) SetFocus(newFocus);
    return wasVisible ? TRUE : FALSE;
  });
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    for (const Window* window = FindWindowLocked(desktop, hWnd); window;) {
      if (!(window->style & WS_VISIBLE)) return FALSE;
      if (!(window->style & WS_CHILD)) return TRUE;
      window = FindWindowLocked(desktop, window->parent);
    }
    return FALSE;
  });
}

// Focusing a window activates its top-level window. NOTE: the window must
// belong to the calling thread (Windows also takes one of an attached
// thread).
HWND WINAPI SetFocus(HWND hWnd) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    if (hWnd) AnnounceActivation(TopLevelOf(hWnd));
    Desktop& desktop = TheDesktop();
    HWND previous;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      ThreadState& thread = CurrentThreadLocked(desktop);
      previous = thread.focus;
      HWND top = nullptr;
      if (hWnd) {
        const Window* window = FindOrFailLocked(desktop, hWnd);
        if (!window) return nullptr;
        if (window->threadId != currentThreadId) {
          SetLastError(ERROR_ACCESS_DENIED);
          return nullptr;
        }
        // Neither the window nor a parent of it may be disabled.
        for (HWND hwnd = hWnd; window;) {
          if (!window->enabled) return nullptr;
          if (!(window->style & WS_CHILD)) {
            top = hwnd;
            break;
          }
          hwnd = window->parent;
          window = FindWindowLocked(desktop, hwnd);
        }
      }
      if (previous == hWnd) return previous;
      thread.focus = hWnd;
      if (top) thread.active = top;
    }
    if (previous) SendToWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) SendToWindow(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
  });
}

HWND WINAPI GetFocus(void) {
  return NoThrow<HWND>(nullptr, [] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    return CurrentThreadLocked(desktop).focus;
  });
}

}  // extern "C"
