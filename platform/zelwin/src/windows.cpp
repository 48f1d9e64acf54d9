// The window manager of the process: window classes, the window list, one
// message queue per thread, the active and focus window of each thread and
// the foreground window. There is no screen: a window's rectangle is kept
// for the code that reads it back, windows have no frame (the client area is
// the whole rectangle), and windows receive only the messages that their own
// operations send (WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_ENABLE,
// WM_SETTEXT, WM_GETTEXT, WM_SHOWWINDOW, WM_SETFOCUS, WM_KILLFOCUS, WM_MOVE,
// WM_SIZE).
//
// This file: window classes, windows and their tree, texts and window longs.

#include <algorithm>
#include <cstring>

#include "guard.h"
#include "hooks.h"
#include "text.h"
#include "window_manager.h"
#include "window_state.h"

using namespace zelwin::windows;
using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

namespace {

// The style as GWL_STYLE reads it: WS_DISABLED follows the enabled state.
DWORD StyleOf(const Window& window) { return (window.style & ~WS_DISABLED) | (window.enabled ? 0 : WS_DISABLED); }

constexpr bool IsWindowLongIndex(int index) {
  return index == GWL_STYLE || index == GWL_EXSTYLE || index == GWLP_WNDPROC || index == GWLP_HINSTANCE ||
         index == GWLP_HWNDPARENT || index == GWLP_ID || index == GWLP_USERDATA;
}

// Reads one value of the window: a GWL_/GWLP_ index, or `width` bytes of the
// class's extra bytes at a non-negative offset. Requires the lock.
bool ReadLongLocked(const Window& window, int index, std::size_t width, LONG_PTR& value) {
  // The named indexes are negative and are answered here whatever the width is; what falls through
  // is treated as an offset into the extra bytes.
  switch (index) {
    case GWL_STYLE:
      // The 32-bit style is sign-extended into the result, so a style with WS_POPUP (0x80000000)
      // reads as a negative number through GetWindowLongPtrW too.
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
  // The sign must be tested before the cast: with width 4, an index of -1 would wrap around to an
  // end of 3 and pass for a class with 8 extra bytes. With those 8 bytes, offset 4 is the last
  // that fits a LONG (4 + 4 = 8), and offset 6 is refused (10 > 8).
  if (index < 0 || static_cast<std::size_t>(index) + width > window.extra.size()) return false;
  // Offsets need not be aligned, so the bytes go through memcpy rather than a cast pointer. The
  // narrow form reads into a LONG first so that its sign carries over to the wider result.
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
      // StyleOf takes WS_DISABLED from the enabled flag and not from the stored style, so without
      // this line a change of that bit would be lost on the next read.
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
      // For a child window the new value is dropped without an error, and SetLong still returns
      // the parent it read before.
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
  // There is no bounds check here. The caller must first have had ReadLongLocked accept the same
  // index and width under the same lock, as SetLong does; otherwise the copy could run past the
  // extra bytes.
  if (width == sizeof(LONG)) {
    const auto small = static_cast<LONG>(value);
    std::memcpy(window.extra.data() + index, &small, sizeof small);
  } else {
    std::memcpy(window.extra.data() + index, &value, sizeof value);
  }
}

// Shared by the narrow and the pointer-sized getters, which differ in the width they pass. Both a
// failure and a stored zero come back as 0, so the return value alone does not tell them apart.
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
  // This read does two jobs: it fetches the value to return and it checks index and width for the
  // write below. Nothing is changed when it fails.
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
  // Being a child must match on both sides before parents are compared. Two top-level windows are
  // siblings even if their owners differ, and a window is a sibling of itself, which the first and
  // last searches in GetWindow rely on.
  const bool child = (a.style & WS_CHILD) != 0;
  return child == ((b.style & WS_CHILD) != 0) && (!child || a.parent == b.parent);
}

}  // namespace

