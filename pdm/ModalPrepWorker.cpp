#include "pdm/ModalPrepWorker.h"

#include <atlbase.h>

#include <optional>
#include <utility>

#include "core/base/ComEntry.h"
#include "zel/result.h"

// What the user-interface thread hands the worker and the worker hands back.
// Shared by both, so that it lives as long as the longer of the two needs it.
struct ModalPrepWorker::Call {
  CComBSTR request;
  CComBSTR result;
  // The marshalled callback, until the worker takes it. A worker whose
  // apartment cannot start leaves it; once the worker has ended, the thread
  // that marshalled it gives it back.
  IStream* stream = nullptr;
  // A failure before the worker started, with which it ends without calling.
  HRESULT preparation = S_OK;
};

namespace {

// Every kind of input, posted, sent, timer, paint and hot-key message wakes
// the wait, so that the designer's windows and incoming COM calls are served.
constexpr DWORD kWakeOnAnyMessage =
    QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;

ModalPrepWorker::ThreadCreator g_threadCreatorForTesting = nullptr;

// Gives up a marshalled reference that no worker will take: unmarshalled
// in the apartment that marshalled it, it is the callback itself.
void ReleaseMarshalledCallback(IStream*& stream) {
  if (stream == nullptr) return;
  CComPtr<IQRTCallback> unused;
  IGNORE_RESULT(CoGetInterfaceAndReleaseStream(std::exchange(stream, nullptr), __uuidof(IQRTCallback),
                                               reinterpret_cast<void**>(&unused)));
}

HRESULT PrepInOwnApartment(ModalPrepWorker::Call& call) {
  if (FAILED(call.preparation)) return call.preparation;
  // Without an apartment of its own the worker cannot unmarshal the
  // callback, nor give the marshalled reference back.
  const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(initialized)) return initialized;
  IStream* stream = std::exchange(call.stream, nullptr);
  HRESULT hr = S_OK;
  {
    CComPtr<IQRTCallback> proxy;
    hr = CoGetInterfaceAndReleaseStream(stream, __uuidof(IQRTCallback), reinterpret_cast<void**>(&proxy));
    if (SUCCEEDED(hr)) hr = proxy->Prep(call.request, &call.result);
  }
  CoUninitialize();
  return hr;
}

DWORD WINAPI PrepWorkerThreadProc(LPVOID parameter) {
  const std::unique_ptr<std::shared_ptr<ModalPrepWorker::Call>> call(
      static_cast<std::shared_ptr<ModalPrepWorker::Call>*>(parameter));
  const HRESULT hr = comentry::Run("PrepWorkerThreadProc", [&] { return PrepInOwnApartment(**call); });
  return static_cast<DWORD>(hr);
}

}  // namespace

void ModalPrepWorker::SetThreadCreatorForTesting(ThreadCreator creator) { g_threadCreatorForTesting = creator; }

ModalPrepWorker::~ModalPrepWorker() {
  if (m_thread != nullptr) IGNORE_RESULT(CloseHandle(m_thread));
}

HRESULT ModalPrepWorker::Start(IQRTCallback* callback, const CString& request) {
  m_call = std::make_shared<Call>();
  m_call->request.Attach(request.AllocSysString());
  m_call->preparation = m_call->request ? S_OK : E_OUTOFMEMORY;
  if (SUCCEEDED(m_call->preparation)) {
    m_call->preparation = CoMarshalInterThreadInterfaceInStream(__uuidof(IQRTCallback), callback, &m_call->stream);
  }
  auto parameter = std::make_unique<std::shared_ptr<Call>>(m_call);
  const ThreadCreator createThread = g_threadCreatorForTesting ? g_threadCreatorForTesting : &CreateThread;
  m_thread = createThread(nullptr, 0, PrepWorkerThreadProc, parameter.get(), 0, nullptr);
  if (m_thread == nullptr) {
    const DWORD error = GetLastError();
    ReleaseMarshalledCallback(m_call->stream);
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  // The worker owns its share now.
  IGNORE_RESULT(parameter.release());
  return S_OK;
}

HRESULT ModalPrepWorker::WaitWithMessages(CString& result) {
  HRESULT status = E_FAIL;
  for (;;) {
    // The queue is emptied before each wait: a message that was already
    // there (posted before, or seen but left by the wait of an outgoing
    // call) does not wake the wait, which waits for new input only.
    if (DispatchQueuedUntilEnded()) {
      status = ExitStatus();
      break;
    }
    const DWORD woken = MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, kWakeOnAnyMessage);
    if (woken == WAIT_OBJECT_0) {
      status = ExitStatus();
      break;
    }
    if (woken != WAIT_OBJECT_0 + 1) break;
  }
  // The quit request belongs to the loop that called us: it is posted again
  // for that loop once the wait no longer takes the thread's messages.
  if (m_quitCode) PostQuitMessage(*std::exchange(m_quitCode, std::nullopt));
  if (WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0) ReleaseMarshalledCallback(m_call->stream);
  if (SUCCEEDED(status)) result = m_call->result.m_str != nullptr ? m_call->result.m_str : L"";
  return status;
}

bool ModalPrepWorker::DispatchQueuedUntilEnded() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      m_quitCode = static_cast<int>(message.wParam);
    } else {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0) return true;
  }
  return false;
}

HRESULT ModalPrepWorker::ExitStatus() const {
  DWORD exitCode = 0;
  return GetExitCodeThread(m_thread, &exitCode) ? static_cast<HRESULT>(exitCode) : E_FAIL;
}
