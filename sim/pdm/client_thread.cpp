#include "sim/pdm/client_thread.h"

#include <objbase.h>

#include <thread>
#include <vector>

#include "zel/result.h"

namespace sim::pdm {
namespace {

// The thread's own messages, posted to it with no window.
constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr UINT kWakeMessage = WM_APP + 2;

class Pool {
 public:
  ClientThread* TakeIdle() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.empty()) return nullptr;
    ClientThread* thread = idle_.back();
    idle_.pop_back();
    return thread;
  }

  void GiveBack(ClientThread* thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(thread);
  }

 private:
  std::mutex mutex_;
  std::vector<ClientThread*> idle_;
};

// The threads run until the process ends, so the pool outlives every
// static destructor.
Pool& ThePool() {
  static Pool& pool = *new Pool;
  return pool;
}

}  // namespace

std::shared_ptr<ClientThread> ClientThread::Acquire() {
  ClientThread* thread = ThePool().TakeIdle();
  if (thread == nullptr) thread = new ClientThread;
  return std::shared_ptr<ClientThread>(thread, [](ClientThread* idle) {
    // A thread that could not enter its apartment has ended already.
    if (FAILED(idle->StartResult())) {
      delete idle;
      return;
    }
    ThePool().GiveBack(idle);
  });
}

ClientThread::ClientThread() {
  std::thread([this] { Main(); }).detach();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return started_; });
}

void ClientThread::Main() {
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  MSG message;
  // The thread's queue exists before anyone posts to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id_ = GetCurrentThreadId();
    startResult_ = SUCCEEDED(entered) ? S_OK : entered;
    started_ = true;
  }
  changed_.notify_all();
  if (FAILED(entered)) return;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void ClientThread::Dispatch(const MSG& message) {
  if (message.hwnd == nullptr && message.message == kRunTasksMessage) {
    RunTasks();
    return;
  }
  if (message.hwnd == nullptr && message.message == kWakeMessage) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void ClientThread::Wake() const { PostThreadMessageW(id_, kWakeMessage, 0, 0); }

void ClientThread::RunTasks() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!tasks_.empty()) {
    Task* task = tasks_.front();
    tasks_.pop_front();
    lock.unlock();
    const HRESULT result = zel::GuardComEntry("sim::pdm::ClientThread task", *task->run);
    lock.lock();
    task->result = result;
    task->done = true;
    changed_.notify_all();
  }
}

HRESULT ClientThread::Run(const std::function<HRESULT()>& task) {
  RETURN_IF_FAILED(startResult_);
  if (GetCurrentThreadId() == id_) return task();
  Task pending{&task};
  std::unique_lock<std::mutex> lock(mutex_);
  tasks_.push_back(&pending);
  if (!PostThreadMessageW(id_, kRunTasksMessage, 0, 0)) {
    std::erase(tasks_, &pending);
    return HRESULT_FROM_WIN32(GetLastError());
  }
  changed_.wait(lock, [&] { return pending.done; });
  return pending.result;
}

}  // namespace sim::pdm
