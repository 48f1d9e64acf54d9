// The kernel objects of the process (events and threads behind handles) and
// the waits on them. One lock and one condition variable serve every object
// and every queue's input state: whatever changes wakes all waiters, and
// each rechecks its own objects. There are few threads here, and a waiter
// can never miss a change that way.

#include <pthread.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "apartment_internal.h"
#include "guard.h"
#include "threads.h"

namespace {

using zelwin::detail::NoThrow;

// Handles are multiples of 4, as Windows hands them out, never reused, and
// far from null and INVALID_HANDLE_VALUE.
constexpr ULONG_PTR kFirstHandle = 0x1000;
constexpr ULONG_PTR kHandleStep = 4;
constexpr DWORD kFailedResume = static_cast<DWORD>(-1);

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Both require the kernel lock.
  virtual bool Signalled() const = 0;
  // A wait that this object satisfied takes its due: an auto-reset event
  // resets, so that one waiter is released per SetEvent.
  virtual void Satisfy() {}
};

class EventObject final : public KernelObject {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  bool Signalled() const override { return signalled_; }
  void Satisfy() override {
    if (!manualReset_) signalled_ = false;
  }
  void Set(bool signalled) { signalled_ = signalled; }

 private:
  const bool manualReset_;
  bool signalled_;
};

class ThreadObject final : public KernelObject {
 public:
  ThreadObject(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD suspendCount)
      : id(id), start(start), parameter(parameter), suspendCount(suspendCount) {}

  bool Signalled() const override { return finished; }

  const DWORD id;
  const LPTHREAD_START_ROUTINE start;
  const LPVOID parameter;
  DWORD suspendCount;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

struct Kernel {
  std::mutex guard;
  std::condition_variable changed;
  std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> handles;
  ULONG_PTR nextHandle = kFirstHandle;
  std::unordered_set<DWORD> threadsWithNewInput;
};

Kernel& TheKernel() {
  static Kernel& kernel = *new Kernel;  // outlives every module's static destructors
  return kernel;
}

ULONG_PTR Key(HANDLE handle) { return reinterpret_cast<ULONG_PTR>(handle); }

HANDLE AddHandleLocked(Kernel& kernel, std::shared_ptr<KernelObject> object) {
  const ULONG_PTR key = kernel.nextHandle;
  kernel.nextHandle += kHandleStep;
  kernel.handles.emplace(key, std::move(object));
  return reinterpret_cast<HANDLE>(key);
}

// The object of the given type behind a handle; null, with ERROR_INVALID_HANDLE
// as the last error, when the handle names none of that type.
template <typename Object>
std::shared_ptr<Object> FindLocked(Kernel& kernel, HANDLE handle) {
  const auto it = kernel.handles.find(Key(handle));
  std::shared_ptr<Object> object = it == kernel.handles.end() ? nullptr : std::dynamic_pointer_cast<Object>(it->second);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// What a wait is for besides its objects: new input on the calling thread's
// queue (MsgWaitForMultipleObjects).
struct InputWanted {
  DWORD threadId;
};

// The result of the wait when it is satisfied now; nothing while it must go
// on waiting. Requires the kernel lock.
std::optional<DWORD> SatisfiedLocked(Kernel& kernel, const std::vector<std::shared_ptr<KernelObject>>& objects,
                                     bool waitAll, std::optional<InputWanted> input) {
  const bool newInput = input && kernel.threadsWithNewInput.contains(input->threadId);
  if (waitAll && !objects.empty()) {
    // With a wake mask, wait-all also waits for the input (as documented).
    const bool all = std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->Signalled(); });
    if (all && (!input || newInput)) {
      for (const auto& object : objects) object->Satisfy();
      return WAIT_OBJECT_0;
    }
  } else {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]->Signalled()) continue;
      objects[i]->Satisfy();
      return static_cast<DWORD>(WAIT_OBJECT_0 + i);
    }
  }
  if (newInput && !(waitAll && !objects.empty())) return static_cast<DWORD>(WAIT_OBJECT_0 + objects.size());
  return std::nullopt;
}

DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, std::optional<InputWanted> input) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Kernel& kernel = TheKernel();
  std::unique_lock<std::mutex> lock(kernel.guard);
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<KernelObject> object = FindLocked<KernelObject>(kernel, handles[i]);
    if (!object) return WAIT_FAILED;
    objects.push_back(std::move(object));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (const std::optional<DWORD> result = SatisfiedLocked(kernel, objects, waitAll, input)) return *result;
    if (milliseconds == INFINITE) {
      kernel.changed.wait(lock);
    } else if (kernel.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      return SatisfiedLocked(kernel, objects, waitAll, input).value_or(WAIT_TIMEOUT);
    }
  }
}

void* RunThread(void* argument) {
  const std::unique_ptr<std::shared_ptr<ThreadObject>> owned(static_cast<std::shared_ptr<ThreadObject>*>(argument));
  const std::shared_ptr<ThreadObject> thread = *owned;
  zelwin::detail::AdoptThreadId(thread->id);
  Kernel& kernel = TheKernel();
  {
    std::unique_lock<std::mutex> lock(kernel.guard);
    kernel.changed.wait(lock, [&] { return thread->suspendCount == 0; });
  }
  const DWORD exitCode = thread->start(thread->parameter);
  // The thread's apartment and queue end before its handle is signalled, as
  // Windows detaches a thread before it counts as ended: whoever waited for
  // it finds both gone.
  zelwin::detail::EndThreadApartment();
  zelwin::detail::ForgetCurrentThreadQueue();
  {
    std::lock_guard<std::mutex> lock(kernel.guard);
    thread->exitCode = exitCode;
    thread->finished = true;
  }
  kernel.changed.notify_all();
  return nullptr;
}

