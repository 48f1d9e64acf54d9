// A thread in a single-threaded apartment of its own that pumps messages, as
// the Kestrana client's user-interface thread does, and runs the tasks that
// other threads hand it. A client takes one from a pool and gives it back
// when it quits: the thread and its apartment live on for the next client,
// because Wine serves only some sixty apartments that ever handed out an
// object in a process's life, and a test program starts a client per case.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace sim::pdm {

class ClientThread {
 public:
  // An idle thread of the pool, or a new one; given back when the last
  // holder lets go.
  static std::shared_ptr<ClientThread> Acquire();

  ClientThread(const ClientThread&) = delete;
  ClientThread& operator=(const ClientThread&) = delete;

  // How entering the apartment went.
  HRESULT StartResult() const { return startResult_; }
  DWORD Id() const { return id_; }

  // Runs `task` on the thread and waits for it; at once on the thread itself.
  HRESULT Run(const std::function<HRESULT()>& task);

  // Handles one message taken from the thread's queue: a task, a wake-up or
  // whatever the system dispatches (the runtime's incoming calls among them).
  void Dispatch(const MSG& message);
  // Makes a loop waiting in GetMessageW on the thread look again.
  void Wake() const;

 private:
  struct Task {
    const std::function<HRESULT()>* run;
    HRESULT result = E_UNEXPECTED;
    bool done = false;
  };

  ClientThread();
  void Main();
  void RunTasks();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  HRESULT startResult_ = E_UNEXPECTED;
  DWORD id_ = 0;
  std::deque<Task*> tasks_;
};

}  // namespace sim::pdm
