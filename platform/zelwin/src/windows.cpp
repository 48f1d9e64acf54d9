// The window manager of the process: window classes, the window list, one
// message queue per thread, the active and focus window of each thread and
// the foreground window. There is no screen: a window's rectangle is kept
// for the code that reads it back, windows have no frame (the client area is
// the whole rectangle), and windows receive only the messages that their own
// operations send (WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_ENABLE,
// WM_SETTEXT, WM_GETTEXT, WM_SHOWWINDOW, WM_SETFOCUS, WM_KILLFOCUS, WM_MOVE,
// WM_SIZE).

#include <pthread.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apartment_internal.h"
#include "guard.h"
#include "text.h"
#include "threads.h"
#include "window_manager.h"
#include "zelwin/desktop.h"

namespace {

using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

// Error codes and styles of the SDK that the winerror.h/winuser.h subset
// does not declare: the add-in never tests for them.
constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorClassHasWindows = 1412;
constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorInvalidIndex = 1413;
constexpr UINT kGlobalClassStyle = 0x4000;  // CS_GLOBALCLASS

// The SDK's CREATESTRUCTW, to which WM_CREATE's lParam points.
struct CreateStruct {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Window handles are small even numbers, never reused, and stay below 2^31
// so that they survive a round trip through a 32-bit VT_I4.
constexpr ULONG_PTR kFirstWindowHandle = 0x10010;
constexpr ULONG_PTR kLastWindowHandle = 0x7FFFFFFE;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

struct WindowClass {
  std::wstring name;
  ATOM atom;
  WNDPROC procedure;
  HINSTANCE instance;
  UINT style;
  int extraBytes;       // cbWndExtra
  bool system = false;  // a class of the system: dialogs and controls
};

struct Window {
  WNDPROC procedure;
  ATOM classAtom;
  HWND parent;  // the parent of a WS_CHILD window, the owner of any other
  DWORD style;
  DWORD threadId;
  std::wstring text;
  bool enabled;
  bool destroying = false;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // GWLP_ID: the control id of a child (CreateWindowExW's hMenu)
  LONG_PTR userData = 0;
  DWORD helpId = 0;
  // Relative to the parent's client area for a child, on the screen otherwise.
  RECT rect{};
  std::vector<BYTE> extra;  // the class's cbWndExtra bytes
};

struct ThreadState {
  std::deque<MSG> posted;
  bool quitRequested = false;
  int quitCode = 0;
  HWND active = nullptr;
  HWND focus = nullptr;
  std::condition_variable wake;
};

struct Desktop {
  std::mutex guard;
  std::vector<WindowClass> classes;
  std::map<ULONG_PTR, Window> windows;
  std::unordered_map<DWORD, ThreadState*> threads;  // the live threads that the system has seen
  std::set<std::pair<DWORD, DWORD>> attachments;
  HWND foreground = nullptr;
  ULONG_PTR nextHandle = kFirstWindowHandle;
  ATOM nextAtom = 0xC000;  // where Windows numbers registered classes
};

Desktop& TheDesktop() {
  static Desktop& desktop = *new Desktop;  // outlives every module's static destructors
  return desktop;
}

ULONG_PTR Key(HWND hwnd) { return reinterpret_cast<ULONG_PTR>(hwnd); }

HWND Handle(ULONG_PTR key) { return reinterpret_cast<HWND>(key); }

// Plain values: a thread_local with a destructor would pin the library.
thread_local DWORD currentThreadId = 0;
thread_local ThreadState* currentThread = nullptr;
std::atomic<DWORD> lastThreadId{0};

pthread_key_t ThreadExitKey();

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

// The calling thread's state, registered on first use. Requires the lock.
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

bool SameClassName(const WindowClass& windowClass, LPCWSTR name) {
  return IS_INTRESOURCE(name) ? windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                              : zelwin::detail::EqualsIgnoringCase(windowClass.name, name);
}

// A null instance stands for the executable, as in the SDK.
HINSTANCE InstanceOrExecutable(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

// A module's own class first, then a global one, as Windows looks them up.
const WindowClass* FindClassLocked(Desktop& desktop, LPCWSTR name, HINSTANCE instance) {
  const WindowClass* global = nullptr;
  for (const WindowClass& windowClass : desktop.classes) {
    if (!SameClassName(windowClass, name)) continue;
    if (windowClass.instance == instance) return &windowClass;
    if ((windowClass.style & kGlobalClassStyle) && !global) global = &windowClass;
  }
  return global;
}

// Calls the window procedure when the window belongs to the calling thread.
// NOTE: a message sent to another thread's window is not delivered yet (a
// later revision of the stand-in waits for the owning thread to take it):
// SendMessageW answers 0.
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

// Takes (or copies) the first message that passes the filters; the quit
// request comes only when no posted message does, and passes every filter.
// Requires the lock.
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

// A window filter must name a window of the calling thread. Requires the lock.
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

// Removes a destroyed window and every trace of it. Requires the lock.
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

// Owned windows go first and whole; then the window hears WM_DESTROY while
// its children still exist, then its children go, then the window.
void DestroyTree(HWND hwnd) {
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

}  // namespace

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

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  return NoThrow<ATOM>(0, [&]() -> ATOM {
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const HINSTANCE instance = InstanceOrExecutable(lpWndClass->hInstance);
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const WindowClass* existing = FindClassLocked(desktop, lpWndClass->lpszClassName, instance);
    if (existing && existing->instance == instance) {
      SetLastError(kErrorClassAlreadyExists);
      return 0;
    }
    const ATOM atom = desktop.nextAtom++;
    desktop.classes.push_back(WindowClass{lpWndClass->lpszClassName, atom, lpWndClass->lpfnWndProc, instance,
                                          lpWndClass->style, std::max(lpWndClass->cbWndExtra, 0)});
    return atom;
  });
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const HINSTANCE instance = InstanceOrExecutable(hInstance);
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const auto it = std::find_if(desktop.classes.begin(), desktop.classes.end(), [&](const WindowClass& c) {
      return c.instance == instance && SameClassName(c, lpClassName);
    });
    if (it == desktop.classes.end()) {
      SetLastError(kErrorClassDoesNotExist);
      return FALSE;
    }
    const ATOM atom = it->atom;
    if (std::any_of(desktop.windows.begin(), desktop.windows.end(),
                    [&](const auto& entry) { return entry.second.classAtom == atom; })) {
      SetLastError(kErrorClassHasWindows);
      return FALSE;
    }
    desktop.classes.erase(it);
    return TRUE;
  });
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    const HINSTANCE instance = InstanceOrExecutable(hInstance);
    // A message-only window has no parent that GetParent could name.
    const HWND parent = hWndParent == HWND_MESSAGE ? nullptr : hWndParent;
    Desktop& desktop = TheDesktop();
    HWND hwnd;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      const WindowClass* windowClass = lpClassName ? FindClassLocked(desktop, lpClassName, instance) : nullptr;
      if (!windowClass) {
        SetLastError(kErrorCannotFindWndClass);
        return nullptr;
      }
      if (parent && !FindWindowLocked(desktop, parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (desktop.nextHandle > kLastWindowHandle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      hwnd = Handle(desktop.nextHandle);
      desktop.nextHandle += 2;
      Window window{windowClass->procedure,
                    windowClass->atom,
                    parent,
                    dwStyle,
                    CurrentThreadIdLocked(desktop),
                    std::wstring(zelwin::detail::ViewOrEmpty(lpWindowName)),
                    (dwStyle & WS_DISABLED) == 0};
      window.exStyle = dwExStyle;
      window.instance = instance;
      if (dwStyle & WS_CHILD) window.id = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(hMenu));
      const auto orZero = [](int value) { return value == CW_USEDEFAULT ? 0 : value; };
      window.rect = RECT{orZero(X), orZero(Y), orZero(X) + orZero(nWidth), orZero(Y) + orZero(nHeight)};
      window.extra.assign(static_cast<std::size_t>(windowClass->extraBytes), 0);
      desktop.windows.emplace(Key(hwnd), std::move(window));
    }
    CreateStruct create{
        lpParam,      instance,    hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    if (SendToWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
      DestroyWindow(hwnd);
      SetLastError(ERROR_INVALID_FUNCTION);
      return nullptr;
    }
    return hwnd;
  });
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      if (window->destroying) return TRUE;
      window->destroying = true;
    }
    DestroyTree(hWnd);
    return TRUE;
  });
}

