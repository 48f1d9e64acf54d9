// The message queues of the window manager (window_state.h): one per thread,
// posted messages, the quit request, sending and dispatching, thread ids.

#include "apartment_internal.h"
#include "guard.h"
#include "threads.h"
#include "window_state.h"

using namespace zelwin::windows;
using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

extern "C" {

DWORD WINAPI GetCurrentThreadId(void) {
  return NoThrow<DWORD>(0, [] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    return CurrentThreadIdLocked(desktop);
  });
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

ULONGLONG WINAPI GetTickCount64(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec) / 1000000u;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    DWORD threadId;
    if (!hWnd) {
      threadId = CurrentThreadIdLocked(desktop);
    } else {
      const Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      threadId = window->threadId;
    }
    return PostToThreadLocked(desktop, threadId, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
  });
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    if (!PostToThreadLocked(desktop, idThread, nullptr, Msg, wParam, lParam)) {
      SetLastError(kErrorInvalidThreadId);
      return FALSE;
    }
    return TRUE;
  });
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&] { return SendToWindow(hWnd, Msg, wParam, lParam); });
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return NoThrow<BOOL>(-1, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::unique_lock<std::mutex> lock(desktop.guard);
    if (!lpMsg || !ValidFilterLocked(desktop, hWnd)) {
      SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
      return -1;
    }
    ThreadState& thread = CurrentThreadLocked(desktop);
    while (!RetrieveLocked(thread, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) thread.wake.wait(lock);
    zelwin::detail::NoteQueueRead(currentThreadId);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
  });
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    if (!lpMsg || !ValidFilterLocked(desktop, hWnd)) {
      SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const bool retrieved = RetrieveLocked(CurrentThreadLocked(desktop), lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                                          (wRemoveMsg & PM_REMOVE) != 0);
    zelwin::detail::NoteQueueRead(currentThreadId);
    return retrieved ? TRUE : FALSE;
  });
}

// Nothing produces keyboard messages, so no message is ever translated; the
// SDK answers FALSE for those.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  UNREFERENCED_PARAMETER(lpMsg);
  return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT {
    if (!lpMsg) return 0;
    // A thread message has no window procedure; the one that carries a call
    // into the thread's apartment runs it, as Windows runs such a call from
    // the message it posts to the apartment's hidden window.
    if (!lpMsg->hwnd) {
      return lpMsg->message == zelwin::detail::kIncomingCallMessage ? zelwin::detail::DispatchIncomingCall() : 0;
    }
    return SendToWindow(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  });
}

void WINAPI PostQuitMessage(int nExitCode) {
  NoThrowVoid([&] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    ThreadState& thread = CurrentThreadLocked(desktop);
    thread.quitRequested = true;
    thread.quitCode = nExitCode;
    thread.wake.notify_all();
    zelwin::detail::NoteMessagePosted(currentThreadId);
  });
}

}  // extern "C"
