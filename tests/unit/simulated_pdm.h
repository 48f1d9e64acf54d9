// The simulated Kestrana client as the request tests use it: started with a
// fixture, its callback handed to a gateway, and the requests of one action
// read from a clean transcript; and the activated add-in server on the
// simulated host that the workflow tests run against it.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallback.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript.h"
#include "sim/pdm/transcript_verifier.h"
#include "zel/result.h"

namespace pdmtest {

// Loads a fixture into the started client.
inline testing::AssertionResult LoadFixture(sim::pdm::KestranaClient& client, const std::wstring& fixture) {
  if (client.StartResult() != S_OK) return testing::AssertionFailure() << "the simulated client did not start";
  std::wstring error;
  if (client.LoadFixture(fixture, &error) != S_OK) return testing::AssertionFailure() << "fixture: " << error;
  return testing::AssertionSuccess();
}

// Hands the started client's callback to the gateway.
inline testing::AssertionResult Connect(sim::pdm::KestranaClient& client, CKestranaApplication& gateway) {
  if (client.StartResult() != S_OK) return testing::AssertionFailure() << "the simulated client did not start";
  CComPtr<IQRTCallback> callback;
  if (client.GetCallback(&callback) != S_OK) return testing::AssertionFailure() << "no callback";
  if (gateway.SetCallback(callback) != S_OK) return testing::AssertionFailure() << "the gateway refused the callback";
  return testing::AssertionSuccess();
}

// Loads the fixture into the started client and, when a gateway is given,
// hands it the client's callback.
inline testing::AssertionResult StartWithFixture(sim::pdm::KestranaClient& client, const wchar_t* fixture,
                                                 CKestranaApplication* gateway) {
  testing::AssertionResult loaded = LoadFixture(client, fixture);
  if (!loaded || gateway == nullptr) return loaded;
  return Connect(client, *gateway);
}

// The client's transcript is exactly `lines`; the transcript starts afresh.
inline testing::AssertionResult TakeTranscriptIs(sim::pdm::KestranaClient& client,
                                                 const std::vector<std::wstring>& lines) {
  testing::AssertionResult same = sim::pdm::TranscriptVerifier(client.Core().Transcript()).LinesAre(lines);
  client.Core().ClearTranscript();
  return same;
}

// The requests that one action sent, described one a line.
inline std::vector<std::wstring> RequestsSentBy(sim::pdm::KestranaClient& client, const std::function<void()>& action) {
  client.Core().ClearTranscript();
  action();
  return sim::pdm::DescribeEntries(client.Core().Transcript());
}

// A gateway of the test's own and the simulated client started with a
// fixture, with the add-in's log the test's own. A fixture calls StartClient
// from its SetUp and StopClient from its TearDown.
class GatewayClientTest : public ::testing::Test {
 protected:
  // Hands the gateway the client's callback unless `connect` is false.
  void StartClient(const wchar_t* fixture, bool connect = true) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(StartWithFixture(client_, fixture, connect ? &app_ : nullptr));
  }
  void StopClient() {
    app_.ReleaseCallback();
    CAddInCore::DeleteInstance();  // the switch to the PDM client creates it
    CoUninitialize();
  }

  LogLines log_;
  sim::pdm::KestranaClient client_;
  CKestranaApplication app_;
};

// The add-in server activated on a simulated host, its gateway holding the
// callback of a simulated client started with a fixture; the add-in's log
// and the host's message boxes are the test's own. A fixture calls
// StartServer from its SetUp and StopServer from its TearDown.
class ActivatedServerTest : public ::testing::Test {
 protected:
  void StartServer(const wchar_t* fixture) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(StartWithFixture(client_, fixture, nullptr));
    ASSERT_NO_FATAL_FAILURE(ActivateServer());
  }
  // A server of its own, activated again after one was deactivated.
  void ActivateServer() {
    CComObject<CZELDAddInServer>* server = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
    server_ = server;
    ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
    CComPtr<IQRTCallback> callback;
    ASSERT_EQ(client_.GetCallback(&callback), S_OK);
    ASSERT_EQ(theKestranaApp.SetCallback(callback), S_OK);
  }
  void StopServer() {
    theKestranaApp.ReleaseCallback();
    if (server_) IGNORE_RESULT(server_->Deactivate());
    server_.Release();
    CAddInCore::DeleteInstance();
    CSettings::DeleteInstanceForTesting();
    CoUninitialize();
  }

  LogLines log_;
  sim::host::MessageBoxScript boxes_;
  sim::host::Corvael host_;
  sim::pdm::KestranaClient client_;
  CComPtr<CComObject<CZELDAddInServer>> server_;
};

}  // namespace pdmtest
