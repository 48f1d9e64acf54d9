#include "hooks.h"
#include "window_state.h"

#include <algorithm>

#include "guard.h"
#include "text.h"
#include "threads.h"
#include "zelwin/desktop.h"

namespace zelwin::windows {

using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

thread_local DWORD currentThreadId = 0;
thread_local ThreadState* currentThread = nullptr;
std::atomic<DWORD> lastThreadId{0};

Desktop& TheDesktop() {
  static Desktop& desktop = *new Desktop;  // outlives every module's static destructors
  return desktop;
}

ULONG_PTR Key(HWND hwnd) { return reinterpret_cast<ULONG_PTR>(hwnd); }

HWND Handle(ULONG_PTR key) { return reinterpret_cast<HWND>(key); }

void ForgetThread(void* state) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  for (auto it = desktop.threads.begin(); it != desktop.threads.end(); ++it) {
    if (it->second != state) continue;
    const DWORD id = it->first;
    zelwin::detail::NoteQueueRead(id);
    // A thread's windows die with it, as on Windows; nobody is left to
    // receive their WM_DESTROY.
    std::erase_if(desktop.windows, [&](const auto& entry) { return entry.second.threadId == id; });
    std::erase_if(desktop.attachments, [&](const auto& pair) { return pair.first == id || pair.second == id; });
    if (desktop.foreground && !desktop.windows.contains(Key(desktop.foreground))) desktop.foreground = nullptr;
    desktop.threads.erase(it);
    break;
  }
  delete static_cast<ThreadState*>(state);
  currentThread = nullptr;  // a later destructor of the exiting thread may still call in
}

pthread_key_t ThreadExitKey() {
  static const pthread_key_t key = [] {
    pthread_key_t created;
    pthread_key_create(&created, ForgetThread);
    return created;
  }();
  return key;
}

ThreadState& CurrentThreadLocked(Desktop& desktop) {
  if (!currentThread) {
    if (currentThreadId == 0) currentThreadId = ++lastThreadId;
    currentThread = new ThreadState;
    desktop.threads.emplace(currentThreadId, currentThread);
    pthread_setspecific(ThreadExitKey(), currentThread);
  }
  return *currentThread;
}

DWORD CurrentThreadIdLocked(Desktop& desktop) {
  CurrentThreadLocked(desktop);
  return currentThreadId;
}

Window* FindWindowLocked(Desktop& desktop, HWND hwnd) {
  const auto it = desktop.windows.find(Key(hwnd));
  return it == desktop.windows.end() ? nullptr : &it->second;
}

Window* WindowOrInvalidHandleLocked(Desktop& desktop, HWND hwnd) {
  Window* window = FindWindowLocked(desktop, hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

bool SameClassName(const WindowClass& windowClass, LPCWSTR name) {
  return IS_INTRESOURCE(name) ? windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                              : zelwin::detail::EqualsIgnoringCase(windowClass.name, name);
}

HINSTANCE InstanceOrExecutable(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

const WindowClass* FindClassLocked(Desktop& desktop, LPCWSTR name, HINSTANCE instance) {
  const WindowClass* global = nullptr;
  for (const WindowClass& windowClass : desktop.classes) {
    if (!SameClassName(windowClass, name)) continue;
    if (windowClass.instance == instance) return &windowClass;
    if ((windowClass.style & kGlobalClassStyle) && !global) global = &windowClass;
  }
  return global;
}

LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Desktop& desktop = TheDesktop();
  WNDPROC procedure = nullptr;
  {
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (window->threadId != CurrentThreadIdLocked(desktop)) return 0;
    procedure = window->procedure;
  }
  return procedure(hwnd, message, wParam, lParam);
}

bool Matches(const MSG& message, HWND filter, UINT first, UINT last) {
  if (filter == kThreadMessagesOnly ? message.hwnd != nullptr : filter && message.hwnd != filter) return false;
  return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

bool RetrieveLocked(ThreadState& thread, LPMSG out, HWND filter, UINT first, UINT last, bool remove) {
  const auto it = std::find_if(thread.posted.begin(), thread.posted.end(),
                               [&](const MSG& message) { return Matches(message, filter, first, last); });
  if (it != thread.posted.end()) {
    *out = *it;
    if (remove) thread.posted.erase(it);
    return true;
  }
  if (!thread.quitRequested) return false;
  *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(thread.quitCode), 0, static_cast<DWORD>(GetTickCount64()), {0, 0}};
  if (remove) thread.quitRequested = false;
  return true;
}

bool ValidFilterLocked(Desktop& desktop, HWND filter) {
  if (!filter || filter == kThreadMessagesOnly) return true;
  const Window* window = FindWindowLocked(desktop, filter);
  return window && window->threadId == CurrentThreadIdLocked(desktop);
}

bool PostToThreadLocked(Desktop& desktop, DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto it = desktop.threads.find(threadId);
  if (it == desktop.threads.end()) return false;
  it->second->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(GetTickCount64()), {0, 0}});
  it->second->wake.notify_all();
  zelwin::detail::NoteMessagePosted(threadId);
  return true;
}

