#include "sim/pdm/kestrana_client.h"

#include <objbase.h>

#include <utility>

#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/fixture.h"
#include "zel/result.h"

namespace sim::pdm {
namespace {

// The client thread's own messages, posted to it with no window.
constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr UINT kWakeMessage = WM_APP + 2;
constexpr UINT kQuitMessage = WM_APP + 3;

// A held request waits in a message loop of its own, as a modal dialog
// does, so that calls arriving meanwhile are served on the client thread.
class PumpingWaiter : public HoldWaiter {
 public:
  PumpingWaiter(DWORD threadId, std::function<void(const MSG&)> dispatch)
      : threadId_(threadId), dispatch_(std::move(dispatch)) {}

  bool WaitUntil(const std::function<bool()>& released) override {
    MSG message;
    while (!released()) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // The program ends: the quit belongs to the loop outside the dialog.
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      dispatch_(message);
    }
    return true;
  }

  void Wake() override { PostThreadMessageW(threadId_, kWakeMessage, 0, 0); }

 private:
  const DWORD threadId_;
  const std::function<void(const MSG&)> dispatch_;
};

}  // namespace

KestranaClient::KestranaClient() : core_(std::make_shared<ClientCore>()), counts_(std::make_shared<ReferenceCounts>()) {
  const HRESULT registered = RegisterCallbackMarshaling();
  if (FAILED(registered)) {
    startResult_ = registered;
    return;
  }
  thread_ = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return started_; });
}

KestranaClient::~KestranaClient() { Quit(); }

void KestranaClient::Run() {
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  MSG message;
  // The thread's queue exists before anyone posts to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  const DWORD threadId = GetCurrentThreadId();
  if (SUCCEEDED(entered)) {
    object_ = new CallbackObject(core_, counts_);
    core_->SetHoldWaiter(std::make_shared<PumpingWaiter>(threadId, [this](const MSG& m) { Dispatch(m); }));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threadId_ = threadId;
    startResult_ = SUCCEEDED(entered) ? S_OK : entered;
    started_ = true;
    ended_ = FAILED(entered);
  }
  changed_.notify_all();
  if (FAILED(entered)) return;

  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);

  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    for (Task* task : tasks_) {
      task->result = RPC_E_DISCONNECTED;
      task->done = true;
    }
    tasks_.clear();
  }
  changed_.notify_all();
  std::exchange(object_, nullptr)->Release();
  CoUninitialize();
}

void KestranaClient::Dispatch(const MSG& message) {
  if (message.hwnd == nullptr) {
    switch (message.message) {
      case kRunTasksMessage:
        RunTasks();
        return;
      case kWakeMessage:  // a held request looks again whether it was released
        return;
      case kQuitMessage:
        PostQuitMessage(0);
        return;
      default:
        break;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void KestranaClient::RunTasks() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!tasks_.empty()) {
    Task* task = tasks_.front();
    tasks_.pop_front();
    lock.unlock();
    const HRESULT result = zel::GuardComEntry("sim::pdm::KestranaClient task", task->run);
    lock.lock();
    task->result = result;
    task->done = true;
    changed_.notify_all();
  }
}

HRESULT KestranaClient::RunOnClientThread(const std::function<HRESULT()>& run) {
  if (GetCurrentThreadId() == threadId_) return run();
  Task task{run};
  std::unique_lock<std::mutex> lock(mutex_);
  if (ended_) return RPC_E_DISCONNECTED;
  tasks_.push_back(&task);
  if (!PostThreadMessageW(threadId_, kRunTasksMessage, 0, 0)) {
    std::erase(tasks_, &task);
    return RPC_E_DISCONNECTED;
  }
  changed_.wait(lock, [&] { return task.done; });
  return task.result;
}

HRESULT KestranaClient::LoadFixture(std::wstring_view text, std::wstring* error) {
  HRESULT hr = E_UNEXPECTED;
  core_->EditModel([&](PdmModel& model) { hr = sim::pdm::LoadFixture(text, model, error); });
  return hr;
}

HRESULT KestranaClient::LoadFixtureFile(const std::filesystem::path& file, std::wstring* error) {
  HRESULT hr = E_UNEXPECTED;
  core_->EditModel([&](PdmModel& model) { hr = sim::pdm::LoadFixtureFile(file, model, error); });
  return hr;
}

HRESULT KestranaClient::GetCallback(IQRTCallback** callback) {
  RETURN_HR_IF(E_POINTER, callback == nullptr);
  *callback = nullptr;
  RETURN_IF_FAILED(startResult_);
  if (GetCurrentThreadId() == threadId_) {
    RETURN_HR_IF(RPC_E_DISCONNECTED, object_ == nullptr);
    object_->AddRef();
    *callback = object_;
    return S_OK;
  }
  IStream* stream = nullptr;
  RETURN_IF_FAILED(RunOnClientThread(
      [&] { return CoMarshalInterThreadInterfaceInStream(__uuidof(IQRTCallback), object_, &stream); }));
  return CoGetInterfaceAndReleaseStream(stream, __uuidof(IQRTCallback), reinterpret_cast<void**>(callback));
}

void KestranaClient::Quit() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) return;  // the client cannot wait for itself
  PostThreadMessageW(threadId_, kQuitMessage, 0, 0);
  thread_.join();
}

}  // namespace sim::pdm
