// The simulated Kestrana client program. Its callback object lives on a
// thread of its own, in its own single-threaded apartment, which pumps
// messages as the client's user-interface thread does: the add-in reaches it
// across apartments, and a held request (a dialog the client shows) keeps
// serving the requests that arrive meanwhile.
//
//   sim::pdm::KestranaClient client;                  // starts its thread
//   ASSERT_EQ(S_OK, client.StartResult());
//   client.LoadFixtureFile(path, &error);
//   IQRTCallback* callback = nullptr;
//   client.GetCallback(&callback);                    // valid on this thread
//   client.Core().HoldRequestsMatching(...);          // scripts, faults, holds,
//   client.Core().Transcript();                       // the transcript
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "pdm/QRTCallback.h"
#include "sim/pdm/callback_object.h"
#include "sim/pdm/client_core.h"

namespace sim::pdm {

class KestranaClient {
 public:
  KestranaClient();
  // Ends the program (Quit) when it still runs.
  ~KestranaClient();
  KestranaClient(const KestranaClient&) = delete;
  KestranaClient& operator=(const KestranaClient&) = delete;

  // How the start went: the marshaling registration and the apartment.
  HRESULT StartResult() const { return startResult_; }
  DWORD ThreadId() const { return threadId_; }

  // The model, scripts, faults, holds and the transcript.
  ClientCore& Core() { return *core_; }
  HRESULT LoadFixture(std::wstring_view text, std::wstring* error);
  HRESULT LoadFixtureFile(const std::filesystem::path& file, std::wstring* error);

  // A callback pointer valid on the calling thread, with one reference for
  // the caller: the object itself on the client's thread, else a proxy
  // unmarshalled into the calling thread's apartment (which it must have
  // entered). The same apartment gets the same proxy each time.
  HRESULT GetCallback(IQRTCallback** callback);

  // The program ends: its apartment goes and every proxy of its callback
  // fails from then on; a request held open fails with RPC_E_DISCONNECTED.
  void Quit();

  // The callback object's own references: the add-in's, the runtime's on
  // behalf of proxies, and the client's own until it quits.
  const ReferenceCounts& CallbackReferencesForTesting() const { return *counts_; }

 private:
  struct Task {
    std::function<HRESULT()> run;
    HRESULT result = E_UNEXPECTED;
    bool done = false;
  };

  void Run();
  // Handles one message of the client thread's queue: its own, or whatever
  // the system dispatches (the runtime's incoming calls among them).
  void Dispatch(const MSG& message);
  void RunTasks();
  // Runs `run` on the client thread and waits for it.
  HRESULT RunOnClientThread(const std::function<HRESULT()>& run);

  std::shared_ptr<ClientCore> core_;
  std::shared_ptr<ReferenceCounts> counts_;
  HRESULT startResult_ = E_UNEXPECTED;
  DWORD threadId_ = 0;
  CallbackObject* object_ = nullptr;  // the client's own reference, on its thread

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool ended_ = false;
  std::deque<Task*> tasks_;
  std::thread thread_;
};

}  // namespace sim::pdm