namespace zelwin::detail {

// Adds a class that belongs to no instance. A caller passes a fixed atom, or 0 to draw the next
// one from the counter that RegisterClassW also uses. Names are not checked for duplicates here.
void RegisterSystemClass(const wchar_t* name, ATOM atom, WNDPROC procedure, int extraBytes) {
  Desktop& desktop = TheDesktop();
  std::lock_guard<std::mutex> lock(desktop.guard);
  if (atom == 0) atom = desktop.nextAtom++;
  desktop.classes.push_back(WindowClass{name, atom, procedure, nullptr, kGlobalClassStyle, extraBytes, true});
}

}  // namespace zelwin::detail

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  return NoThrow<ATOM>(0, [&]() -> ATOM {
    // The class name must be a real string: an atom passed in its place is a small integer in a
    // pointer, and copying the name into the class list would read from that address.
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const HINSTANCE instance = InstanceOrExecutable(lpWndClass->hInstance);
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const WindowClass* existing = FindClassLocked(desktop, lpWndClass->lpszClassName, instance);
    // A clash needs the same instance. A match found under another instance does not block the
    // registration, so a module can register its own class under a name that is already in use
    // elsewhere.
    if (existing && existing->instance == instance) {
      SetLastError(kErrorClassAlreadyExists);
      return 0;
    }
    const ATOM atom = desktop.nextAtom++;
    // Negative extra bytes are stored as 0. CreateWindowExW casts this count to size_t, where -4
    // would become a huge allocation.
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
    // The instance is compared exactly, so a class that another module registered under the same
    // name is left alone.
    const auto it = std::find_if(desktop.classes.begin(), desktop.classes.end(), [&](const WindowClass& c) {
      return c.instance == instance && SameClassName(c, lpClassName);
    });
    if (it == desktop.classes.end()) {
      SetLastError(kErrorClassDoesNotExist);
      return FALSE;
    }
    const ATOM atom = it->atom;
    // Windows refer to their class by atom, and GetClassNameW looks the name up through it later,
    // so a class has to outlive its windows.
    if (std::any_of(desktop.windows.begin(), desktop.windows.end(),
                    [&](const auto& entry) { return entry.second.classAtom == atom; })) {
      SetLastError(kErrorClassHasWindows);
      return FALSE;
    }
    desktop.classes.erase(it);
    return TRUE;
  });
}

// Works in two phases: the window is built and listed under the lock, then WM_CREATE is sent with
// the lock released. The window procedure can therefore already use the handle with the other
// functions here, which take the same non-recursive mutex.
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
      // Handles are not reused: the counter moves forward with each creation, so creation fails
      // for good once it passes the last handle, even if earlier windows are gone.
      if (desktop.nextHandle > kLastWindowHandle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      // Rising handles keep the window list in order of creation, and GetWindow depends on that
      // order when it looks for first, last, next and previous.
      hwnd = Handle(desktop.nextHandle);
      desktop.nextHandle += 2;
      // Everything needed from the class is copied while the lock is held. The class pointer
      // refers into the class list, which another thread may grow or shrink once the lock is
      // released.
      Window window{windowClass->procedure,
                    windowClass->atom,
                    parent,
                    dwStyle,
                    CurrentThreadIdLocked(desktop),
                    std::wstring(zelwin::detail::ViewOrEmpty(lpWindowName)),
                    (dwStyle & WS_DISABLED) == 0};
      window.exStyle = dwExStyle;
      window.instance = instance;
      // For a child the menu argument carries the control id. For other windows the id is left
      // unset, and the menu reaches the procedure through the creation data alone.
      if (dwStyle & WS_CHILD) window.id = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(hMenu));
      // CW_USEDEFAULT is the smallest int and must be replaced before the sums below. X = 10 with
      // nWidth = 100 gives left 10 and right 110; with a default width the right edge is 10 and
      // the window is empty.
      const auto orZero = [](int value) { return value == CW_USEDEFAULT ? 0 : value; };
      window.rect = RECT{orZero(X), orZero(Y), orZero(X) + orZero(nWidth), orZero(Y) + orZero(nHeight)};
      window.extra.assign(static_cast<std::size_t>(windowClass->extraBytes), 0);
      desktop.windows.emplace(Key(hwnd), std::move(window));
    }
    // The procedure sees the caller's own arguments, including CW_USEDEFAULT and HWND_MESSAGE, not
    // the adjusted values stored above. The structure lives on this stack frame, so its address
    // must not be kept after WM_CREATE returns.
    CreateStruct create{
        lpParam,      instance,    hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    // A result of -1 is the procedure's veto. The error is set after DestroyWindow because that
    // call runs hooks and window procedures that may change the last error.
    if (SendToWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
      DestroyWindow(hwnd);
      SetLastError(ERROR_INVALID_FUNCTION);
      return nullptr;
    }
    return hwnd;
  });
}

