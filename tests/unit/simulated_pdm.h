// The simulated Kestrana client as the request tests use it: started with a
// fixture, its callback handed to a gateway, and the requests of one action
// read from a clean transcript.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>

#include <functional>
#include <string>
#include <vector>

#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallback.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript.h"
#include "sim/pdm/transcript_verifier.h"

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

}  // namespace pdmtest
