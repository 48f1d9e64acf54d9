// The simulated Kestrana client program. Its callback object lives on a
// thread of its own, in a single-threaded apartment, which pumps messages as
// the client's user-interface thread does: the add-in reaches it across
// apartments, and a held request (a dialog the client shows) keeps serving
// the requests that arrive meanwhile.
//
//   sim::pdm::KestranaClient client;                  // takes its thread
//   ASSERT_EQ(S_OK, client.StartResult());
//   client.LoadFixtureFile(path, &error);
//   IQRTCallback* callback = nullptr;
//   client.GetCallback(&callback);                    // valid on this thread
//   client.Core().HoldRequestsMatching(...);          // scripts, faults, holds,
//   client.Core().Transcript();                       // the transcript
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "pdm/QRTCallback.h"
#include "sim/pdm/callback_object.h"
#include "sim/pdm/client_core.h"
#include "sim/pdm/client_thread.h"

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
  // The client's thread; a later client may run on the same one.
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

  // The program ends: every call of its callback fails from then on with
  // kServerUnavailable and is not recorded, as is a request held open; the
  // client gives back its own reference.
  void Quit();

  // The callback object's own references: the add-in's, the runtime's on
  // behalf of proxies, and the client's own until it quits.
  const ReferenceCounts& CallbackReferencesForTesting() const { return *counts_; }

 private:
  std::shared_ptr<ClientCore> core_;
  std::shared_ptr<ReferenceCounts> counts_;
  std::shared_ptr<ClientThread> thread_;
  HRESULT startResult_ = E_UNEXPECTED;
  DWORD threadId_ = 0;
  CallbackObject* object_ = nullptr;  // the client's own reference, released on its thread
};

}  // namespace sim::pdm