// Checks the window under the lock, asks the hooks without it, then checks again and marks the
// window before the tree is torn down. The lock is free whenever foreign code runs, since that
// code may call back into this file.
BOOL WINAPI DestroyWindow(HWND hWnd) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
      if (!window) return FALSE;
      // A window can be destroyed only by the thread that created it; other threads get
      // ERROR_ACCESS_DENIED and the hooks are not asked.
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      // A nested call, for example from a WM_DESTROY handler, succeeds at once instead of starting
      // a second teardown.
      if (window->destroying) return TRUE;
    }
    // The thread's hooks hear of it first and may keep the window.
    if (zelwin::hooks::CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0) != 0) return FALSE;
    {
      // The window is looked up afresh because the pointer from the first block may dangle: a hook
      // can have destroyed the window or begun to.
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
      if (!window) return FALSE;  // destroyed by a hook
      if (window->destroying) return TRUE;
      // Set under the lock and before DestroyTree runs, so that a further call for this window
      // stops at the checks above.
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

// Filters by style what GWLP_HWNDPARENT and GW_OWNER read unfiltered: an overlapped window with an
// owner yields null here, while GW_OWNER still names that owner.
HWND WINAPI GetParent(HWND hWnd) {
  return NoThrow<HWND>(nullptr, [&]() -> HWND {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
    if (!window) return nullptr;
    // The parent of a child; the owner of a popup; nothing for an overlapped window.
    return (window->style & (WS_CHILD | WS_POPUP)) ? window->parent : nullptr;
  });
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    Desktop& desktop = TheDesktop();
    std::lock_guard<std::mutex> lock(desktop.guard);
    const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
    if (!window) return 0;
    // The window list belongs to this process, so the answer is the current process id. The
    // caller's variable stays untouched when the window is not found.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return window->threadId;
  });
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Desktop& desktop = TheDesktop();
    {
      std::lock_guard<std::mutex> lock(desktop.guard);
      Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
      if (!window) return FALSE;
      // Another thread's window takes the text directly, as its
      // DefWindowProcW would (see SendToWindow).
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        window->text = zelwin::detail::ViewOrEmpty(lpString);
        return TRUE;
      }
    }
    // The lock has been released by now, which matters because DefWindowProcW takes it again to
    // store the text. Going through the message lets a replaced window procedure see or change the
    // text first.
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
      const Window* window = WindowOrInvalidHandleLocked(desktop, hWnd);
      if (!window) {
        // The buffer is terminated on failure too, so a caller that ignores the result reads an
        // empty string and not old contents.
        lpString[0] = L'\0';
        return 0;
      }
      if (window->threadId != CurrentThreadIdLocked(desktop)) {
        // nMaxCount includes the terminator: for the text "Hello" and a count of 4, three
        // characters are copied, the fourth place takes the terminator and 3 is returned.
        const int length = std::min<int>(static_cast<int>(window->text.size()), nMaxCount - 1);
        std::copy_n(window->text.data(), length, lpString);
        lpString[length] = L'\0';
        return length;
      }
    }
    // Emptied beforehand because the window procedure may answer WM_GETTEXT without writing to the
    // buffer.
    lpString[0] = L'\0';
    return static_cast<int>(
        SendToWindow(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
  });
}

// The end of the message path: SetWindowTextW, GetWindowTextW and GetWindowTextLengthW reach the
// stored text of the calling thread's windows here, once the window procedure passes the message
// on. Each case takes the lock itself, so callers must not hold it.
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
        // A size of 0 has to be refused first: wParam is unsigned, so subtracting 1 below would
        // wrap to a huge limit and leave no room for the terminator.
        if (!buffer || wParam == 0) return 0;
        Desktop& desktop = TheDesktop();
        std::lock_guard<std::mutex> lock(desktop.guard);
        const Window* window = FindWindowLocked(desktop, hWnd);
        // An unknown window gives an empty view, so the buffer still gets its terminator and the
        // result is 0. The view points into the window's own text, so the lock must be held until
        // the copy is done.
        const std::wstring_view text = window ? std::wstring_view(window->text) : std::wstring_view();
        const std::size_t length = std::min<std::size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), length, buffer);
        buffer[length] = L'\0';
        return static_cast<LRESULT>(length);
      }
      // The length leaves out the terminator, so a buffer for the whole text needs one more
      // character.
      case WM_GETTEXTLENGTH: {
        Desktop& desktop = TheDesktop();
        std::lock_guard<std::mutex> lock(desktop.guard);
        const Window* window = FindWindowLocked(desktop, hWnd);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
      }
      // Destroying is the default answer; a window procedure that handles WM_CLOSE itself can keep
      // the window open.
      case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
      // The low four bits of the command are masked off before the comparison: 0xF062 becomes
      // 0xF060, which is SC_CLOSE. WM_CLOSE is sent instead of destroying directly, so the window
      // procedure can still decline.
      case WM_SYSCOMMAND:
        // NOTE: of the system commands only the close box has an effect here.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendToWindow(hWnd, WM_CLOSE, 0, 0);
        return 0;
      // WM_CREATE ends here as well when a procedure passes it on; 0 differs from the -1 veto, so
      // CreateWindowExW carries on.
      default:
        return 0;
    }
  });
}

