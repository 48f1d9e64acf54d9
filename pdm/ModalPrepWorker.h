// One dialog expression evaluated on a thread of its own. The PDM client's
// dialog may not run on the user-interface thread while that thread is
// blocked, and the callback is bound to its apartment, so the worker calls
// through its own proxy, unmarshalled from a stream in its own
// single-threaded apartment, while the user-interface thread keeps
// dispatching its messages. The request and the result belong to this one
// call: a second dialog expression started while this one waits has its own,
// and a worker that outlives a failed wait writes only into its own.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include <memory>
#include <optional>

#include "pdm/QRTCallback.h"

class ModalPrepWorker {
 public:
  ModalPrepWorker() = default;
  // Closes the thread handle; a worker still running finishes on its own.
  ~ModalPrepWorker();
  ModalPrepWorker(const ModalPrepWorker&) = delete;
  ModalPrepWorker& operator=(const ModalPrepWorker&) = delete;

  // Marshals the callback for the worker and starts it. A failing HRESULT
  // when no thread could be created; then nothing runs.
  HRESULT Start(IQRTCallback* callback, const CString& request);
  // Waits for the worker while dispatching this thread's messages. The
  // worker's HRESULT, E_FAIL when the wait failed or the exit code could not
  // be read; on success the answer is in result.
  HRESULT WaitWithMessages(CString& result);

  // Where the worker's thread comes from: CreateThread, unless a test has a
  // thread that cannot be created. Null returns to CreateThread.
  using ThreadCreator = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
  static void SetThreadCreatorForTesting(ThreadCreator creator);

  struct Call;

 private:
  // Dispatches what is queued; true as soon as the worker is seen ended
  // after a dispatched message. A quit request is kept, not dispatched.
  bool DispatchQueuedUntilEnded();
  // The worker's HRESULT, its exit code; E_FAIL when that cannot be read.
  HRESULT ExitStatus() const;

  std::shared_ptr<Call> m_call;
  HANDLE m_thread = nullptr;
  // The exit code of a WM_QUIT taken while waiting.
  std::optional<int> m_quitCode;
};
