// The simulated Kestrana client in a scenario: started with the PDM model of
// a fixture file, it initialises the add-in through the add-in's automation
// object and answers the add-in's requests. After each step the runner
// prints what reached the client, with its answers, and the add-in's new
// log lines.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/host/addin_loader.h"
#include "sim/pdm/kestrana_client.h"

namespace runner {

class PdmSession {
 public:
  // Starts the client; on a fixture that cannot be read, a failure and the
  // reason in *error.
  HRESULT Start(const std::wstring& fixturePath, std::wstring* error);
  // The client hands its callback to the add-in (IZELDAutomation::Initialize).
  HRESULT InitializeAddIn(sim::host::AddInLoader& loader);
  // The client program ends: every later request fails as with a server gone.
  HRESULT Quit();
  // The client is back (a new program, with the same fixture, when it had
  // quit) and hands its callback to the add-in again
  // (IZELDAutomation::SetQRTCallback).
  HRESULT Reconnect(sim::host::AddInLoader& loader);
  // The client turns the lookup of missing references in the PDM on or off
  // (IZELDAutomation::SetKSTFileResolution).
  HRESULT SetFileResolution(sim::host::AddInLoader& loader, bool on);
  bool IsStarted() const { return client_ != nullptr; }
  // The running client, null before pdm-client. DOES NOT AddRef.
  sim::pdm::KestranaClient* Client() const { return client_.get(); }

  // For a program that hands the callback over itself (zeld_pdm_requests,
  // to the gateway it links): the client's callback for the calling thread;
  // a new client program, with the same fixture, when the client had quit;
  // a line for the output.
  HRESULT GetCallback(IQRTCallback** callback);
  HRESULT StartAgainIfQuit();
  void Note(const std::wstring& line) { pending_.push_back(line); }

  // The requests and log lines since the last call, one printable line each.
  std::vector<std::wstring> NewLines();

  // What the client's PDM holds of each document: its file, its fields (a
  // reservation is the field LockUser), and the structure last sent.
  HRESULT PrintDocuments(std::wostream& out) const;

 private:
  // The add-in's automation member with the client's callback.
  HRESULT CallWithCallback(sim::host::AddInLoader& loader, DISPID member);
  HRESULT StartClient(std::wstring* error);
  std::vector<std::wstring> NewLogLines();

  std::unique_ptr<sim::pdm::KestranaClient> client_;
  std::wstring fixturePath_;
  bool quit_ = false;
  std::size_t requestsSeen_ = 0;
  std::wstring logPath_;
  long logBytesSeen_ = 0;
  std::vector<std::wstring> pending_;  // what the client itself did
};

}  // namespace runner
