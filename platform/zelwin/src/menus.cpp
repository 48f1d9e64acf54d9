// Menus: only the system menu of a window with WS_SYSMENU, whose item
// states a dialog changes (a grayed close box) and the user's side reads.
// NOTE: nothing draws a menu, and no other menu exists in the stand-in.

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "guard.h"

namespace {

using zelwin::detail::NoThrow;

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;

struct MenuItem {
  UINT command;
  UINT state;
};

struct Menu {
  HWND window;
  std::vector<MenuItem> items;
};

struct Menus {
  std::mutex guard;
  std::map<ULONG_PTR, Menu> menus;
  ULONG_PTR nextHandle = 0x20010;
};

Menus& TheMenus() {
  static Menus& menus = *new Menus;  // outlives every module's static destructors
  return menus;
}

// The items that Windows puts into the system menu of a window of this style.
std::vector<MenuItem> StandardItems(DWORD style) {
  std::vector<MenuItem> items;
  const bool sizable = (style & WS_THICKFRAME) != 0;
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) items.push_back({SC_RESTORE, MF_GRAYED});
  items.push_back({SC_MOVE, MF_ENABLED});
  if (sizable) items.push_back({SC_SIZE, MF_ENABLED});
  if (style & WS_MINIMIZEBOX) items.push_back({SC_MINIMIZE, MF_ENABLED});
  if (style & WS_MAXIMIZEBOX) items.push_back({SC_MAXIMIZE, MF_ENABLED});
  items.push_back({SC_CLOSE, MF_ENABLED});
  return items;
}

Menu* FindMenuLocked(Menus& menus, HMENU menu) {
  const auto it = menus.menus.find(reinterpret_cast<ULONG_PTR>(menu));
  return it == menus.menus.end() ? nullptr : &it->second;
}

MenuItem* FindItem(Menu& menu, UINT id, UINT flags) {
  if (flags & MF_BYPOSITION) return id < menu.items.size() ? &menu.items[id] : nullptr;
  const auto it =
      std::find_if(menu.items.begin(), menu.items.end(), [&](const MenuItem& i) { return i.command == id; });
  return it == menu.items.end() ? nullptr : &*it;
}

}  // namespace

extern "C" {

// The menu lives as long as its window; menus of destroyed windows are
// dropped here, since nothing else asks for them.
HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  return NoThrow<HMENU>(nullptr, [&]() -> HMENU {
    if (!IsWindow(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    const auto style = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE));
    Menus& menus = TheMenus();
    std::lock_guard<std::mutex> lock(menus.guard);
    std::erase_if(menus.menus, [](const auto& entry) { return !IsWindow(entry.second.window); });
    auto it = std::find_if(menus.menus.begin(), menus.menus.end(),
                           [&](const auto& entry) { return entry.second.window == hWnd; });
    if (bRevert) {
      if (it != menus.menus.end()) it->second.items = StandardItems(style);
      return nullptr;
    }
    if (!(style & WS_SYSMENU)) return nullptr;
    if (it == menus.menus.end()) {
      it = menus.menus.emplace(menus.nextHandle, Menu{hWnd, StandardItems(style)}).first;
      menus.nextHandle += 2;
    }
    return reinterpret_cast<HMENU>(it->first);
  });
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  return NoThrow<BOOL>(-1, [&]() -> BOOL {
    Menus& menus = TheMenus();
    std::lock_guard<std::mutex> lock(menus.guard);
    Menu* menu = FindMenuLocked(menus, hMenu);
    MenuItem* item = menu ? FindItem(*menu, uIDEnableItem, uEnable) : nullptr;
    if (!item) return -1;
    const UINT previous = item->state & kStateBits;
    item->state = (item->state & ~kStateBits) | (uEnable & kStateBits);
    return static_cast<BOOL>(previous);
  });
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  return NoThrow<UINT>(static_cast<UINT>(-1), [&]() -> UINT {
    Menus& menus = TheMenus();
    std::lock_guard<std::mutex> lock(menus.guard);
    Menu* menu = FindMenuLocked(menus, hMenu);
    const MenuItem* item = menu ? FindItem(*menu, uId, uFlags) : nullptr;
    return item ? item->state : static_cast<UINT>(-1);
  });
}

BOOL WINAPI IsMenu(HMENU hMenu) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Menus& menus = TheMenus();
    std::lock_guard<std::mutex> lock(menus.guard);
    return FindMenuLocked(menus, hMenu) ? TRUE : FALSE;
  });
}

}  // extern "C"
