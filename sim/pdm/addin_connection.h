// The Kestrana client's side of its connection to the add-in in Corvael.
// The client finds the add-in's automation object through the add-in
// server's Automation property and hands it the client's callback: when the
// client starts (Initialize), and again when it is back after its
// connection dropped (SetQRTCallback).
//
//   sim::pdm::AddInConnection connection(client);
//   connection.FindAutomation(server);   // the add-in server Corvael made
//   connection.Initialize();             // the add-in starts up
//   ...                                  // the client quits, a new one starts
//   sim::pdm::AddInConnection again(restarted);
//   again.FindAutomation(server);
//   again.HandOverCallback();            // requests reach the client again
//
// The client's calls arrive in the add-in on the host's user-interface
// thread, as in Corvael: make them on that thread. The callback handed over
// is the one valid there (KestranaClient::GetCallback). Not thread safe.
#pragma once

#include <windows.h>

#include "sim/pdm/kestrana_client.h"

namespace sim::pdm {

class AddInConnection {
 public:
  explicit AddInConnection(KestranaClient& client) : client_(client) {}
  ~AddInConnection();
  AddInConnection(const AddInConnection&) = delete;
  AddInConnection& operator=(const AddInConnection&) = delete;

  // Reads the server's Automation property and keeps the object it answers
  // (E_POINTER when it answers none).
  HRESULT FindAutomation(IDispatch* server);
  // IZELDAutomation::Initialize with the client's callback.
  HRESULT Initialize();
  // IZELDAutomation::SetQRTCallback with the client's callback.
  HRESULT HandOverCallback();

  // DOES NOT AddRef; null before FindAutomation found it.
  IDispatch* Automation() const { return automation_; }

 private:
  HRESULT CallWithCallback(DISPID member);

  KestranaClient& client_;
  IDispatch* automation_ = nullptr;
};

}  // namespace sim::pdm