BOOL WINAPI IsWindow(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&] {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    return FindWindowLocked(desktop, hWnd) ? TRUE : FALSE;
  });
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    return window->enabled ? TRUE : FALSE;
  });
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    bool wasEnabled;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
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
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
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
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    desktop.foreground = hWnd;
    const auto owner = desktop.threads.find(window->threadId);
    if (owner != desktop.threads.end()) owner->second->active = hWnd;
    return TRUE;
  });
}

HWND WINAPI GetParent(HWND hWnd) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // The parent of a child; the owner of a popup; nothing for an overlapped window.
    return (window->style & (WS_CHILD | WS_POPUP)) ? window->parent : nullptr;
  });
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindWindowLocked(desktop, hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return window->threadId;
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

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      // Another thread's window takes the text directly, as its
      // DefWindowProcW would (see SendToWindow).
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        window->text = zelwin::detail::ViewOrEmpty(lpString);
        return TRUE;
      }
    }
    return SendToWindow(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
  });
}

// Another thread's window answers with the text it keeps, without a
// message: Windows does the same.
int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  return NoThrow<int>(0, [&]() -> int {
    if (!lpString || nMaxCount <= 0) return 0;
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      const Window* window = FindWindowLocked(desktop, hWnd);
      if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        lpString[0] = L'\0';
        return 0;
      }
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        const int length = std::min<int>(static_cast<int>(window->text.size()), nMaxCount - 1);
        std::copy_n(window->text.data(), length, lpString);
        lpString[length] = L'\0';
        return length;
      }
    }
    lpString[0] = L'\0';
    return static_cast<int>(
        SendToWindow(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
  });
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT {
    switch (Msg) {
      case WM_SETTEXT: {
        Desktop& desktop = TheDesktop();
        std::lock_guard<std::mutex> lock(desktop.guard);
        Window* window = FindWindowLocked(desktop, hWnd);
        if (!window) return FALSE;
        window->text = zelwin::detail::ViewOrEmpty(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
      }
      case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        Desktop& desktop = TheDesktop();
        std::lock_guard<std::mutex> lock(desktop.guard);
        const Window* window = FindWindowLocked(desktop, hWnd);
        const std::wstring_view text = window ? std::wstring_view(window->text) : std::wstring_view();
        const std::size_t length = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), length, buffer);
        buffer[length] = L'\0';
        return static_cast<LRESULT>(length);
      }
      case WM_GETTEXTLENGTH: {
        Desktop& desktop = TheDesktop();
        std::lock_guard<std::mutex> lock(desktop.guard);
        const Window* window = FindWindowLocked(desktop, hWnd);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
      }
      case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
      case WM_SYSCOMMAND:
        // NOTE: of the system commands only the close box has an effect here.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendToWindow(hWnd, WM_CLOSE, 0, 0);
        return 0;
      default:
        return 0;
    }
  });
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