void ForgetWindowLocked(Desktop& desktop, HWND hwnd) {
  desktop.windows.erase(Key(hwnd));
  if (desktop.foreground == hwnd) desktop.foreground = nullptr;
  for (auto& [id, thread] : desktop.threads) {
    if (thread->active == hwnd) thread->active = nullptr;
    if (thread->focus == hwnd) thread->focus = nullptr;
    std::erase_if(thread->posted, [&](const MSG& message) { return message.hwnd == hwnd; });
  }
}

std::vector<HWND> RelativesLocked(Desktop& desktop, HWND hwnd, bool children) {
  std::vector<HWND> found;
  for (const auto& [key, window] : desktop.windows) {
    if (window.parent == hwnd && ((window.style & WS_CHILD) != 0) == children) found.push_back(Handle(key));
  }
  return found;
}

void DestroyTree(HWND hwnd) {
  zelwin::detail::CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0);
  Desktop& desktop = TheDesktop();
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> lock(desktop.guard);
    owned = RelativesLocked(desktop, hwnd, false);
  }
  for (HWND window : owned) DestroyWindow(window);
  SendToWindow(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(desktop.guard);
    children = RelativesLocked(desktop, hwnd, true);
    for (HWND child : children) {
      if (Window* window = FindWindowLocked(desktop, child)) window->destroying = true;
    }
  }
  for (HWND child : children) DestroyTree(child);
  SendToWindow(hwnd, WM_NCDESTROY, 0, 0);  // the last message a window receives
  std::lock_guard<std::mutex> lock(desktop.guard);
  ForgetWindowLocked(desktop, hwnd);
}

bool ThreadsAttachedLocked(Desktop& desktop, DWORD a, DWORD b) {
  return a == b || desktop.attachments.contains({a, b}) || desktop.attachments.contains({b, a});
}

Window* FindOrFailLocked(Desktop& desktop, HWND hwnd) {
  Window* window = FindWindowLocked(desktop, hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

bool IsSelfOrDescendantLocked(Desktop& desktop, HWND candidate, HWND ancestor) {
  for (HWND hwnd = candidate; hwnd;) {
    if (hwnd == ancestor) return true;
    const Window* window = FindWindowLocked(desktop, hwnd);
    if (!window || !(window->style & WS_CHILD)) return false;
    hwnd = window->parent;
  }
  return false;
}

bool SetVisibleLocked(Desktop& desktop, Window& window, HWND hwnd, bool visible, HWND& newFocus) {
  if (visible) {
    window.style |= WS_VISIBLE;
    return false;
  }
  window.style &= ~WS_VISIBLE;
  ThreadState& thread = CurrentThreadLocked(desktop);
  if (!thread.focus || !IsSelfOrDescendantLocked(desktop, thread.focus, hwnd)) return false;
  newFocus = (window.style & WS_CHILD) ? window.parent : nullptr;
  return true;
}

}  // namespace zelwin::windows

using namespace zelwin::windows;

namespace zelwin::detail {

DWORD ReserveThreadId() { return ++lastThreadId; }

void AdoptThreadId(DWORD threadId) { currentThreadId = threadId; }

void ForgetCurrentThreadQueue() {
  if (!currentThread) return;
  void* const state = currentThread;
  pthread_setspecific(ThreadExitKey(), nullptr);  // the thread's end must not forget it again
  ForgetThread(state);
}

}  // namespace zelwin::detail

namespace zelwin {

void ResetWindowsForTesting() {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  desktop.windows.clear();
  std::erase_if(desktop.classes, [](const WindowClass& windowClass) { return !windowClass.system; });
  desktop.attachments.clear();
  desktop.foreground = nullptr;
  for (auto& [id, thread] : desktop.threads) {
    thread->posted.clear();
    thread->quitRequested = false;
    thread->active = nullptr;
    thread->focus = nullptr;
  }
}

}  // namespace zelwin
