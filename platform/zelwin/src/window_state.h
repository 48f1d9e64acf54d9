// The window manager's state, shared by the files of its families:
// classes and the window tree (windows.cpp), message queues
// (window_messages.cpp), focus and activation (window_focus.cpp) and
// geometry (window_geometry.cpp). One desktop per process, guarded by one
// lock; a function whose name ends in Locked requires it.
#pragma once

#include <pthread.h>
#include <windows.h>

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

namespace zelwin::windows {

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

// Plain values: a thread_local with a destructor would pin the library.
extern thread_local DWORD currentThreadId;
extern thread_local ThreadState* currentThread;
extern std::atomic<DWORD> lastThreadId;

Desktop& TheDesktop();

ULONG_PTR Key(HWND hwnd);

HWND Handle(ULONG_PTR key);

void ForgetThread(void* state);

pthread_key_t ThreadExitKey();

// The calling thread's state, registered on first use. Requires the lock.
ThreadState& CurrentThreadLocked(Desktop& desktop);

DWORD CurrentThreadIdLocked(Desktop& desktop);

Window* FindWindowLocked(Desktop& desktop, HWND hwnd);
// As FindWindowLocked, and a handle that names no window sets
// ERROR_INVALID_WINDOW_HANDLE, as the SDK's window functions do.
Window* WindowOrInvalidHandleLocked(Desktop& desktop, HWND hwnd);

bool SameClassName(const WindowClass& windowClass, LPCWSTR name);

// A null instance stands for the executable, as in the SDK.
HINSTANCE InstanceOrExecutable(HINSTANCE instance);

// A module's own class first, then a global one, as Windows looks them up.
const WindowClass* FindClassLocked(Desktop& desktop, LPCWSTR name, HINSTANCE instance);

// Calls the window procedure when the window belongs to the calling thread.
// NOTE: a message sent to another thread's window is not delivered yet (a
// later revision of the stand-in waits for the owning thread to take it):
// SendMessageW answers 0.
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool Matches(const MSG& message, HWND filter, UINT first, UINT last);

// Takes (or copies) the first message that passes the filters; the quit
// request comes only when no posted message does, and passes every filter.
// Requires the lock.
bool RetrieveLocked(ThreadState& thread, LPMSG out, HWND filter, UINT first, UINT last, bool remove);

// A window filter must name a window of the calling thread. Requires the lock.
bool ValidFilterLocked(Desktop& desktop, HWND filter);

bool PostToThreadLocked(Desktop& desktop, DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Removes a destroyed window and every trace of it. Requires the lock.
void ForgetWindowLocked(Desktop& desktop, HWND hwnd);

std::vector<HWND> RelativesLocked(Desktop& desktop, HWND hwnd, bool children);

// Owned windows go first and whole; then the window hears WM_DESTROY while
// its children still exist, then its children go, then the window.
void DestroyTree(HWND hwnd);

bool ThreadsAttachedLocked(Desktop& desktop, DWORD a, DWORD b);

// The window, or null with the SDK's error. Requires the lock.
Window* FindOrFailLocked(Desktop& desktop, HWND hwnd);

bool IsSelfOrDescendantLocked(Desktop& desktop, HWND candidate, HWND ancestor);

// Sets WS_VISIBLE; hiding the window that holds the focus (or a parent of
// it) hands the focus to the hidden window's parent, as Windows does.
// Answers whether the focus must move, and where. Requires the lock.
bool SetVisibleLocked(Desktop& desktop, Window& window, HWND hwnd, bool visible, HWND& newFocus);

}  // namespace zelwin::windows