namespace {

// The screen position of a window's top left corner. Requires the lock.
POINT ScreenOriginLocked(Desktop& desktop, const Window& window) {
  POINT origin{window.rect.left, window.rect.top};
  for (const Window* child = &window; child->style & WS_CHILD;) {
    const Window* parent = FindWindowLocked(desktop, child->parent);
    if (!parent) break;
    origin.x += parent->rect.left;
    origin.y += parent->rect.top;
    child = parent;
  }
  return origin;
}

// The window, or null with the SDK's error. Requires the lock.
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

// The style as GWL_STYLE reads it: WS_DISABLED follows the enabled state.
DWORD StyleOf(const Window& window) { return (window.style & ~WS_DISABLED) | (window.enabled ? 0 : WS_DISABLED); }

constexpr bool IsWindowLongIndex(int index) {
  return index == GWL_STYLE || index == GWL_EXSTYLE || index == GWLP_WNDPROC || index == GWLP_HINSTANCE ||
         index == GWLP_HWNDPARENT || index == GWLP_ID || index == GWLP_USERDATA;
}

// Reads one value of the window: a GWL_/GWLP_ index, or `width` bytes of the
// class's extra bytes at a non-negative offset. Requires the lock.
bool ReadLongLocked(const Window& window, int index, std::size_t width, LONG_PTR& value) {
  switch (index) {
    case GWL_STYLE:
      value = static_cast<LONG>(StyleOf(window));
      return true;
    case GWL_EXSTYLE:
      value = static_cast<LONG>(window.exStyle);
      return true;
    case GWLP_WNDPROC:
      value = reinterpret_cast<LONG_PTR>(window.procedure);
      return true;
    case GWLP_HINSTANCE:
      value = reinterpret_cast<LONG_PTR>(window.instance);
      return true;
    case GWLP_HWNDPARENT:
      value = reinterpret_cast<LONG_PTR>(window.parent);
      return true;
    case GWLP_ID:
      value = window.id;
      return true;
    case GWLP_USERDATA:
      value = window.userData;
      return true;
    default:
      break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + width > window.extra.size()) return false;
  if (width == sizeof(LONG)) {
    LONG small;
    std::memcpy(&small, window.extra.data() + index, sizeof small);
    value = small;
  } else {
    std::memcpy(&value, window.extra.data() + index, sizeof value);
  }
  return true;
}

// Replaces one value (see ReadLongLocked). Requires the lock.
void WriteLongLocked(Window& window, int index, std::size_t width, LONG_PTR value) {
  switch (index) {
    case GWL_STYLE:
      window.style = static_cast<DWORD>(value);
      window.enabled = (window.style & WS_DISABLED) == 0;
      return;
    case GWL_EXSTYLE:
      window.exStyle = static_cast<DWORD>(value);
      return;
    case GWLP_WNDPROC:
      window.procedure = reinterpret_cast<WNDPROC>(value);
      return;
    case GWLP_HINSTANCE:
      window.instance = reinterpret_cast<HINSTANCE>(value);
      return;
    case GWLP_HWNDPARENT:
      if (!(window.style & WS_CHILD)) window.parent = reinterpret_cast<HWND>(value);
      return;
    case GWLP_ID:
      window.id = value;
      return;
    case GWLP_USERDATA:
      window.userData = value;
      return;
    default:
      break;
  }
  if (width == sizeof(LONG)) {
    const auto small = static_cast<LONG>(value);
    std::memcpy(window.extra.data() + index, &small, sizeof small);
  } else {
    std::memcpy(window.extra.data() + index, &value, sizeof value);
  }
}

LONG_PTR GetLong(HWND hwnd, int index, std::size_t width) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  const Window* window = FindOrFailLocked(desktop, hwnd);
  LONG_PTR value = 0;
  if (window && !ReadLongLocked(*window, index, width, value)) SetLastError(kErrorInvalidIndex);
  return value;
}