// Threads get at least the system's default stack: the C library and the
// sanitizers need more than Windows programs ask for.
bool StartThread(const std::shared_ptr<ThreadObject>& thread, SIZE_T stackSize) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  size_t defaultSize = 0;
  pthread_attr_getstacksize(&attributes, &defaultSize);
  if (stackSize > defaultSize) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto argument = std::make_unique<std::shared_ptr<ThreadObject>>(thread);
  pthread_t started;
  const bool created = pthread_create(&started, &attributes, RunThread, argument.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (created) argument.release();  // the thread owns it now
  return created;
}

}  // namespace

namespace zelwin::detail {

void NoteMessagePosted(DWORD threadId) {
  Kernel& kernel = TheKernel();
  {
    std::lock_guard<std::mutex> lock(kernel.guard);
    kernel.threadsWithNewInput.insert(threadId);
  }
  kernel.changed.notify_all();
}

void NoteQueueRead(DWORD threadId) {
  Kernel& kernel = TheKernel();
  std::lock_guard<std::mutex> lock(kernel.guard);
  kernel.threadsWithNewInput.erase(threadId);
}

}  // namespace zelwin::detail

extern "C" {

BOOL WINAPI CloseHandle(HANDLE hObject) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Kernel& kernel = TheKernel();
    std::lock_guard<std::mutex> lock(kernel.guard);
    if (kernel.handles.erase(Key(hObject)) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return TRUE;
  });
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) {
  UNREFERENCED_PARAMETER(lpEventAttributes);
  return NoThrow<HANDLE>(nullptr, [&]() -> HANDLE {
    if (lpName) {
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return nullptr;
    }
    auto event = std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    Kernel& kernel = TheKernel();
    std::lock_guard<std::mutex> lock(kernel.guard);
    return AddHandleLocked(kernel, std::move(event));
  });
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Kernel& kernel = TheKernel();
    {
      std::lock_guard<std::mutex> lock(kernel.guard);
      const std::shared_ptr<EventObject> event = FindLocked<EventObject>(kernel, hEvent);
      if (!event) return FALSE;
      event->Set(true);
    }
    kernel.changed.notify_all();
    return TRUE;
  });
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    Kernel& kernel = TheKernel();
    std::lock_guard<std::mutex> lock(kernel.guard);
    const std::shared_ptr<EventObject> event = FindLocked<EventObject>(kernel, hEvent);
    if (!event) return FALSE;
    event->Set(false);
    return TRUE;
  });
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return NoThrow<DWORD>(WAIT_FAILED, [&] { return Wait(1, &hHandle, false, dwMilliseconds, std::nullopt); });
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return NoThrow<DWORD>(WAIT_FAILED,
                        [&] { return Wait(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds, std::nullopt); });
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask) {
  return NoThrow<DWORD>(WAIT_FAILED, [&] {
    // Asked before the kernel lock: the window manager's lock comes first.
    const DWORD threadId = GetCurrentThreadId();
    std::optional<InputWanted> input;
    if (dwWakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) input = InputWanted{threadId};
    return Wait(nCount, pHandles, fWaitAll != FALSE, dwMilliseconds, input);
  });
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
  }
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId) {
  UNREFERENCED_PARAMETER(lpThreadAttributes);
  return NoThrow<HANDLE>(nullptr, [&]() -> HANDLE {
    if (!lpStartAddress) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const DWORD suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    auto thread =
        std::make_shared<ThreadObject>(zelwin::detail::ReserveThreadId(), lpStartAddress, lpParameter, suspendCount);
    HANDLE handle;
    {
      Kernel& kernel = TheKernel();
      std::lock_guard<std::mutex> lock(kernel.guard);
      handle = AddHandleLocked(kernel, thread);
    }
    if (!StartThread(thread, dwStackSize)) {
      CloseHandle(handle);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (lpThreadId) *lpThreadId = thread->id;
    return handle;
  });
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  return NoThrow<DWORD>(kFailedResume, [&]() -> DWORD {
    Kernel& kernel = TheKernel();
    DWORD previous;
    {
      std::lock_guard<std::mutex> lock(kernel.guard);
      const std::shared_ptr<ThreadObject> thread = FindLocked<ThreadObject>(kernel, hThread);
      if (!thread) return kFailedResume;
      previous = thread->suspendCount;
      if (thread->suspendCount > 0) --thread->suspendCount;
    }
    if (previous == 1) kernel.changed.notify_all();
    return previous;
  });
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpExitCode) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Kernel& kernel = TheKernel();
    std::lock_guard<std::mutex> lock(kernel.guard);
    const std::shared_ptr<ThreadObject> thread = FindLocked<ThreadObject>(kernel, hThread);
    if (!thread) return FALSE;
    *lpExitCode = thread->exitCode;
    return TRUE;
  });
}

DWORD WINAPI GetThreadId(HANDLE Thread) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    Kernel& kernel = TheKernel();
    std::lock_guard<std::mutex> lock(kernel.guard);
    const std::shared_ptr<ThreadObject> thread = FindLocked<ThreadObject>(kernel, Thread);
    return thread ? thread->id : 0;
  });
}

}  // extern "C"
