// Threads and apartments for the conformance cases, through the SDK only:
// a function run on a new thread, a wait that keeps the waiting thread's
// apartment answering calls, and a single-threaded apartment on a thread of
// its own that pumps messages until it is stopped.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <functional>
#include <memory>

namespace apartment_support {

// Long enough for any wait that must succeed; a wait that runs out fails the
// case instead of hanging it.
constexpr DWORD kPatience = 10000;

inline DWORD WINAPI RunFunction(LPVOID parameter) {
  const std::unique_ptr<std::function<DWORD()>> body(static_cast<std::function<DWORD()>*>(parameter));
  return (*body)();
}

// Starts body on a new thread (suspended with CREATE_SUSPENDED); null when
// the thread could not be created.
inline HANDLE StartThread(std::function<DWORD()> body, DWORD flags = 0, DWORD* threadId = nullptr) {
  auto* parameter = new std::function<DWORD()>(std::move(body));
  HANDLE thread = CreateThread(nullptr, 0, RunFunction, parameter, flags, threadId);
  if (!thread) delete parameter;
  return thread;
}

// Takes and dispatches every message waiting on the calling thread's queue.
inline void DispatchWaiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Waits for the handle while dispatching the calling thread's messages, as a
// single-threaded apartment must while the thread it waits for calls into it.
inline DWORD WaitDispatching(HANDLE handle, DWORD milliseconds = kPatience) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
    if (woke != WAIT_OBJECT_0 + 1) return woke;
    DispatchWaiting();
  }
}

// Runs body on a new thread in a single-threaded apartment of its own, and
// waits for its end while dispatching; answers body's result, or E_FAIL when
// the thread did not end in time.
inline HRESULT RunInNewApartment(std::function<HRESULT()> body) {
  HANDLE thread = StartThread([&body]() -> DWORD {
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(entered)) return static_cast<DWORD>(entered);
    const HRESULT result = body();
    CoUninitialize();
    return static_cast<DWORD>(result);
  });
  if (!thread) return E_FAIL;
  DWORD exitCode = static_cast<DWORD>(E_FAIL);
  if (WaitDispatching(thread) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &exitCode)) exitCode = E_FAIL;
  CloseHandle(thread);
  return static_cast<HRESULT>(exitCode);
}

// A single-threaded apartment on a thread of its own, pumping messages
// (GetMessageW, DispatchMessageW) until it is stopped: the home of objects
// that other apartments call.
class PumpingApartment {
 public:
  PumpingApartment() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = StartThread([this] { return Pump(); }, 0, &threadId_);
    if (thread_) WaitForSingleObject(ready_, kPatience);
  }
  ~PumpingApartment() {
    Stop();
    CloseHandle(ready_);
  }
  PumpingApartment(const PumpingApartment&) = delete;
  PumpingApartment& operator=(const PumpingApartment&) = delete;

  DWORD threadId() const { return threadId_; }
  bool started() const { return thread_ && WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0; }

  // Runs work on the apartment's thread and waits for it, dispatching the
  // calling thread's messages meanwhile. False when it did not run in time.
  bool Run(std::function<void()> work) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::function<void()> job = [&] {
      work();
      SetEvent(done);
    };
    const bool posted = PostThreadMessageW(threadId_, kRun, 0, reinterpret_cast<LPARAM>(&job));
    const bool ran = posted && WaitDispatching(done) == WAIT_OBJECT_0;
    CloseHandle(done);
    return ran;
  }

  // Ends the apartment and its thread (CoUninitialize, then the thread's
  // end), dispatching the calling thread's messages meanwhile.
  void Stop() {
    if (!thread_) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitDispatching(thread_);
    CloseHandle(thread_);
    thread_ = nullptr;
  }

 private:
  static constexpr UINT kRun = WM_APP + 0x3A;  // lParam: the std::function<void()> to run

  DWORD Pump() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts to it
    SetEvent(ready_);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (!message.hwnd && message.message == kRun) {
        (*reinterpret_cast<std::function<void()>*>(message.lParam))();
      } else {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    CoUninitialize();
    return 0;
  }

  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
};

}  // namespace apartment_support