// NOTE: replacing the style sends no WM_STYLECHANGING / WM_STYLECHANGED.
LONG_PTR SetLong(HWND hwnd, int index, std::size_t width, LONG_PTR value) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  Window* window = FindOrFailLocked(desktop, hwnd);
  LONG_PTR previous = 0;
  if (!window) return 0;
  if (!ReadLongLocked(*window, index, width, previous)) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  WriteLongLocked(*window, index, width, value);
  return previous;
}

// Siblings share the parent (children) or are all top-level windows; they
// are ordered by creation, the first created first. NOTE: Windows keeps a
// z-order that SetWindowPos changes; for a dialog's controls it is the order
// of creation too, and nothing here reads the order of top-level windows.
bool AreSiblingsLocked(const Window& a, const Window& b) {
  const bool child = (a.style & WS_CHILD) != 0;
  return child == ((b.style & WS_CHILD) != 0) && (!child || a.parent == b.parent);
}

// Sets WS_VISIBLE; hiding the window that holds the focus (or a parent of
// it) hands the focus to the hidden window's parent, as Windows does.
// Answers whether the focus must move, and where. Requires the lock.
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

}  // namespace

namespace zelwin::detail {

void RegisterSystemClass(const wchar_t* name, ATOM atom, WNDPROC procedure, int extraBytes) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  if (atom == 0) atom = desktop.nextAtom++;
  desktop.classes.push_back(WindowClass{name, atom, procedure, nullptr, kGlobalClassStyle, extraBytes, true});
}

}  // namespace zelwin::detail

extern "C" {

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const bool show = nCmdShow != SW_HIDE;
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

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window || !lpRect) return FALSE;
    const POINT origin = ScreenOriginLocked(desktop, *window);
    *lpRect = RECT{origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                   origin.y + window->rect.bottom - window->rect.top};
    return TRUE;
  });
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window || !lpRect) return FALSE;
    *lpRect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
  });
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// NOTE: the z-order is not kept (see AreSiblingsLocked), nothing is drawn,
// and of the messages only WM_MOVE and WM_SIZE are sent.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  UNREFERENCED_PARAMETER(hWndInsertAfter);
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    RECT now;
    bool moved;
    bool sized;
    HWND newFocus = nullptr;
    bool moveFocus = false;
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = FindOrFailLocked(desktop, hWnd);
      if (!window) return FALSE;
      RECT next = window->rect;
      if (!(uFlags & SWP_NOMOVE)) next = RECT{X, Y, X + next.right - next.left, Y + next.bottom - next.top};
      if (!(uFlags & SWP_NOSIZE))
        next = RECT{next.left, next.top, next.left + std::max(cx, 0), next.top + std::max(cy, 0)};
      moved = next.left != window->rect.left || next.top != window->rect.top;
      sized = next.right - next.left != window->rect.right - window->rect.left ||
              next.bottom - next.top != window->rect.bottom - window->rect.top;
      window->rect = now = next;
      // Unlike ShowWindow, SetWindowPos sends no WM_SHOWWINDOW.
      if (uFlags & SWP_SHOWWINDOW) moveFocus = SetVisibleLocked(desktop, *window, hWnd, true, newFocus);
      if (uFlags & SWP_HIDEWINDOW) moveFocus = SetVisibleLocked(desktop, *window, hWnd, false, newFocus);
    }
    if (moved) SendToWindow(hWnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    if (sized) SendToWindow(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.right - now.left, now.bottom - now.top));
    if (moveFocus) SetFocus(newFocus);
    return TRUE;
  });
}

