// Geometry in the window manager (window_state.h): window and client
// rectangles, moving and sizing, and client and screen coordinates.

#include "guard.h"
#include "window_state.h"

using namespace zelwin::windows;
using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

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

extern "C" {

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

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return OffsetByClientOrigin(hWnd, lpPoint, -1); }

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return OffsetByClientOrigin(hWnd, lpPoint, 1); }

}  // extern "C"