// The result is cut to 32 bits, so on a 64-bit build pointer values such as the window procedure
// or the parent need GetWindowLongPtrW.
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  return NoThrow<LONG>(0, [&] { return static_cast<LONG>(GetLong(hWnd, nIndex, sizeof(LONG))); });
}

// The new value is sign-extended to pointer size for the named indexes, while at an offset into
// the extra bytes exactly four bytes are replaced.
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return NoThrow<LONG>(0, [&] { return static_cast<LONG>(SetLong(hWnd, nIndex, sizeof(LONG), dwNewLong)); });
}

// At an offset this needs room for a whole pointer: with 8 extra bytes on a 64-bit build, offset 4
// works for GetWindowLongW but is an invalid index here.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return NoThrow<LONG_PTR>(0, [&] { return GetLong(hWnd, nIndex, sizeof(LONG_PTR)); });
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return NoThrow<LONG_PTR>(0, [&] { return SetLong(hWnd, nIndex, sizeof(LONG_PTR), dwNewLong); });
}

// Lets a replacement procedure hand a message to the one it displaced, as returned by
// SetWindowLongPtrW for GWLP_WNDPROC. It runs directly on the calling thread and without the lock,
// which the called procedure may need.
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
    // If no class carries the window's atom, the name is empty and the caller gets a terminated
    // empty string with a length of 0.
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
    // Takes any pair of iterators, so one search serves both directions: forward finds the window
    // created earliest, reverse the one created latest. No match gives null without setting an
    // error.
    const auto firstWhere = [&](auto begin, auto end, auto&& wanted) -> HWND {
      const auto found = std::find_if(begin, end, [&](const auto& entry) { return wanted(entry.second); });
      return found == end ? nullptr : Handle(found->first);
    };
    const auto sibling = [&](const Window& other) { return AreSiblingsLocked(*window, other); };
    // The window was found above under the same lock, so this is not the end iterator and may be
    // stepped from.
    const auto self = desktop.windows.find(Key(hWnd));
    switch (uCmd) {
      case GW_CHILD:
        return firstWhere(desktop.windows.begin(), desktop.windows.end(),
                          [&](const Window& other) { return (other.style & WS_CHILD) && other.parent == hWnd; });
      case GW_OWNER:
        // Owner and parent share one field, and the child style decides which it is; a child
        // therefore has no owner to report.
        return (window->style & WS_CHILD) ? nullptr : window->parent;
      case GW_HWNDFIRST:
        // The search covers the window itself, so a window without other siblings is its own first
        // and last.
        return firstWhere(desktop.windows.begin(), desktop.windows.end(), sibling);
      case GW_HWNDLAST:
        return firstWhere(desktop.windows.rbegin(), desktop.windows.rend(), sibling);
      case GW_HWNDNEXT:
        return firstWhere(std::next(self), desktop.windows.end(), sibling);
      case GW_HWNDPREV:
        // A reverse iterator made from a position refers to the element before it, so the search
        // starts at the previous window and skips this one. With windows 2, 4 and 6, starting from
        // 4 looks at 2 first.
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
      // The stored length is used for another thread's window; for the caller's own window the
      // procedure is asked below and may report a different length.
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
    // Reports this window's own id and does not search its parents; an id of 0 and a failed lookup
    // give the same result.
    return window ? window->helpId : 0;
  });
}

}  // extern "C"