namespace {
// Moves a point by the window's client origin on the screen: +1 from client
// to screen coordinates, -1 back.
BOOL OffsetByClientOrigin(HWND hWnd, LPPOINT point, LONG direction) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window || !point) return FALSE;
    const POINT origin = ScreenOriginLocked(desktop, *window);
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
  });
}
}  // namespace

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return OffsetByClientOrigin(hWnd, lpPoint, -1); }

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return OffsetByClientOrigin(hWnd, lpPoint, 1); }

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  return NoThrow<LONG>(0, [&] { return static_cast<LONG>(GetLong(hWnd, nIndex, sizeof(LONG))); });
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return NoThrow<LONG>(0, [&] { return static_cast<LONG>(SetLong(hWnd, nIndex, sizeof(LONG), dwNewLong)); });
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return NoThrow<LONG_PTR>(0, [&] { return GetLong(hWnd, nIndex, sizeof(LONG_PTR)); });
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return NoThrow<LONG_PTR>(0, [&] { return SetLong(hWnd, nIndex, sizeof(LONG_PTR), dwNewLong); });
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT { return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0; });
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  return NoThrow<int>(0, [&]() -> int {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window || !lpClassName || nMaxCount <= 0) return 0;
    const auto windowClass = std::find_if(desktop.classes.begin(), desktop.classes.end(),
                                          [&](const WindowClass& c) { return c.atom == window->classAtom; });
    const std::wstring name = windowClass != desktop.classes.end() ? windowClass->name : std::wstring();
    const int length = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    std::copy_n(name.data(), length, lpClassName);
    lpClassName[length] = L'\0';
    return length;
  });
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window) return nullptr;
    const auto firstWhere = [&](auto begin, auto end, auto&& wanted) -> HWND {
      const auto found = std::find_if(begin, end, [&](const auto& entry) { return wanted(entry.second); });
      return found == end ? nullptr : Handle(found->first);
    };
    const auto sibling = [&](const Window& other) { return AreSiblingsLocked(*window, other); };
    const auto self = desktop.windows.find(Key(hWnd));
    switch (uCmd) {
      case GW_CHILD:
        return firstWhere(desktop.windows.begin(), desktop.windows.end(),
                          [&](const Window& other) { return (other.style & WS_CHILD) && other.parent == hWnd; });
      case GW_OWNER:
        return (window->style & WS_CHILD) ? nullptr : window->parent;
      case GW_HWNDFIRST:
        return firstWhere(desktop.windows.begin(), desktop.windows.end(), sibling);
      case GW_HWNDLAST:
        return firstWhere(desktop.windows.rbegin(), desktop.windows.rend(), sibling);
      case GW_HWNDNEXT:
        return firstWhere(std::next(self), desktop.windows.end(), sibling);
      case GW_HWNDPREV:
        return firstWhere(std::make_reverse_iterator(self), desktop.windows.rend(), sibling);
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
  });
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
  return NoThrow<int>(0, [&]() -> int {
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      const Window* window = FindOrFailLocked(desktop, hWnd);
      if (!window) return 0;
      if (window->threadId != CurrentThreadIdLocked(desktop)) return static_cast<int>(window->text.size());
    }
    return static_cast<int>(SendToWindow(hWnd, WM_GETTEXTLENGTH, 0, 0));
  });
}

BOOL WINAPI SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    Window* window = FindOrFailLocked(desktop, hWnd);
    if (!window) return FALSE;
    window->helpId = dwContextHelpId;
    return TRUE;
  });
}

DWORD WINAPI GetWindowContextHelpId(HWND hWnd) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = FindOrFailLocked(desktop, hWnd);
    return window ? window->helpId : 0;
  });
}

}  // extern "C"
