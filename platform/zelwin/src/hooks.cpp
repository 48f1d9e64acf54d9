// Window hooks of a thread: the computer-based-training hooks, which hear of
// a window's activation and destruction before they happen. Each thread has
// its chain, the newest hook first; a hook passes the event on with
// CallNextHookEx. A hook removed while the chain runs keeps its place until
// the chain is done, so that its own CallNextHookEx still finds the next.

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "guard.h"
#include "hooks.h"

namespace {

struct Hook {
  DWORD threadId;
  HOOKPROC procedure;
  bool removed = false;
};

struct ThreadChain {
  std::vector<std::shared_ptr<Hook>> hooks;  // newest first
  int running = 0;                           // chains of this thread being called
};

struct Hooks {
  std::mutex guard;
  std::map<DWORD, ThreadChain> chains;
};

Hooks& TheHooks() {
  static Hooks& hooks = *new Hooks;  // outlives every module's static destructors
  return hooks;
}

// Forgets the removed hooks of a chain that nobody runs. Requires the lock.
void PurgeLocked(ThreadChain& chain) {
  if (chain.running > 0) return;
  std::erase_if(chain.hooks, [](const std::shared_ptr<Hook>& hook) { return hook->removed; });
}

// The first live hook after `after` (or from the start without it) in the
// current thread's chain.
std::shared_ptr<Hook> NextHook(const Hook* after) {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.guard);
  const auto chain = hooks.chains.find(GetCurrentThreadId());
  if (chain == hooks.chains.end()) return nullptr;
  auto it = chain->second.hooks.begin();
  if (after) {
    it = std::find_if(chain->second.hooks.begin(), chain->second.hooks.end(),
                      [&](const std::shared_ptr<Hook>& hook) { return hook.get() == after; });
    if (it == chain->second.hooks.end()) return nullptr;
    ++it;
  }
  const auto next =
      std::find_if(it, chain->second.hooks.end(), [](const std::shared_ptr<Hook>& hook) { return !hook->removed; });
  return next == chain->second.hooks.end() ? nullptr : *next;
}

void Running(int step) {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> lock(hooks.guard);
  ThreadChain& chain = hooks.chains[GetCurrentThreadId()];
  chain.running += step;
  PurgeLocked(chain);
}

}  // namespace

namespace zelwin::detail {

void CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Hook> first = NextHook(nullptr);
  if (!first) return;
  Running(1);
  first->procedure(code, wParam, lParam);
  Running(-1);
}

}  // namespace zelwin::detail

extern "C" {

HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
  UNREFERENCED_PARAMETER(hmod);
  return zelwin::detail::NoThrow<HHOOK>(nullptr, [&]() -> HHOOK {
    if (idHook != WH_CBT) {
      SetLastError(ERROR_INVALID_HOOK_FILTER);
      return nullptr;
    }
    if (!lpfn || dwThreadId == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto hook = std::make_shared<Hook>(Hook{dwThreadId, lpfn});
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.guard);
    ThreadChain& chain = hooks.chains[dwThreadId];
    chain.hooks.insert(chain.hooks.begin(), hook);
    return reinterpret_cast<HHOOK>(hook.get());
  });
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  return zelwin::detail::NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.guard);
    for (auto& [threadId, chain] : hooks.chains) {
      for (const std::shared_ptr<Hook>& hook : chain.hooks) {
        if (reinterpret_cast<HHOOK>(hook.get()) != hhk || hook->removed) continue;
        hook->removed = true;
        PurgeLocked(chain);
        return TRUE;
      }
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  });
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  return zelwin::detail::NoThrow<LRESULT>(0, [&]() -> LRESULT {
    const std::shared_ptr<Hook> next = NextHook(reinterpret_cast<const Hook*>(hhk));
    return next ? next->procedure(nCode, wParam, lParam) : 0;
  });
}

}  // extern "C"
