// Thread-local window hooks: SetWindowsHookExW, UnhookWindowsHookEx and
// CallNextHookEx for the computer-based-training hook of a thread. A chain
// is walked newest hook first; CallNextHookEx, called from a hook, passes
// the event on to the next one that is still installed, so that a hook may
// remove itself (or another) while it runs.

#include "hooks.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "guard.h"

using zelwin::detail::NoThrow;

namespace zelwin::hooks {
namespace {

// NOTE: Windows' error codes for the hooks that the stand-in does not offer.
constexpr DWORD kErrorInvalidHookHandle = 1404;
constexpr DWORD kErrorInvalidHookFilter = 1426;
constexpr DWORD kErrorHookNeedsModule = 1428;

struct Hook {
  ULONG_PTR handle;
  DWORD threadId;
  HOOKPROC procedure;
};

struct Hooks {
  std::mutex guard;
  std::vector<Hook> installed;  // oldest first
  ULONG_PTR nextHandle = 0x10001;
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // never destroyed: hooks may run during unload
  return *hooks;
}

// One walk of a thread's chain, for CallNextHookEx to continue. Walks nest
// when a hook activates or destroys a window itself.
struct Walk {
  std::vector<Hook> chain;  // newest first, as the walk began
  std::size_t next = 0;
  Walk* outer = nullptr;
};

// A plain pointer: a thread_local with a destructor would pin the library.
thread_local Walk* currentWalk = nullptr;

bool IsInstalled(ULONG_PTR handle) {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.guard);
  return std::any_of(hooks.installed.begin(), hooks.installed.end(),
                     [&](const Hook& hook) { return hook.handle == handle; });
}

// The next hook of the walk that is still installed, called; 0 at the end.
LRESULT CallNext(Walk& walk, int code, WPARAM wParam, LPARAM lParam) {
  while (walk.next < walk.chain.size()) {
    const Hook hook = walk.chain[walk.next++];
    if (IsInstalled(hook.handle)) return hook.procedure(code, wParam, lParam);
  }
  return 0;
}

}  // namespace

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
  Walk walk;
  {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.guard);
    const DWORD thread = GetCurrentThreadId();
    for (auto hook = hooks.installed.rbegin(); hook != hooks.installed.rend(); ++hook) {
      if (hook->threadId == thread) walk.chain.push_back(*hook);
    }
  }
  if (walk.chain.empty()) return 0;
  struct Current {
    explicit Current(Walk& walk) : walk_(walk) {
      walk_.outer = currentWalk;
      currentWalk = &walk_;
    }
    ~Current() { currentWalk = walk_.outer; }
    Walk& walk_;
  } current(walk);
  return CallNext(walk, code, wParam, lParam);
}

void ResetHooksForTesting() {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.guard);
  hooks.installed.clear();
}

}  // namespace zelwin::hooks

using namespace zelwin::hooks;

extern "C" {

// NOTE: only WH_CBT for a thread of the process (no module, as a thread
// hook needs none); a system-wide hook fails with ERROR_HOOK_NEEDS_HMOD and
// any other kind with ERROR_INVALID_HOOK_FILTER.
HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  return NoThrow<HHOOK>(nullptr, [&]() -> HHOOK {
    if (idHook != WH_CBT) {
      SetLastError(kErrorInvalidHookFilter);
      return nullptr;
    }
    if (dwThreadId == 0) {
      SetLastError(kErrorHookNeedsModule);
      return nullptr;
    }
    if (lpfn == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.guard);
    const ULONG_PTR handle = hooks.nextHandle;
    hooks.nextHandle += 2;
    hooks.installed.push_back(Hook{handle, dwThreadId, lpfn});
    return reinterpret_cast<HHOOK>(handle);
  });
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.guard);
    const auto handle = reinterpret_cast<ULONG_PTR>(hhk);
    const auto found = std::find_if(hooks.installed.begin(), hooks.installed.end(),
                                    [&](const Hook& hook) { return hook.handle == handle; });
    if (found == hooks.installed.end()) {
      SetLastError(kErrorInvalidHookHandle);
      return FALSE;
    }
    hooks.installed.erase(found);
    return TRUE;
  });
}

// The handle is not needed, as on Windows: the walk that the calling hook
// belongs to is the thread's current one.
LRESULT WINAPI CallNextHookEx(HHOOK, int nCode, WPARAM wParam, LPARAM lParam) {
  return NoThrow<LRESULT>(0, [&]() -> LRESULT {
    if (currentWalk == nullptr) return 0;
    return CallNext(*currentWalk, nCode, wParam, lParam);
  });
}

}  // extern "C"
